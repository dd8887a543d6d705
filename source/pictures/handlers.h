// The toolkit's image handlers, registered once for the process before the
// first decode; what decodes calls useImageHandlers first.
// Thread-safety: any thread.
#pragma once

namespace pictures {

void useImageHandlers();

}  // namespace pictures
