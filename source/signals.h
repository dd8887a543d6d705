// The program-wide signals through which the parts of the program tell each
// other of changes. Each signal has its own internal mutex, so any thread may
// connect, disconnect and fire; slots run on the firing thread in connection
// order, so a window's slot only posts a message to itself.
#pragma once

#include <boost/signals2/signal.hpp>

class wxWindow;
namespace zuzedozav {
class uuid_t;
}

// Asks the connected slots in connection order and stops at the first that
// names a window; null when none does or none is connected.
struct findeditwindow_combiner_t {
    using result_type = wxWindow*;

    template <class iterator_t>
    result_type operator()(iterator_t first, iterator_t last) const {
        for (; first != last; ++first) {
            // Dereferencing runs the slot: later slots are never called.
            if (wxWindow* window = *first) return window;
        }
        return nullptr;
    }
};

using globalsignal_t = boost::signals2::signal<void()>;
using itemsignal_t = boost::signals2::signal<void(const zuzedozav::uuid_t&)>;
using findeditsignal_t = boost::signals2::signal<wxWindow*(const zuzedozav::uuid_t&), findeditwindow_combiner_t>;

// Compiled once, in globals.cpp: each unit that connects or fires would
// otherwise instantiate and emit the whole signal machinery again.
extern template class boost::signals2::signal<void()>;
extern template class boost::signals2::signal<void(const zuzedozav::uuid_t&)>;
extern template class boost::signals2::signal<wxWindow*(const zuzedozav::uuid_t&), findeditwindow_combiner_t>;

extern globalsignal_t onlineChanged;
extern globalsignal_t dataChanged;
extern globalsignal_t userInfoUpdated;
extern globalsignal_t syncStatusChanged;
extern globalsignal_t authorizationChanged;
extern globalsignal_t alertsChanged;
extern globalsignal_t alertsNew;
// An item was stored in or erased from the local database.
extern itemsignal_t itemChanged;
// Asks the open edit frames for the window that edits an item.
extern findeditsignal_t findEditWindow;

// The application timer's ticks, fired on the GUI thread.
extern globalsignal_t tick1;
extern globalsignal_t tick2;
extern globalsignal_t tick4;
extern globalsignal_t tick5;
extern globalsignal_t tick10;
extern globalsignal_t tickMinute1;
