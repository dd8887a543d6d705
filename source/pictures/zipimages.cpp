// The icon archive's entries decoded with the toolkit's image classes.
#include <wx/animate.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/zipstrm.h>

#include "pictures/handlers.h"
#include "utility/zipresource.h"

namespace zip {

wxImage resource_t::readImage(const boost::shared_ptr<wxZipEntry>& entry)
{
    if (!entry) return wxImage();
    const boost::shared_ptr<rawbuffer_t> bytes = read(entry);
    if (!bytes) return wxImage();
    return pictures::decodeImage(bytes->data(), bytes->size());
}

wxImage resource_t::readImage(const wxString& name) { return readImage(find(name)); }

wxAnimation resource_t::readAnimation(const boost::shared_ptr<wxZipEntry>& entry)
{
    if (!entry) return wxAnimation();
    const boost::shared_ptr<rawbuffer_t> bytes = read(entry);
    if (!bytes) return wxAnimation();
    wxLogNull quiet;
    wxMemoryInputStream memory(bytes->data(), bytes->size());
    wxAnimation animation;
    animation.Load(memory, wxANIMATION_TYPE_ANY);
    return animation;
}

wxAnimation resource_t::readAnimation(const wxString& name) { return readAnimation(find(name)); }

}  // namespace zip
