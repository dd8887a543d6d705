// What the window benchmarks share: a throwaway profile (database, type
// catalogue, pictures from the icon archive), dispatching until a window's
// first idle event, timing a window from creation to that event, and the
// item editor's layout in a plain dialog, the toolkit's own cost of such a
// window and so the limit the item windows are measured against.
// GUI thread only; needs a display (tools/brindle.sh bench runs xvfb-run).
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <benchmark/benchmark.h>
#include <wx/string.h>

#include "velmora/json.h"
#include "zuzedozav/type.h"

class wxDialog;
class wxWindow;

namespace windowbench {

// Starts the toolkit (once) and sets up a profile in a temporary folder of
// its own; the destructor removes both the program-wide objects and the
// folder. Make it after the toolkit may run and drop it while it still runs.
class profile_t {
public:
    explicit profile_t(std::string const& name);
    ~profile_t();
    profile_t(profile_t const&) = delete;
    profile_t& operator=(profile_t const&) = delete;

    // Stores a server copy of an item; `id` is the identifier's bare text.
    void store(zuzedozav::type::type_t code, std::string const& id, std::string const& name,
               velmora::json_t const& properties);

private:
    std::filesystem::path mFolder;
};

// Dispatches what is pending, without idle processing.
void dispatchAll();
// Dispatches until `window` had its first idle event.
void untilIdle(wxWindow* window);
// Destroys every top-level window and dispatches until they are gone.
void closeAll();
// Times `open()` to the first idle event of the window it gives, then
// closes every window (not timed); manual time.
void timedOpen(benchmark::State& state, std::function<wxWindow*()> const& open);

// The item editor's sizer tree in a plain dialog titled "Item Editor",
// shown: header (picture, `name`, two picture buttons), the content, the
// two hidden warning rows when `warnings`, OK and Cancel. `content` makes
// the content window in the dialog; without it a 400×300 panel stands in.
wxDialog* bareItemDialog(wxString const& name, bool warnings = true,
                         std::function<wxWindow*(wxDialog*)> const& content = {});

// Runs the registered benchmarks, then closes every window and calls
// `teardown` while the toolkit still runs; the process's exit status.
int run(int argc, char** argv, std::function<void()> const& teardown);

}  // namespace windowbench
