// The main frame's decisions that need no window: the title text and the
// rule behind each menu entry's enabled or checked state.
// Thread-safety: pure functions of their arguments.
#pragma once

#include <optional>

#include <wx/string.h>

#include "gui/focusitem.h"
#include "velmora/u8string.h"

namespace gui {
namespace frame {

// The user's name, " (" nickname ")" when the nickname is set and differs
// from a non-empty name, " (offline)" (translated) when offline, " - " and
// the product name with its version.
wxString titleText(const velmora::u8string& name, const velmora::u8string& nickname, bool online);

// What the rules read. An empty optional: that program-wide object does not
// exist (no service client, no sync thread).
struct ruleinputs_t {
    bool online = false;
    bool homePersona = true;
    std::optional<bool> authorized;
    std::optional<bool> syncBusy;
    focusitem::allows_t allows;
};

// What a rule sets; an empty member is left as it is.
struct uistate_t {
    std::optional<bool> enable;
    std::optional<bool> check;
    bool operator==(const uistate_t&) const = default;
};

// The rule of menu entry `id`; nothing set for an entry without one.
uistate_t menuRule(int id, const ruleinputs_t& in);

}  // namespace frame
}  // namespace gui
