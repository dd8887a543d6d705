// velmora::unique_id: process-wide numbers for the objects of one kind (the
// tag type), handed out from 0 upward and never handed out again, with a
// count of the id objects that hold each live number and an optional name
// per number. Copies of an id hold the same number; the number dies with its
// last holder. Each instance of the template has its own numbering.
//
// Thread-safety: ids of one instance may be made, copied, assigned, renamed
// and destroyed on any threads at once; the instance's registry is guarded by
// one lock. A single id object is not assigned on one thread while another
// thread uses it.
#pragma once

#include <cassert>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

#include <boost/optional.hpp>

#include <velmora/toss.h>

namespace velmora {

// The empty name of a name type.
template <class Name>
struct unique_id_defaultvalue {
    static inline const Name value{};
};

template <class Tag, class Name = std::string, class NoNameT = unique_id_defaultvalue<Name>>
class unique_id {
public:
    using name_type = Name;

    // No number: a new one is to be made.
    static constexpr unsigned long cNonesuch = std::numeric_limits<unsigned long>::max();

    unique_id() { _init(cNonesuch, NoNameT::value, false); }
    unique_id(unique_id const& o) { _init(o.mId, NoNameT::value, false); }
    // A new number with a name; with `reuse` an existing number of that name
    // is taken instead, otherwise an existing name throws std::runtime_error
    // "unique_id name already exists".
    explicit unique_id(Name const& name, bool reuse = false) { _init(cNonesuch, name, reuse); }
    ~unique_id() { _deinit(); }

    unique_id& operator=(unique_id const& o) {
        if (o.mId != mId) {
            std::lock_guard<std::recursive_mutex> g(sLock());
            _deinit();
            _init(o.mId, NoNameT::value, false);
        }
        return *this;
    }

    unsigned long value() const noexcept { return mId; }

    friend bool operator<(unique_id const& a, unique_id const& b) noexcept { return a.mId < b.mId; }
    friend bool operator==(unique_id const& a, unique_id const& b) noexcept { return a.mId == b.mId; }
    friend bool operator!=(unique_id const& a, unique_id const& b) noexcept { return a.mId != b.mId; }

    // The number's name; the empty name when it has none.
    Name name() const {
        std::lock_guard<std::recursive_mutex> g(sLock());
        auto i = sIdToName().find(mId);
        return i == sIdToName().end() ? NoNameT::value : i->second;
    }
    // Gives the number a new name (the empty name drops it). A name that
    // belonged to another number moves to this one.
    void name(Name const& newname) const {
        std::lock_guard<std::recursive_mutex> g(sLock());
        _rename(newname);
    }

    // One more holder of the number that has this name, or none.
    static boost::optional<unique_id> find(Name const& name) {
        std::lock_guard<std::recursive_mutex> g(sLock());
        auto i = sNameToId().find(name);
        if (i == sNameToId().end()) return boost::none;
        return unique_id(i->second, privateinitializer_t());
    }

    // Builds the registry; true on the first call only.
    static bool preinitialize() {
        static std::once_flag once;
        bool first = false;
        std::call_once(once, [&first] {
            (void)_registry();
            first = true;
        });
        return first;
    }

    // The registry, shared by every id of this instance. Read or changed only
    // while sLock() is held.
    static unsigned long& sNextId() { return _registry().next; }
    static std::map<unsigned long, unsigned long>& sCounts() { return _registry().counts; }
    static std::map<Name, unsigned long>& sNameToId() { return _registry().nameToId; }
    static std::map<unsigned long, Name>& sIdToName() { return _registry().idToName; }
    static std::recursive_mutex& sLock() { return _registry().lock; }

    // Internal steps; each is one indivisible step on the registry.
    void _init(unsigned long id, Name const& newname, bool reuse) {
        assert((newname == NoNameT::value || id == cNonesuch) && "newname == NoNameT::value || id == cNonesuch");
        preinitialize();
        std::lock_guard<std::recursive_mutex> g(sLock());
        if (newname != NoNameT::value) {
            auto i = sNameToId().find(newname);
            if (i != sNameToId().end()) {
                if (!reuse) toss(std::runtime_error("unique_id name already exists"));
                id = i->second;
            }
        }
        if (id == cNonesuch) {
            mId = sNextId()++;
            sCounts()[mId] = 1;
            if (newname != NoNameT::value) _rename(newname);
        } else {
            mId = id;
            ++sCounts()[mId];
        }
    }

    void _deinit() {
        std::lock_guard<std::recursive_mutex> g(sLock());
        auto i = sCounts().find(mId);
        if (i == sCounts().end()) return;
        if (--i->second == 0) {
            sCounts().erase(i);
            _rename(NoNameT::value);
        }
    }

    // Caller holds sLock().
    void _rename(Name const& newname) const {
        auto i = sIdToName().find(mId);
        bool const hadName = i != sIdToName().end();
        Name const oldname = hadName ? i->second : NoNameT::value;
        // The old name's entry is dropped only while it still leads here: the
        // name may have moved to another number since.
        auto dropOld = [&] {
            auto j = sNameToId().find(oldname);
            if (j != sNameToId().end() && j->second == mId) sNameToId().erase(j);
        };
        if (newname != NoNameT::value) {
            if (oldname != NoNameT::value) dropOld();
            sIdToName()[mId] = newname;
            auto j = sNameToId().find(newname);
            if (j != sNameToId().end() && j->second != mId) sIdToName().erase(j->second);
            sNameToId()[newname] = mId;
        } else if (oldname != NoNameT::value) {
            sIdToName().erase(mId);
            dropOld();
        }
    }

private:
    struct privateinitializer_t {};

    unique_id(unsigned long id, privateinitializer_t const&) { _init(id, NoNameT::value, false); }

    struct registry_t {
        unsigned long next = 0;
        std::map<unsigned long, unsigned long> counts;
        std::map<Name, unsigned long> nameToId;
        std::map<unsigned long, Name> idToName;
        std::recursive_mutex lock;
    };

    // Never destroyed: ids in static objects may outlive any order of
    // destruction at exit.
    static registry_t& _registry() {
        static registry_t* r = new registry_t;
        return *r;
    }

    unsigned long mId = cNonesuch;
};

}  // namespace velmora
