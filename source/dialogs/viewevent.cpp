/*
 * Builds a two-column grid of labels and values for one event, then fills it from the event's
 * record. Create makes the window and its controls, and _fill writes the values afterwards, so the
 * controls must exist before a fill. Rows without content are hidden rather than left blank.
 * Nothing here shows a hidden row again; viewframe_t makes a new panel when the stored item
 * changes.
 */
#include "dialogs/viewevent.h"

#include <type_traits>

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "dialogs/viewrows.h"
#include "gui/wraptext.h"
#include "gui/wxstring.h"
#include "zuzedozav/typedata/dated.h"

wxIMPLEMENT_DYNAMIC_CLASS(viewevent_t, wxPanel);

wxBEGIN_EVENT_TABLE(viewevent_t, wxPanel)
wxEND_EVENT_TABLE()

viewevent_t::viewevent_t() { Init(); }

viewevent_t::viewevent_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    Init();
    Create(parent, id, pos, size, style);
}

bool viewevent_t::Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    CreateControls();
    Centre(wxBOTH);
    return true;
}

// The default constructor stops here, so the pointers stay null until Create has run.
void viewevent_t::Init() {
    startsLabel = startsText = nullptr;
    endsLabel = endsText = nullptr;
    repeatLabel = repeatText = nullptr;
    locationLabel = locationText = nullptr;
    descriptionLabel = descriptionText = nullptr;
}

void viewevent_t::CreateControls() {
    // Zero rows lets the sizer count them itself: ten controls in two columns make five rows.
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    SetSizer(grid);
    // The pointers come in by reference, so each call sets the members themselves. The value's
    // declared type picks its control: a gui::wraptext_t member gets a wrapping text, the others a
    // plain one.
    auto row = [&](wxString const& text, wxStaticText*& label, auto*& value) {
        label = new wxStaticText(this, wxID_STATIC, text);
        grid->Add(label, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
        using text_t = std::remove_pointer_t<std::remove_reference_t<decltype(value)>>;
        if constexpr (std::is_same_v<text_t, gui::wraptext_t>) {
            value = new gui::wraptext_t(this, wxID_STATIC, viewrows::cWrapWidth);
            // As wide as its column: it wraps to the panel's width.
            grid->Add(value, 0, wxALIGN_CENTER_VERTICAL | wxEXPAND | wxALL, 5);
        } else {
            value = new wxStaticText(this, wxID_STATIC, wxString());
            grid->Add(value, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        }
    };
    row(_("Starts:"), startsLabel, startsText);
    row(_("Ends:"), endsLabel, endsText);
    row(_("Repeat:"), repeatLabel, repeatText);
    row(_("Location:"), locationLabel, locationText);
    row(_("Description:"), descriptionLabel, descriptionText);
    // Spare width goes to the value column; without this, wxEXPAND would have no more than the
    // widest value to fill.
    grid->AddGrowableCol(1, 0);
}

// The reference cast throws std::bad_cast for a record of another type, before any control is
// touched; viewframe_t::_showStored catches it.
void viewevent_t::_fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) {
    auto const& d = dynamic_cast<zuzedozav::typedata::event_t::data_t const&>(data);
    wxSizer* sizer = GetSizer();
    // Label and value go together: the grid drops a row's height only when both its cells are
    // hidden.
    auto hide = [sizer](wxStaticText* label, wxStaticText* value) {
        sizer->Hide(label);
        sizer->Hide(value);
    };
    bool const withTime = !d.allDay;
    // The item's own text: an "&" in it is a character, not a mnemonic.
    startsText->SetLabelText(gui::wx(d.date.display(withTime)));
    // A stored 0 (or no end at all) is no end, not the epoch.
    if (d.toDate == d.date || d.toDate.value() == 0)
        hide(endsLabel, endsText);
    else
        endsText->SetLabelText(gui::wx(d.toDate.display(withTime)));
    // Whether the event repeats is its rule's kind: an interval of 0 means
    // every single unit, and every weekday rule has it.
    switch (d.frequency.frequency) {
    case zuzedozav::repeat::frequency::daily:
    case zuzedozav::repeat::frequency::weekdays:
    case zuzedozav::repeat::frequency::weekly:
    case zuzedozav::repeat::frequency::monthlyDayOfMonth:
    case zuzedozav::repeat::frequency::monthlyDayOfWeek:
    case zuzedozav::repeat::frequency::yearly:
        repeatText->setText(gui::wx(d.frequency.display()));
        break;
    default:
        hide(repeatLabel, repeatText);
    }
    if (d.where.empty())
        hide(locationLabel, locationText);
    else
        locationText->setText(gui::wx(d.where));
    // Both conditions count: a note stays hidden while hasDescription is false, and a set flag
    // with an empty note shows no row.
    if (!d.hasDescription || d.note.empty())
        hide(descriptionLabel, descriptionText);
    else
        descriptionText->setText(gui::wx(d.note));
}
