#include "guithread.h"

#include "velmora/thread_id.h"

namespace gui {

namespace {
// Written once by setGuiThread before any other thread exists; read only after.
boost::thread::id guiThread;
}  // namespace

void setGuiThread() { guiThread = velmora::thread::get_id(); }

bool isGuiThread() { return velmora::thread::get_id() == guiThread; }

}  // namespace gui
