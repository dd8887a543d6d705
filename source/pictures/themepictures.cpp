// The theme picture cache's decoder (installed when this file is linked in)
// and the background reader over the cache.
#include "pictures/themepictures.h"

#include <memory>
#include <string>

#include <wx/image.h>
#include <wx/log.h>

#include "pictures/handlers.h"
#include "zuzedozav/service/zuzedozav.h"

// Never changed once decoded: wxImage's shared data is not safe to share
// between threads, so readers hand out deep copies.
struct themepicture_t {
    wxImage image;
};

namespace {

std::shared_ptr<const themepicture_t> _decode(const std::string& file) {
    pictures::useImageHandlers();
    auto picture = std::make_shared<themepicture_t>();
    {
        wxLogNull quiet;
        picture->image.LoadFile(wxString::FromUTF8(file.c_str()), wxBITMAP_TYPE_ANY);
    }
    if (!picture->image.IsOk()) return nullptr;
    return picture;
}

// Before main: no thread of the program decodes yet.
const bool installed = (zuzedozav_t::setThemeDecoder(&_decode), true);

}  // namespace

namespace pictures {

wxImage themeBackground(const zuzedozav_t& client, velmora::u8string const& pattern) {
    (void)installed;
    const std::shared_ptr<const themepicture_t> picture = client._background(pattern);
    return picture ? picture->image.Copy() : wxImage();
}

}  // namespace pictures
