// The theme pictures: the decoder of the service client's theme picture
// cache (installed when themepictures.cpp is linked in) and the reader of a
// background over that cache.
// Thread-safety: any thread, as the client's theme readers.
#pragma once

#include <wx/image.h>

#include "velmora/u8string.h"

class zuzedozav_t;

namespace pictures {

// The picture of a "backgroundPattern" from `client`'s memory or the theme
// cache, never downloaded; an invalid image when there is none. The image
// shares nothing with the cache.
wxImage themeBackground(const zuzedozav_t& client, velmora::u8string const& pattern);

}  // namespace pictures
