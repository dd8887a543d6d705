/*
 * Computes the main frame's title and menu entry states from plain values, leaving it to the
 * caller to apply them to widgets. A menu id selects one case, which reads the inputs and returns
 * a fresh state, so nothing is remembered between calls. Facts that may be unknown arrive as
 * optionals and are tested before they are read.
 */
#include "gui/shell/frame_rules.h"

#include <wx/intl.h>

#include "constants.h"
#include "gui/menuid.h"
#include "gui/wxstring.h"

namespace gui {
namespace frame {

wxString titleText(const velmora::u8string& name, const velmora::u8string& nickname, bool online)
{
    wxString title = wx(name);
    // An empty name suppresses the nickname too. Offline, "Ann" with nickname "annie" starts the
    // title as "Ann (annie) (offline)" in the untranslated case.
    if (!name.empty() && !nickname.empty() && nickname != name)
        title << " (" << wx(nickname) << ")";
    if (!online)
        title << wxGetTranslation(" (offline)", "");
    title << " - " << wx(constants::nameAndVersion);
    return title;
}

namespace {

// Leaves the check member empty, so a rule about enabling never disturbs a tick.
uistate_t _enable(bool on) { return uistate_t{on, std::nullopt}; }

}  // namespace

uistate_t menuRule(int id, const ruleinputs_t& in)
{
    const auto& nb = in.allows.notebook;
    const auto& it = in.allows.item;
    switch (id) {
    case menuid::workOffline:
        // Sets the tick only: online false gives check true, and the entry's enabled state stays
        // untouched.
        return uistate_t{std::nullopt, !in.online};
    case menuid::authorize:
        return _enable(in.online);
    case menuid::deauthorize:
        return in.authorized ? _enable(*in.authorized) : uistate_t{};
    case menuid::viewHome:
        return _enable(!in.homePersona);
    case menuid::sync:
        // Both optionals must hold a value before the dereferences below; if either is empty the
        // entry keeps its state instead of being disabled.
        if (!in.authorized || !in.syncBusy)
            return {};
        return _enable(in.online && *in.authorized && !*in.syncBusy);
    case menuid::stopSync:
        return in.syncBusy ? _enable(*in.syncBusy) : uistate_t{};
    case menuid::notebookSettings: return _enable(nb.settings);
    case menuid::notebookNew: return _enable(nb.newNotebook);
    case menuid::notebookDelete: return _enable(nb.deleteNotebook);
    case menuid::tagsToNotebook: return _enable(nb.tagsToNotebook);
    case menuid::notebookToTags: return _enable(nb.notebookToTags);
    case menuid::importFromTags: return _enable(nb.importFromTags);
    case menuid::notebookArchive: return _enable(nb.archive);
    case menuid::notebookRestore: return _enable(nb.restore);
    case menuid::itemNew: return _enable(it.newItem);
    case menuid::itemView: return _enable(it.view);
    case menuid::itemEdit: return _enable(it.edit);
    case menuid::itemRemove: return _enable(it.remove);
    case menuid::itemShred: return _enable(it.shred);
    case menuid::itemToggleComplete: return _enable(it.toggleComplete);
    case menuid::itemFlag: return _enable(it.flag);
    case menuid::itemNotebooks: return _enable(it.notebooks);
    case menuid::itemTags: return _enable(it.tags);
    case menuid::itemAttachments: return _enable(it.attachments);
    default:
        return {};
    }
}

}  // namespace frame
}  // namespace gui
