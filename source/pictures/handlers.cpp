#include "pictures/handlers.h"

#include <mutex>

#include <wx/image.h>

namespace pictures {

void useImageHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
    });
}

}  // namespace pictures
