// The program-wide objects: the profile's local database, the settings
// object, the service client, the sync thread, the type catalogue, the worker
// pool, the profile's folders, the icon archive and the main log. They are
// made at program load, empty (pointers) or silent (the log); the start-up
// code fills them in a fixed order and empties them in reverse order at
// shut-down. Only class names are needed here: code that uses an object
// includes that class's own header.
// Thread-safety: the pointers are set and cleared on one thread while no
// other thread runs; in between any thread may use the objects as their own
// classes allow.
#pragma once

#include <boost/filesystem/path.hpp>
#include <boost/scoped_ptr.hpp>
#include <boost/shared_ptr.hpp>

namespace velmora {
class log_t;
}
namespace localdb {
class database_t;
}
namespace zuzedozav {
class type;
namespace thread {
class sync;
}
}  // namespace zuzedozav
namespace comms {
class taskmanager_t;
}
namespace zip {
class resource_t;
}
class config_t;
class zuzedozav_t;

extern boost::scoped_ptr<localdb::database_t> db;
extern boost::scoped_ptr<config_t> cfg;
extern boost::scoped_ptr<zuzedozav_t> svc;
extern boost::scoped_ptr<zuzedozav::thread::sync> svcsync;
extern boost::shared_ptr<zuzedozav::type> typeinfo;
// An object, not a pointer: it needs no thread before its first task.
extern comms::taskmanager_t taskmanager;

namespace paths {
extern boost::filesystem::path baseuserdata;   // the per-user data folder shared by all profiles
extern boost::filesystem::path userdata;       // the profile folder
extern boost::filesystem::path userdatacache;  // the profile's download cache
extern boost::filesystem::path themecache;     // the theme cache shared by all profiles
extern boost::filesystem::path resources;      // the application's resources folder
}  // namespace paths

extern boost::shared_ptr<zip::resource_t> iconres;
// Silent until the log set-up gives it a sink.
extern velmora::log_t mainlog;

namespace globals {
// Program start-up and shut-down; so far they set up the service's
// addresses and the sync thread object (started when the service client
// exists; deinit stops and destroys it first). Two environment variables, read here once, serve tests and
// demonstrations: BRINDLE_SERVICE (an https origin such as
// https://localhost:8443) moves every service address there, each keeping
// its path, and BRINDLE_SERVICE_CA (a PEM file) is trusted in addition, for
// the service's hosts only. The file-storage base goes to the item model.
// init throws std::runtime_error naming the variable on a bad value, with
// nothing changed. Call on the main thread while no other thread runs.
void init();
void deinit();
}  // namespace globals

// Whether windows are drawn with alpha transparency; set once on the GUI
// thread before any window draws, read only there.
bool useAlpha();
void useAlpha(bool on);
