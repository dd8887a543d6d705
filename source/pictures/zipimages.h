// The icon archive's entries decoded with the toolkit's image classes, in
// the format detected from the bytes. An entry that is null, unknown or
// unreadable (see zip::resource_t::read) or that does not decode gives an
// empty image (an invalid animation). Nothing throws.
// Thread-safety: as the archive's own reads; calls on one archive must not
// overlap.
#pragma once

#include <boost/shared_ptr.hpp>

class wxAnimation;
class wxImage;
class wxString;
class wxZipEntry;

namespace zip {
class resource_t;
}

namespace pictures {

wxImage readImage(zip::resource_t& archive, const boost::shared_ptr<wxZipEntry>& entry);
wxImage readImage(zip::resource_t& archive, const wxString& name);
wxAnimation readAnimation(zip::resource_t& archive, const boost::shared_ptr<wxZipEntry>& entry);
wxAnimation readAnimation(zip::resource_t& archive, const wxString& name);

}  // namespace pictures
