/*
 * Builds a two-column form for a book record and carries its values both ways. _fill copies the
 * record into the controls and remembers the cover and level as stored; fetch writes the controls
 * back and returns those remembered forms unless the user touched the control. Handlers bound in
 * CreateControls set the touched flags, and the filling flag keeps them quiet while _fill runs.
 * The genres live in a member list that the label merely displays and a modal list editor changes.
 * The controls must exist before _fill, and _fill must precede fetch, or the remembered values are
 * still empty.
 */
#include "dialogs/editbook.h"

#include <limits>
#include <set>

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/editfamily.h"
#include "dialogs/editgenericlist.h"
#include "gui/countbox.h"
#include "gui/wxstring.h"
#include "lists.h"
#include "zuzedozav/typedata/titles.h"

using zuzedozav::typedata::book_t;
using namespace editfamily;

namespace {

// The stored (English) forms of the covers and the built-in reading levels.
char const* const covers[] = {"Soft Cover", "Hard Cover"};
char const* const levels[] = {"Baby-3", "Ages 4-8", "Ages 9-12", "Young Adult", "Any Age"};

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(editbook_t, wxPanel);

wxBEGIN_EVENT_TABLE(editbook_t, wxPanel)
    EVT_BUTTON(editbook_t::ID_EDIT_GENRES, editbook_t::onEditGenres)
wxEND_EVENT_TABLE()

editbook_t::editbook_t() { Init(); }

editbook_t::editbook_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    // Init has to come first: it nulls the pointers that Create then sets, so the other order
    // would lose the controls just made.
    Init();
    Create(parent, id, pos, size, style);
}

editbook_t::~editbook_t() = default;

bool editbook_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    // The panel's window must exist by now, since CreateControls makes it the parent of the
    // controls; wxWidgets destroys them along with it.
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void editbook_t::Init() {
    descriptionText = nullptr;
    authorText = nullptr;
    priceText = nullptr;
    publicationDateText = nullptr;
    formatText = nullptr;
    coverChoice = nullptr;
    pagesSpin = nullptr;
    genreLabel = nullptr;
    levelCombo = nullptr;
}

void editbook_t::CreateControls() {
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    SetSizer(grid, true);
    label(this, grid, "&Description:", true);
    descriptionText = multiline(this, grid, ID_DESCRIPTION, wxSize(300, 60));
    label(this, grid, "&Author:");
    authorText = text(this, grid, ID_AUTHOR);
    label(this, grid, "&Price:");
    priceText = text(this, grid, ID_PRICE);
    label(this, grid, "P&ublication Date:");
    publicationDateText = text(this, grid, ID_PUBLICATION_DATE);
    label(this, grid, "&Format (Type):");
    formatText = text(this, grid, ID_FORMAT);

    label(this, grid, "&Cover:");
    wxString const shown[] = {wxGetTranslation(covers[0]), wxGetTranslation(covers[1])};
    // The entries keep the order of covers, so index 0 or 1 also picks the English form that fetch
    // stores. Reordering one without the other would save the wrong cover.
    coverChoice = new wxChoice(this, ID_COVER, wxDefaultPosition, wxDefaultSize, 2, shown, 0,
                               wxDefaultValidator, "choice");
    coverChoice->SetStringSelection(shown[0]);
    grid->Add(coverChoice, 0, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, 5);

    label(this, grid, "&Number of Pages:");
    pagesSpin = new wxSpinCtrl(this, ID_PAGES, "0", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0,
                               100000, 0, "wxSpinCtrl");
    gui::guardCount(pagesSpin);
    grid->Add(pagesSpin, 0, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, 5);

    label(this, grid, "&Genre:");
    auto* box = new wxBoxSizer(wxHORIZONTAL);
    grid->Add(box, 0, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, 0);
    genreLabel = editfit::wrapping(this, ID_GENRES, 300);
    box->Add(genreLabel, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    box->Add(new wxButton(this, ID_EDIT_GENRES, wxGetTranslation("..."), wxDefaultPosition, wxDefaultSize,
                          wxBU_EXACTFIT),
             0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    label(this, grid, "&Reading Level:");
    levelCombo = combo(this, grid, ID_LEVEL);

    grid->AddGrowableRow(0, 0);
    grid->AddGrowableCol(1, 0);

    // The fill's own changes do not count as the user's.
    coverChoice->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) {
        if (!filling) coverTouched = true;
        e.Skip();
    });
    auto level = [this](wxCommandEvent& e) {
        if (!filling) levelTouched = true;
        e.Skip();
    };
    // Typing raises the text event and picking an entry the combo box event, so both are bound to
    // catch either kind of change.
    levelCombo->Bind(wxEVT_TEXT, level);
    levelCombo->Bind(wxEVT_COMBOBOX, level);
}

void editbook_t::_fillGenres(std::vector<velmora::json_t> const& list) {
    if (list.empty()) {
        genreLabel->setText(wxGetTranslation("(none specified)"));
        return;
    }
    wxString joined;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) joined += ", ";
        joined += gui::wx(list[i].asString());
    }
    genreLabel->setText(joined);
}

void editbook_t::_fillReadingLevel(wxString const& level) {
    // Ordered by the texts' bytes, as the pick lists are.
    std::set<velmora::u8string> entries;
    // The set drops duplicates: a level that equals a translated built-in one adds no second
    // entry, while any other text gets its own sorted place in the list.
    for (char const* l : levels) entries.insert(gui::utf(wxGetTranslation(l)));
    if (!level.empty()) entries.insert(gui::utf(level));
    levelCombo->Clear();
    levelCombo->SetValue(wxString());
    for (velmora::u8string const& e : entries) levelCombo->Append(gui::wx(e));
    if (!level.empty()) levelCombo->SetValue(level);
}

void editbook_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    auto const& d = dynamic_cast<book_t::data_t const&>(data);
    filling = true;
    descriptionText->SetValue(gui::wx(d.description));
    setLimited(authorText, gui::wx(d.author));
    setLimited(priceText, gui::wx(d.price));
    setLimited(publicationDateText, gui::wx(d.publicationDate));
    setLimited(formatText, gui::wx(d.format));

    storedCover = d.cover;
    coverTouched = false;
    wxString const cover = gui::wx(d.cover);
    // Compares without case against both the English and the translated form, so a stored "hard
    // cover" selects index 1. A cover that fits neither, an empty one included, is appended behind
    // the two built-in entries and selected, which gives it an index of 2 or more.
    int match = wxNOT_FOUND;
    for (int i = 0; i < 2 && match == wxNOT_FOUND; ++i)
        if (cover.IsSameAs(covers[i], false) || cover.IsSameAs(coverChoice->GetString(i), false)) match = i;
    if (match == wxNOT_FOUND) match = coverChoice->Append(cover);
    coverChoice->SetSelection(match);

    // Clamps before narrowing to int, so a count of 5000000000 reaches the box as 2147483647
    // instead of wrapping to an unrelated number. The box then applies its own range of 0 to
    // 100000.
    pagesSpin->SetValue(static_cast<int>(std::min<long long>(
        std::max<long long>(d.pages, std::numeric_limits<int>::min()), std::numeric_limits<int>::max())));
    gui::keepCount(pagesSpin, d.pages);

    genres = d.genres;
    _fillGenres(genres);

    storedLevel = d.level;
    levelTouched = false;
    // A built-in level is shown in the user's language.
    wxString level = gui::wx(d.level);
    for (char const* l : levels)
        if (level == l) level = wxGetTranslation(l);
    _fillReadingLevel(level);
    filling = false;
}

// Needs a book's data: the reference cast throws std::bad_cast for any other type. The genres come
// from the member list, not from the label, whose joined text could not be split again if a genre
// held a comma.
void editbook_t::fetch(zuzedozav::typedata::basedata_t& data) {
    auto& d = dynamic_cast<book_t::data_t&>(data);
    d.description = gui::utf(descriptionText->GetValue());
    d.author = gui::utf(authorText->GetValue());
    d.price = gui::utf(priceText->GetValue());
    d.publicationDate = gui::utf(publicationDateText->GetValue());
    d.format = gui::utf(formatText->GetValue());

    int const at = coverChoice->GetSelection();
    // An untouched cover goes back exactly as stored, so "hard cover" is not rewritten as "Hard
    // Cover". After a user's choice, index 0 or 1 yields the English text, and an appended entry
    // yields its own text.
    if (!coverTouched)
        d.cover = storedCover;
    else if (at == 0 || at == 1)
        d.cover = velmora::u8string(covers[at]);
    else
        d.cover = gui::utf(coverChoice->GetStringSelection());

    d.pages = gui::typedCount(pagesSpin);
    d.genres = genres;

    if (!levelTouched) {
        d.level = storedLevel;
    } else {
        // The typed text is kept unless it equals the translation of a built-in level, case
        // included; then the English form replaces it, so the record does not depend on the user's
        // language.
        wxString const shown = levelCombo->GetValue();
        d.level = gui::utf(shown);
        for (char const* l : levels)
            if (shown == wxGetTranslation(l)) d.level = velmora::u8string(l);
    }
}

void editbook_t::onEditGenres(wxCommandEvent&) {
    editgenericlist_t editor(this, editgenericlist_t::ID_DIALOG, wxGetTranslation("Edit List"),
                             wxDefaultPosition, wxSize(400, 300),
                             wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    // The editor is filled from the member list, and a result of 0 leaves that list and the label
    // as they were. Otherwise the list is replaced and the label redrawn, but the record changes
    // only at the next fetch.
    editor.fill(genres, lists::genres());
    if (editor.ShowModal() != 0) {
        genres = editor.fetch();
        _fillGenres(genres);
    }
}
