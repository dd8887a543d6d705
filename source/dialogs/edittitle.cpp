/*
 * Builds one form for two kinds of title and edits its five name lists through a shared table.
 * _fill reads the record into `fields` by way of the kind's accessor, onEditList works on the
 * lists held there, and fetch combines those lists with the texts of the controls before writing
 * the record. The table's row number ties together a caption, a button, a label and a list.
 */
#include "dialogs/edittitle.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/editfamily.h"
#include "gui/wxstring.h"
#include "lists.h"

using namespace editfamily;

namespace {

// The list rows: each one's "..." button, its list, the pick list the list
// editor offers, and whether the button is centred in its row (the cast's
// keeps to the top).
struct listfield_t {
    int button;
    // A pointer to member, so the constant table names a list without a panel existing; it is
    // applied to `fields` at each use.
    std::vector<velmora::json_t> titlefields_t::* values;
    // Kept as a function and called only when the button is pressed.
    genericlist_t const& (*choices)();
    bool centreButton;
};

// Order matters: CreateControls passes the indexes 0 to 4 beside its captions, and listLabels has
// the same five places. Swapping two rows here would put captions over the wrong lists.
constexpr std::array<listfield_t, 5> cLists = {{
    {edittitle_t::ID_CAST, &titlefields_t::cast, lists::actors, false},
    {edittitle_t::ID_DIRECTORS, &titlefields_t::directors, lists::directors, true},
    {edittitle_t::ID_PRODUCERS, &titlefields_t::producers, lists::producers, true},
    {edittitle_t::ID_WRITERS, &titlefields_t::writers, lists::writers, true},
    {edittitle_t::ID_AWARDS, &titlefields_t::awards, lists::awards, true},
}};

}  // namespace

// The kind is copied, but its label pointers are not deep-copied, so the label texts must outlive
// the panel. The controls still need Create.
edittitle_t::edittitle_t(kind_t const& kind) : mKind(kind) { Init(); }

edittitle_t::~edittitle_t() = default;

bool edittitle_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void edittitle_t::Init() {
    firstText = nullptr;
    plotText = nullptr;
    ratingText = nullptr;
    listLabels.fill(nullptr);
}

void edittitle_t::CreateControls() {
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    SetSizer(grid, true);
    label(this, grid, mKind.firstLabel);
    firstText = text(this, grid, ID_FIRST);
    _listrow(grid, "&Cast:", 0);
    _listrow(grid, "&Directors:", 1);
    _listrow(grid, "&Producers:", 2);
    _listrow(grid, "&Writers:", 3);
    label(this, grid, "P&lot:", true);
    plotText = multiline(this, grid, ID_PLOT, wxSize(300, 150));
    label(this, grid, mKind.ratingLabel);
    ratingText = text(this, grid, ID_RATING);
    _listrow(grid, mKind.awardsLabel, 4);
    // Row 5 is the plot: the first field is row 0, cast to writers are rows 1 to 4.
    grid->AddGrowableRow(5, 0);
    grid->AddGrowableCol(1, 0);
}

void edittitle_t::_listrow(wxSizer* grid, char const* caption, size_t row) {
    label(this, grid, caption, true);
    listLabels[row] = listrow(this, grid, wxID_STATIC, cLists[row].button, cLists[row].centreButton);
    Bind(wxEVT_BUTTON, &edittitle_t::onEditList, this, cLists[row].button);
}

void edittitle_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    fields = mKind.record.read(data);
    plotText->SetValue(gui::wx(fields.plot));
    setLimited(ratingText, gui::wx(fields.rating));
    setLimited(firstText, gui::wx(fields.first));
    for (size_t row = 0; row < cLists.size(); ++row) _update(listLabels[row], fields.*cLists[row].values);
}

void edittitle_t::fetch(zuzedozav::typedata::basedata_t& data) {
    // Work on a copy that already carries the edited lists; `fields` itself keeps the texts as
    // they were filled in.
    titlefields_t edited = fields;
    edited.plot = gui::utf(plotText->GetValue());
    edited.rating = gui::utf(ratingText->GetValue());
    edited.first = gui::utf(firstText->GetValue());
    mKind.record.write(edited, data);
}

void edittitle_t::onEditList(wxCommandEvent& event) {
    // The button's id finds the row: ID_WRITERS matches row 3, so fields.writers is edited over
    // lists::writers. An id outside the table does nothing.
    for (size_t row = 0; row < cLists.size(); ++row)
        if (cLists[row].button == event.GetId())
            _editlist(listLabels[row], fields.*cLists[row].values, cLists[row].choices());
}
