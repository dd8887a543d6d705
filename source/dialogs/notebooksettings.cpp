/*
 * Lets the user name a notebook and pick its theme and accent, keeping the picks as keys. Init
 * copies the visible descriptions into ordered maps, and _fillList turns each map into list rows
 * and swatches in the same key order. A pick made by a caller goes through theme() or accent(),
 * one made by the user through the selection handlers; both store the key and refresh the name and
 * sample beside the list. Filling must come before choosing, since the refresh looks up the stored
 * swatches.
 */
#include "dialogs/notebooksettings.h"

#include <algorithm>
#include <utility>

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "globals.h"
#include "gui/limitedtext.h"
#include "gui/wxstring.h"
#include "pictures/themepictures.h"
#include "zuzedozav/service/zuzedozav.h"

namespace {

// List icons are half a swatch wide and high: 36 pixels for a swatch of 72.
constexpr int cIcon = notebooksettings_t::cSwatch / 2;

using descriptions_t = std::map<velmora::u8string, velmora::json_t>;

// Listed unless "hidden" reads true; the default when "default" reads true
// (of several, the last in key order).
void _listed(const descriptions_t& all, descriptions_t& listed, velmora::u8string& defaultKey)
{
    for (const auto& [key, description] : all) {
        if (description["hidden"].asBool(false))
            continue;
        // Hidden descriptions have already been skipped, so one of them cannot become the default
        // even if it is marked so.
        listed.insert_or_assign(key, description);
        if (description["default"].asBool(false))
            defaultKey = key;
    }
}

wxString _defaultMark(const velmora::json_t& description)
{
    return description["default"].asBool(false) ? wxGetTranslation(" (default)", "") : wxString();
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(notebooksettings_t, wxDialog);

// OK and Cancel need no entries, because wxDialog itself ends the dialog for wxID_OK and
// wxID_CANCEL.
wxBEGIN_EVENT_TABLE(notebooksettings_t, wxDialog)
    EVT_LIST_ITEM_SELECTED(notebooksettings_t::ID_THEMES, notebooksettings_t::onThemeSelected)
    EVT_LIST_ITEM_SELECTED(notebooksettings_t::ID_ACCENTS, notebooksettings_t::onAccentSelected)
wxEND_EVENT_TABLE()

notebooksettings_t::notebooksettings_t() { Init(); }

notebooksettings_t::notebooksettings_t(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                                       const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

// Runs before the window exists and touches no controls. Without a service client the maps and
// default keys stay empty, and the dialog opens with two empty lists.
void notebooksettings_t::Init()
{
    nameField = nullptr;
    themeName = accentName = nullptr;
    themeCtrl = accentCtrl = nullptr;
    themeSwatch = accentSwatch = nullptr;
    if (!svc)
        return;
    _listed(svc->allThemes(), themes, defaultTheme);
    _listed(svc->allAccents(), accents, defaultAccent);
}

bool notebooksettings_t::Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                                const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    CreateControls();
    // These calls need the lists that CreateControls made, and come before the size hints are
    // worked out from the sizer.
    _mayShrink(themeCtrl);
    _mayShrink(accentCtrl);
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    nameField->SetFocus();
    return true;
}

// Creates everything from top to bottom, then fills the lists and chooses the defaults. The names
// and samples must exist by then, because choosing writes to them.
void notebooksettings_t::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    top->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("Name for notebook", "")), 0, wxALL, 5);
    nameField = new wxTextCtrl(this, ID_NAME, wxEmptyString);
    gui::limitText(nameField, 255);
    nameField->SetHelpText(wxGetTranslation("The name for the notebook", ""));
    nameField->SetToolTip(wxGetTranslation("The name for the notebook", ""));
    top->Add(nameField, 0, wxEXPAND | wxALL, 5);

    auto* themeRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(themeRow, 0, wxEXPAND | wxALL, 5);
    themeRow->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("Background (theme):", "")), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Holds the place until theme(defaultTheme) below writes the real name.
    themeName = new wxStaticText(this, wxID_STATIC, "...");
    themeRow->Add(themeName, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* themeBox = new wxBoxSizer(wxHORIZONTAL);
    top->Add(themeBox, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    themeCtrl =
        new wxListCtrl(this, ID_THEMES, wxDefaultPosition, wxSize(300, 100), wxLC_ICON | wxLC_SINGLE_SEL);
    themeCtrl->SetToolTip(wxGetTranslation("The background theme for the notebook", ""));
    themeBox->Add(themeCtrl, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    themeSwatch = new wxStaticBitmap(this, ID_THEME_SWATCH, wxNullBitmap, wxDefaultPosition, wxDefaultSize,
                                     wxBORDER_SIMPLE);
    themeSwatch->SetToolTip(wxGetTranslation("A sample of the selected theme", ""));
    themeBox->Add(themeSwatch, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* accentRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(accentRow, 0, wxEXPAND | wxALL, 5);
    accentRow->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("Color scheme (accent):", "")), 0,
                   wxALIGN_CENTER_VERTICAL | wxALL, 5);
    accentName = new wxStaticText(this, wxID_STATIC, "...");
    accentRow->Add(accentName, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* accentBox = new wxBoxSizer(wxHORIZONTAL);
    top->Add(accentBox, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    accentCtrl =
        new wxListCtrl(this, ID_ACCENTS, wxDefaultPosition, wxSize(300, 100), wxLC_ICON | wxLC_SINGLE_SEL);
    accentCtrl->SetToolTip(wxGetTranslation("The color scheme for the notebook", ""));
    accentBox->Add(accentCtrl, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    accentSwatch = new wxStaticBitmap(this, ID_ACCENT_SWATCH, wxNullBitmap, wxDefaultPosition, wxDefaultSize,
                                      wxBORDER_SIMPLE);
    accentSwatch->SetToolTip(wxGetTranslation("A sample of the selected accent color", ""));
    accentBox->Add(accentSwatch, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer;
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);
    buttons->AddButton(new wxButton(this, wxID_OK, wxGetTranslation("&OK", "")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel", "")));
    // Puts the buttons in the platform's usual order, so it has to follow the last AddButton.
    buttons->Realize();

    // Keeps the room for the samples even while an unlisted key leaves them blank, so the rows do
    // not jump.
    themeSwatch->SetMinSize(wxSize(cSwatch, cSwatch));
    accentSwatch->SetMinSize(wxSize(cSwatch, cSwatch));
    // Must precede theme(): _select needs the rows, and showThemeName takes the sample from
    // themeSwatches.
    _fillList(themeCtrl, themes, themeSwatches, true);
    theme(defaultTheme);
    _fillList(accentCtrl, accents, accentSwatches, false);
    accent(defaultAccent);
}

// Adds one row per description in key order and stores its full swatch under the key. The row
// number is written into the dialog's own copy of the description, where _keyFromIndex finds it.
void notebooksettings_t::_fillList(wxListCtrl* list, descriptions_t& listed,
                                   std::map<velmora::u8string, wxBitmap>& swatches, bool themeSet)
{
    auto* images = new wxImageList(cIcon, cIcon, true);
    long row = 0;
    for (auto& [key, description] : listed) {
        // Reading through a const reference means that looking up a member cannot change the
        // description.
        const velmora::json_t& read = description;
        const velmora::u8string pattern = read["backgroundPattern"].asString();
        wxBitmap swatch;
        // For a theme, a picture takes precedence over the colour. Accents are drawn from their
        // colour even if they name a pattern.
        if (themeSet && !pattern.empty())
            swatch = makeSwatch(svc ? pictures::themeBackground(*svc, pattern) : wxImage());
        else
            swatch = makeSwatch(wxColour(gui::wx(read["backgroundColor"].asString())));
        swatches[key] = swatch;
        // The icon is the top left quarter of the swatch, cut out and not scaled, so a pattern
        // appears at its real size. It also matches the fixed size of the image list.
        const int image = images->Add(swatch.GetSubBitmap(wxRect(0, 0, cIcon, cIcon)));
        list->InsertItem(row, wxEmptyString, image);
        description["index"] = velmora::json_t(static_cast<long long>(row));
        ++row;
    }
    // AssignImageList hands the image list over to the control, which deletes it; with
    // SetImageList it would remain ours to delete.
    list->AssignImageList(images, wxIMAGE_LIST_NORMAL);
}

wxBitmap notebooksettings_t::makeSwatch(const wxImage& picture)
{
    wxBitmap swatch(cSwatch, cSwatch);
    wxMemoryDC dc(swatch);
    // Besides invalid pictures this keeps out a zero width or height, with which the loops below
    // would not advance.
    if (picture.IsOk() && picture.GetWidth() > 0 && picture.GetHeight() > 0) {
        const wxBitmap tile(picture);
        wxMemoryDC source(const_cast<wxBitmap&>(tile));
        for (int y = 0; y < cSwatch; y += tile.GetHeight())
            for (int x = 0; x < cSwatch; x += tile.GetWidth())
                dc.Blit(x, y, std::min(tile.GetWidth(), cSwatch - x), std::min(tile.GetHeight(), cSwatch - y),
                        &source, 0, 0, wxCOPY, false);
    }
    // A bitmap must be taken out of its memory DC before it can be used elsewhere, as the callers
    // do at once.
    dc.SelectObject(wxNullBitmap);
    return swatch;
}

wxBitmap notebooksettings_t::makeSwatch(const wxColour& colour)
{
    wxBitmap swatch(cSwatch, cSwatch);
    wxMemoryDC dc(swatch);
    // Clear paints with the background brush, so the brush has to be set first.
    dc.SetBackground(wxBrush(colour, wxBRUSHSTYLE_SOLID));
    dc.Clear();
    dc.SelectObject(wxNullBitmap);
    return swatch;
}

velmora::u8string notebooksettings_t::name() const { return gui::utf(nameField->GetValue()); }

void notebooksettings_t::name(const velmora::u8string& value) { nameField->SetValue(gui::wx(value)); }

// Selects the row of `key` and clears the others. Counting rows along the map works because
// _fillList inserted them in the same order. An unlisted key matches no entry, so every row ends
// up cleared.
void notebooksettings_t::_select(wxListCtrl* list, const descriptions_t& listed, const velmora::u8string& key)
{
    long row = 0;
    for (const auto& entry : listed) {
        const long mask = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
        if (entry.first == key) {
            list->SetItemState(row, mask, mask);
            list->EnsureVisible(row);
        } else {
            list->SetItemState(row, 0, mask);
        }
        ++row;
    }
}

void notebooksettings_t::theme(const velmora::u8string& key)
{
    // If there is no default either, the key stays empty; without a service client the name then
    // reads "()".
    chosenTheme = key.empty() ? defaultTheme : key;
    // A separate copy is needed, since onThemeSelected can overwrite chosenTheme while _select
    // runs.
    const velmora::u8string chosen = chosenTheme;
    _select(themeCtrl, themes, chosen);
    // Selecting a row by program reports it back through onThemeSelected.
    chosenTheme = chosen;
    showThemeName();
}

// Same steps as theme(): the key is put back after _select, because the selection event runs
// onAccentSelected in between.
void notebooksettings_t::accent(const velmora::u8string& key)
{
    chosenAccent = key.empty() ? defaultAccent : key;
    const velmora::u8string chosen = chosenAccent;
    _select(accentCtrl, accents, chosen);
    chosenAccent = chosen;
    showAccentName();
}

// Shows the chosen theme's name and sample. A listed theme gives its title, with a mark if it is a
// default; any other is shown in parentheses with a blank sample.
void notebooksettings_t::showThemeName()
{
    wxString text;
    wxBitmap swatch;
    const descriptions_t& shown = themes;
    const auto listed = shown.find(chosenTheme);
    if (listed != shown.end()) {
        text = gui::wx(listed->second["title"].asString()) + _defaultMark(listed->second);
        // at() finds an entry because _fillList stored a swatch for each listed key.
        swatch = themeSwatches.at(listed->first);
    } else {
        velmora::u8string title;
        if (svc) {
            // Asks the service client for the full set, since the dialog's copy leaves out hidden
            // themes. A notebook that uses a hidden theme can thus still show its title; a key
            // unknown there too is shown as it is.
            const descriptions_t all = svc->allThemes();
            const auto known = all.find(chosenTheme);
            if (known != all.end())
                title = known->second["title"].asString();
        }
        text = "(" + gui::wx(title.empty() ? chosenTheme : title) + ")";
    }
    themeName->SetLabelText(text);
    themeSwatch->SetBitmap(swatch.IsOk() ? swatch : wxBitmap());
    // The name's width has changed, so the row is laid out again.
    Layout();
}

// Differs from showThemeName in its text: the label comes from the description's "key", and an
// unlisted accent shows its bare key without asking the service client.
void notebooksettings_t::showAccentName()
{
    wxString text;
    wxBitmap swatch;
    const descriptions_t& shown = accents;
    const auto listed = shown.find(chosenAccent);
    if (listed != shown.end()) {
        text = gui::wx(listed->second["key"].asString()) + _defaultMark(listed->second);
        swatch = accentSwatches.at(listed->first);
    } else {
        text = "(" + gui::wx(chosenAccent) + ")";
    }
    accentName->SetLabelText(text);
    accentSwatch->SetBitmap(swatch.IsOk() ? swatch : wxBitmap());
    Layout();
}

// Turns a list row back into its key through the "index" that _fillList stored. GetNextItem gives
// -1 when nothing is selected; no stored index is negative, so the result is then an empty key.
velmora::u8string notebooksettings_t::_keyFromIndex(const descriptions_t& listed, long row)
{
    for (const auto& [key, description] : listed)
        if (description["index"].asInteger(-1) == row)
            return key;
    return velmora::u8string();
}

// Reads the selection from the list itself and stores the key directly. Calling theme() here would
// select the row again from inside its own event.
void notebooksettings_t::onThemeSelected(wxListEvent&)
{
    chosenTheme = _keyFromIndex(themes, themeCtrl->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
    showThemeName();
}

void notebooksettings_t::onAccentSelected(wxListEvent&)
{
    chosenAccent = _keyFromIndex(accents, accentCtrl->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
    showAccentName();
}

std::vector<velmora::u8string> notebooksettings_t::listedThemes() const
{
    std::vector<velmora::u8string> keys;
    // Map order is row order, so position 0 in the result is row 0 of the list.
    for (const auto& entry : themes)
        keys.push_back(entry.first);
    return keys;
}

std::vector<velmora::u8string> notebooksettings_t::listedAccents() const
{
    std::vector<velmora::u8string> keys;
    for (const auto& entry : accents)
        keys.push_back(entry.first);
    return keys;
}
