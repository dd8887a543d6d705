// velmora::thread::get_id: the calling thread's identity, for telling the GUI
// thread from the others.
// Thread-safety: callable from any thread.
#pragma once

#include <boost/thread/thread_only.hpp>

namespace velmora {
namespace thread {

boost::thread::id get_id();

}  // namespace thread
}  // namespace velmora
