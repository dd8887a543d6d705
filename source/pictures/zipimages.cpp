// The icon archive's entries decoded with the toolkit's image classes.
#include "pictures/zipimages.h"

#include <wx/animate.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/zipstrm.h>

#include "pictures/handlers.h"
#include "utility/zipresource.h"

namespace pictures {

wxImage readImage(zip::resource_t& archive, const boost::shared_ptr<wxZipEntry>& entry)
{
    if (!entry) return wxImage();
    const boost::shared_ptr<zip::rawbuffer_t> bytes = archive.read(entry);
    if (!bytes) return wxImage();
    // An entry of zero bytes also gives an invalid image, as decodeImage turns size 0 away.
    return decodeImage(bytes->data(), bytes->size());
}

wxImage readImage(zip::resource_t& archive, const wxString& name) { return readImage(archive, archive.find(name)); }

wxAnimation readAnimation(zip::resource_t& archive, const boost::shared_ptr<wxZipEntry>& entry)
{
    if (!entry) return wxAnimation();
    const boost::shared_ptr<zip::rawbuffer_t> bytes = archive.read(entry);
    if (!bytes) return wxAnimation();
    // wxAnimation has decoders apart from wxImage's handlers, so useImageHandlers is not needed,
    // but the log must be silenced here.
    wxLogNull quiet;
    // The stream reads the buffer in place, so bytes must stay alive until Load returns.
    wxMemoryInputStream memory(bytes->data(), bytes->size());
    wxAnimation animation;
    animation.Load(memory, wxANIMATION_TYPE_ANY);
    return animation;
}

wxAnimation readAnimation(zip::resource_t& archive, const wxString& name)
{
    // A null entry from find ends at the overload's first check.
    return readAnimation(archive, archive.find(name));
}

}  // namespace pictures
