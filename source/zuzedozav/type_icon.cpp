// The type catalogue's pictures: decoded, converted, padded and scaled once
// per (height, code, form), then served from the cache as bitmap copies
// (which share their data). Only the GUI thread draws, so the cache and the
// sources have no lock.
#include <map>
#include <tuple>

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "utility/zipresource.h"
#include "zuzedozav/services.h"
#include "zuzedozav/type.h"

namespace zuzedozav {

namespace {

using key_t = std::tuple<int, unsigned, icontype::type_t>;

struct pictures_t {
    boost::shared_ptr<zip::resource_t> archive;
    type::storedpicture_t stored;
    std::map<key_t, wxBitmap> cache;
};

pictures_t& _pictures() {
    static pictures_t pictures;
    return pictures;
}

wxImage _decode(std::string const& bytes) {
    wxLogNull quiet;  // an undecodable picture is answered, not reported
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxImage image;
    image.LoadFile(in, wxBITMAP_TYPE_ANY);
    return image;
}

}  // namespace

void type::setPictureSources(boost::shared_ptr<zip::resource_t> archive, storedpicture_t stored) {
    pictures_t& p = _pictures();
    p.archive = std::move(archive);
    p.stored = std::move(stored);
    p.cache.clear();
}

wxBitmap type::icon(type_t code, int height, icontype::type_t form) {
    return icon(static_cast<unsigned>(code), height, form);
}

wxBitmap type::icon(unsigned code, int height, icontype::type_t form) {
    pictures_t& p = _pictures();
    const key_t key(height, code, form);
    auto found = p.cache.find(key);
    if (found != p.cache.end()) return found->second;

    const std::string name = iconurl(code);
    wxImage image;
    if (!name.empty() && name[0] == '#') {
        if (!p.archive) return wxBitmap();
        image = p.archive->readImage(wxString::FromUTF8(name.substr(1)));
        if (!image.IsOk()) return wxBitmap();
    } else {
        boost::optional<std::string> bytes;
        if (p.stored) bytes = p.stored(static_cast<type_t>(code));
        if (!bytes) {
            // Cached under the missing picture's own key only.
            if (code == gui_missing) return wxBitmap();
            return icon(static_cast<unsigned>(gui_missing), height, form);
        }
        image = _decode(*bytes);
        if (!image.IsOk()) return wxBitmap();
    }

    if (form == icontype::mono)
        image = image.ConvertToMono(255, 255, 255);
    else if (form == icontype::grey || form == icontype::greyFaded)
        image = image.ConvertToGreyscale();

    const int w = image.GetWidth(), h = image.GetHeight();
    if (h != height && height > 0 && h > 0) {
        // A transparent pixel all round keeps the scaled edge from smearing.
        image.Resize(wxSize(w + 2, h + 2), wxPoint(1, 1), -1, -1, -1);
        const double f = double(height) / double(h);
        const int width = static_cast<int>(double(w) * f);
        if (width <= 0) return wxBitmap();
        image.Rescale(width, height, wxIMAGE_QUALITY_HIGH);
    }

    if (form == icontype::faded || form == icontype::greyFaded) {
        if (!image.HasAlpha()) image.InitAlpha();
        unsigned char* alpha = image.GetAlpha();
        if (!alpha) {
            services::logLine("NULL alpha!", true);
        } else {
            const long n = long(image.GetWidth()) * long(image.GetHeight());
            for (long i = 0; i < n; ++i)
                if (alpha[i] == 255) alpha[i] = 127;
        }
    }

    wxBitmap bitmap(image, wxBITMAP_SCREEN_DEPTH);
    p.cache[key] = bitmap;
    return bitmap;
}

wxBitmap type_t::icon(int height, icontype::type_t form) const {
    return type::icon(code, height, form);
}

wxBitmap type_t::icon(icontype::type_t form) const {
    return type::icon(code, 72, form);
}

}  // namespace zuzedozav
