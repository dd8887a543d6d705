/*
 * Registers the toolkit's image handlers once per process, then decodes pictures from memory
 * through a stream over the caller's bytes.
 */
#include "pictures/handlers.h"

#include <mutex>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

namespace pictures {

void useImageHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A PNG handler already present stands for the whole set, so nothing is added then.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
    });
}

wxImage decodeImage(const char* data, std::size_t size) {
    if (!data || size == 0) return wxImage();
    useImageHandlers();
    // Off the main thread this quiets that thread alone.
    wxLogNull quiet;
    wxMemoryInputStream memory(data, size);
    wxImage image;
    image.LoadFile(memory, wxBITMAP_TYPE_ANY, -1);
    return image;
}

}  // namespace pictures
