// The type catalogue's pictures: decoded, converted, padded and scaled once
// per (height, code, form), then served from the cache as bitmap copies
// (which share their data). Only the GUI thread draws, so the cache has no
// lock; installing new sources (zuzedozav/type_icon.cpp) empties it.
#include "pictures/typeicons.h"

#include <map>
#include <tuple>

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "pictures/handlers.h"
#include "pictures/zipimages.h"
#include "utility/zipresource.h"
#include "zuzedozav/services.h"
#include "zuzedozav/type.h"

namespace pictures {

namespace icontype = zuzedozav::icontype;
using zuzedozav::type;

namespace {

using key_t = std::tuple<int, unsigned, icontype::type_t>;

struct cache_t {
    unsigned long generation = 0;  // of the sources the pictures came from
    std::map<key_t, wxBitmap> pictures;
};

// The cache, emptied first when the sources changed since it was filled.
std::map<key_t, wxBitmap>& _cache() {
    static cache_t cache;
    const unsigned long now = type::pictureSources().generation;
    if (cache.generation != now) {
        cache.pictures.clear();
        cache.generation = now;
    }
    return cache.pictures;
}

wxImage _decode(std::string const& bytes) {
    useImageHandlers();
    wxLogNull quiet;  // an undecodable picture is answered, not reported
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxImage image;
    image.LoadFile(in, wxBITMAP_TYPE_ANY);
    return image;
}

}  // namespace

wxBitmap typeIcon(unsigned code, int height, icontype::type_t form) {
    const type::picturesources_t& p = type::pictureSources();
    std::map<key_t, wxBitmap>& cache = _cache();
    const key_t key(height, code, form);
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;

    const std::string name = type::iconurl(code);
    wxImage image;
    if (!name.empty() && name[0] == '#') {
        if (!p.archive) return wxBitmap();
        image = readImage(*p.archive, wxString::FromUTF8(name.substr(1)));
        if (!image.IsOk()) return wxBitmap();
    } else {
        boost::optional<std::string> bytes;
        if (p.stored) bytes = p.stored(static_cast<type::type_t>(code));
        if (!bytes) {
            // Cached under the missing picture's own key only.
            if (code == type::gui_missing) return wxBitmap();
            return typeIcon(static_cast<unsigned>(type::gui_missing), height, form);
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
            zuzedozav::services::logLine("NULL alpha!", true);
        } else {
            const long n = long(image.GetWidth()) * long(image.GetHeight());
            for (long i = 0; i < n; ++i)
                if (alpha[i] == 255) alpha[i] = 127;
        }
    }

    wxBitmap bitmap(image, wxBITMAP_SCREEN_DEPTH);
    cache[key] = bitmap;
    return bitmap;
}

wxBitmap typeIcon(const zuzedozav::type_t& kind, int height, icontype::type_t form) {
    return typeIcon(static_cast<unsigned>(kind.code), height, form);
}

wxBitmap typeIcon(const zuzedozav::type_t& kind, icontype::type_t form) {
    return typeIcon(static_cast<unsigned>(kind.code), 72, form);
}

}  // namespace pictures
