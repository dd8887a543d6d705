// The toolkit's image handlers, registered once for the process before the
// first decode; what decodes calls useImageHandlers first.
// Thread-safety: any thread.
#pragma once

#include <cstddef>

class wxImage;

namespace pictures {

void useImageHandlers();

// The picture in `size` bytes at `data`, in the format its bytes show; an
// invalid image for anything else, with nothing logged. Any thread, once
// useImageHandlers has run.
wxImage decodeImage(const char* data, std::size_t size);

}  // namespace pictures
