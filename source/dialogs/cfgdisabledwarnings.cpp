/*
 * Turns the switched-off warnings into a checklist and clears the off flag of the ticked ones.
 * Create must run before fill, and fill before fetch, because fetch finds each token through the
 * pointer that fill attached to its list item. fill appends to what the list already holds, so
 * calling it twice on one page would list each such warning twice.
 */
#include "dialogs/cfgdisabledwarnings.h"

#include <wx/checklst.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "config.h"
#include "gui/wxstring.h"
#include "warning.h"

wxIMPLEMENT_DYNAMIC_CLASS(cfgdisabledwarnings_t, wxScrolledWindow);

wxBEGIN_EVENT_TABLE(cfgdisabledwarnings_t, wxScrolledWindow)
wxEND_EVENT_TABLE()

cfgdisabledwarnings_t::cfgdisabledwarnings_t(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                             const wxSize& size, long style)
{
    Init();
    Create(parent, id, pos, size, style);
}

bool cfgdisabledwarnings_t::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style)
{
    // A page scrolls when the user makes the options dialog smaller than it.
    wxScrolledWindow::Create(parent, id, pos, size, style | wxHSCROLL | wxVSCROLL, "panel");
    SetScrollRate(10, 10);
    CreateControls();
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

// Both constructors start here, so the list pointer is null until CreateControls sets it; fill and
// fetch use it without a check.
void cfgdisabledwarnings_t::Init() { mList = nullptr; }

void cfgdisabledwarnings_t::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    top->Add(new wxStaticText(this, wxID_STATIC, _("Check the item(s) to re-enable:")), 0, wxEXPAND | wxALL, 5);
    mList = new wxCheckListBox(this, ID_LIST, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SORT | wxLB_SINGLE);
    top->Add(mList, 1, wxEXPAND | wxALL, 5);
    mList->SetFocus();
}

void cfgdisabledwarnings_t::fill(const config_t&)
{
    // The token's address goes in as the item's client data, because the sorted list does not keep
    // the order of warning::all() and an item's index says nothing about its token.
    for (const warning::token_ptr& token : warning::all())
        if (token->disabled)
            mList->Append(gui::wx(token->title), static_cast<void*>(token.get()));
}

void cfgdisabledwarnings_t::fetch(config_t& settings)
{
    bool changed = false;
    for (unsigned int i = 0; i < mList->GetCount(); ++i) {
        if (!mList->IsChecked(i))
            continue;
        auto* token = static_cast<warning::base_token_t*>(mList->GetClientData(i));
        // A token that was enabled by other means after fill is passed over, and alone it causes
        // no save.
        if (token && token->disabled) {
            token->disabled = false;
            changed = true;
        }
    }
    // Saved now, not at the next save of the settings: a crash before then
    // would bring the warnings back switched off.
    if (changed)
        settings.save();
}
