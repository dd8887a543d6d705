// The type catalogue's pictures, drawn from the sources the catalogue holds
// (zuzedozav::type::setPictureSources).
// Thread-safety: GUI thread only.
#pragma once

#include <wx/bitmap.h>

#include "zuzedozav/type.h"

namespace pictures {

// The code's picture `height` pixels high in `form`, drawn once per
// (height, code, form) and then served from the cache: from the icon
// archive for a "#" name (an empty bitmap when the entry is missing or
// does not decode, cached never), else from the stored pictures, else
// the missing picture of that height and form. Another height pads the
// picture with a transparent pixel all round, then scales it; the faded
// forms make opaque pixels half transparent.
wxBitmap typeIcon(unsigned code, int height, zuzedozav::icontype::type_t form);
wxBitmap typeIcon(const zuzedozav::type_t& type, int height, zuzedozav::icontype::type_t form);
// 72 pixels high.
wxBitmap typeIcon(const zuzedozav::type_t& type, zuzedozav::icontype::type_t form);

}  // namespace pictures
