/*
 * Builds the repeat dialog's controls and moves one repeat rule into them and back. set copies the
 * rule into held flags and texts, and enableItems shows them through the validators; onOk checks
 * the input, pulls the values back and rebuilds `rule`, which get copies out. The day boxes stand
 * outside this traffic, having no validators, and are read and written directly. Create has to run
 * before set or enableItems, since both use the controls without a null test. Cancel leaves `rule`
 * alone, so get then still gives what set was given.
 */
#include "dialogs/repeat.h"

#include <algorithm>
#include <iterator>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/datetime.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/valgen.h>
#include <wx/valtext.h>

#include "gui/limitedtext.h"
#include "gui/prompt.h"
#include "gui/wxstring.h"
#include "velmora/number.h"

using gui::wx;

namespace {

// An interval of 0, which onOk stores for kinds without one and for an emptied field, is shown as
// 1.
wxString everyText(std::uint32_t every) {
    return wx(velmora::str<int>(static_cast<int>(every == 0 ? 1 : every), 1));
}

// Digits only; a text that holds more (pasted) is reported through the
// program's prompt, and only while its field is in use.
class digits_t : public wxTextValidator {
public:
    // The validator keeps the pointer and copies text through it both ways, so the string must
    // live as long as the field; here it is a member of the dialog.
    explicit digits_t(wxString* value) : wxTextValidator(wxFILTER_DIGITS, value) {}
    digits_t(digits_t const&) = default;
    // SetValidator keeps a clone, not the object passed in; without this override the clone would
    // be a plain wxTextValidator and the Validate below would never run.
    wxObject* Clone() const override { return new digits_t(*this); }
    // Returning false makes the dialog's own Validate fail, so onOk stops and the dialog stays
    // open. A disabled field belongs to an option that is not chosen, and its text must not block
    // OK. An empty text passes, as the digits filter does not demand content.
    bool Validate(wxWindow* parent) override {
        auto* field = dynamic_cast<wxTextCtrl*>(GetWindow());
        if (!field || !field->IsEnabled()) return true;
        wxString const error = IsValid(field->GetValue());
        if (error.empty()) return true;
        gui::prompt().ask(parent, wxGetTranslation("Validation conflict"), error, wxOK, wxICON_EXCLAMATION);
        field->SetFocus();
        return false;
    }
};

// Digits only (the field's filter): "" and anything else give 0.
std::uint32_t interval(wxString const& text) {
    return velmora::val<unsigned int>(text.utf8_string(), 0u);
}

}  // namespace

// Creation by class name goes through the default constructor, which leaves the controls null
// until Create is called.
wxIMPLEMENT_DYNAMIC_CLASS(repeat_t, wxDialog);

// The six radio buttons share one handler and the two monthly toggles another, each telling its
// senders apart by event id. Day boxes and interval fields need no entry: their state is read when
// it is needed.
wxBEGIN_EVENT_TABLE(repeat_t, wxDialog)
    EVT_BUTTON(wxID_OK, repeat_t::onOk)
    EVT_BUTTON(wxID_CANCEL, repeat_t::onCancel)
    EVT_RADIOBUTTON(repeat_t::ID_NEVER, repeat_t::onMainButtonSelected)
    EVT_RADIOBUTTON(repeat_t::ID_DAILY, repeat_t::onMainButtonSelected)
    EVT_RADIOBUTTON(repeat_t::ID_WEEKDAYS, repeat_t::onMainButtonSelected)
    EVT_RADIOBUTTON(repeat_t::ID_WEEKLY, repeat_t::onMainButtonSelected)
    EVT_RADIOBUTTON(repeat_t::ID_MONTHLY, repeat_t::onMainButtonSelected)
    EVT_RADIOBUTTON(repeat_t::ID_YEARLY, repeat_t::onMainButtonSelected)
    EVT_TOGGLEBUTTON(repeat_t::ID_SAME_DAY_AND_WEEK, repeat_t::onMonthlyOptionSelected)
    EVT_TOGGLEBUTTON(repeat_t::ID_SAME_DAY_OF_MONTH, repeat_t::onMonthlyOptionSelected)
wxEND_EVENT_TABLE()

repeat_t::repeat_t() { Init(); }

repeat_t::repeat_t(wxWindow* parent, wxWindowID id, wxString const& caption, wxPoint const& pos,
                   wxSize const& size, long style) {
    // Init has to come first: it nulls the pointers that CreateControls fills, so run afterwards
    // it would lose them.
    Init();
    Create(parent, id, caption, pos, size, style);
}

repeat_t::~repeat_t() = default;

// The interval texts and mDate are not set here because their own constructors leave them empty
// and invalid, states enableItems tests for.
void repeat_t::Init() {
    isNever = isDaily = isWeekdays = isWeekly = isMonthly = isYearly = false;
    sameDayAndWeek = sameDayOfMonth = false;
    dayBoxes.fill(nullptr);
    mNever = mDaily = mWeekdays = mWeekly = mMonthly = mYearly = nullptr;
    mDailyEvery = mWeeklyEvery = mMonthlyEvery = mYearlyEvery = nullptr;
    mSameDayAndWeek = mSameDayOfMonth = nullptr;
    mDailyLabels.fill(nullptr);
    mWeeklyLabels.fill(nullptr);
    mMonthlyLabels.fill(nullptr);
    mYearlyLabels.fill(nullptr);
}

bool repeat_t::Create(wxWindow* parent, wxWindowID id, wxString const& caption, wxPoint const& pos,
                      wxSize const& size, long style) {
    // Keeps the controls' command events inside the dialog instead of letting them climb to the
    // parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style);
    CreateControls();
    // Needs the finished sizer: it fits the dialog to its controls and makes that the minimum
    // size. Centring follows because it depends on the final size.
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

// Lays out a grid of two columns, the radio button left and its options right. Each row has to add
// exactly two cells, which is why Never and Weekdays add a spacer; without it the later rows would
// shift by one column.
void repeat_t::CreateControls() {
    auto* top = new wxFlexGridSizer(0, 1, 0, 0);
    SetSizer(top);
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    top->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 5);

    // One group made first: this toolkit cannot clear a lone radio button,
    // so the six could not show a single choice otherwise. The grid still
    // puts each beside its options, and the tab order follows the rows.
    int const radioIds[] = {ID_NEVER, ID_DAILY, ID_WEEKDAYS, ID_WEEKLY, ID_MONTHLY, ID_YEARLY};
    // Pairs with radioIds by position, so both lists change together.
    char const* const radioLabels[] = {"Never", "Daily", "Weekdays", "Weekly", "Monthly", "Yearly"};
    wxRadioButton* radios[6];
    for (int i = 0; i < 6; ++i)
        radios[i] = new wxRadioButton(this, radioIds[i], wxGetTranslation(radioLabels[i]), wxDefaultPosition,
                                      wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
    // The last control placed so far in tab order; whatever a row adds after its radio button has
    // to move this on.
    wxWindow* previous = nullptr;
    // The radio buttons were all made first and so stand together in the tab order. Each is moved
    // behind the last control of the row above: Weekdays, for instance, lands after the "days"
    // label of the Daily row.
    auto radio = [&](int id, char const*) {
        wxRadioButton* r = radios[std::find(std::begin(radioIds), std::end(radioIds), id) - std::begin(radioIds)];
        if (previous) r->MoveAfterInTabOrder(previous);
        grid->Add(r, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        previous = r;
        return r;
    };
    auto label = [&](wxSizer* into, char const* text) {
        auto* l = new wxStaticText(this, wxID_STATIC, wxGetTranslation(text));
        into->Add(l, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        return l;
    };
    // "Every" [field] unit, on one line.
    auto everyLine = [&](int id, char const* unit, std::array<wxStaticText*, 2>& labels, wxTextCtrl*& field) {
        // The "1" is only a first text: the next transfer to the window replaces it with the held
        // string, which may be empty.
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        labels[0] = label(line, "Every");
        field = new wxTextCtrl(this, id, wxGetTranslation("1"));
        gui::limitText(field, 5);
        line->Add(field, 0, wxALIGN_CENTER_VERTICAL, 0);
        labels[1] = label(line, unit);
        previous = labels[1];
        return line;
    };

    mNever = radio(ID_NEVER, "Never");
    grid->Add(5, 5, 0, wxALIGN_CENTER_VERTICAL | wxTOP, 5);

    mDaily = radio(ID_DAILY, "Daily");
    grid->Add(everyLine(ID_DAILY_EVERY, "days", mDailyLabels, mDailyEvery), 0,
              wxALIGN_CENTER_VERTICAL | wxTOP, 5);

    mWeekdays = radio(ID_WEEKDAYS, "Weekdays");
    grid->Add(5, 5, 0, wxALIGN_CENTER_VERTICAL | wxTOP, 5);

    mWeekly = radio(ID_WEEKLY, "Weekly");
    auto* weekly = new wxBoxSizer(wxVERTICAL);
    weekly->Add(everyLine(ID_WEEKLY_EVERY, "weeks on", mWeeklyLabels, mWeeklyEvery), 0, 0, 0);
    static char const* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    auto* firstDays = new wxBoxSizer(wxHORIZONTAL);
    auto* lastDays = new wxBoxSizer(wxHORIZONTAL);
    // Ids count from Monday but dayBoxes counts from Sunday. Wednesday, i = 2, gets id 10033 and
    // slot 3; Sunday, i = 6, gets id 10037 and slot 7 % 7 = 0.
    for (int i = 0; i < 7; ++i) {
        auto* box = new wxCheckBox(this, ID_MONDAY + i, wxGetTranslation(days[i]));
        box->SetValue(false);
        if (i < 4)
            firstDays->Add(box, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 3);
        else
            lastDays->Add(box, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
        // Monday is weekday 1, Sunday 0.
        dayBoxes[(i + 1) % 7] = box;
        previous = box;
    }
    weekly->Add(firstDays, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    weekly->Add(lastDays, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    grid->Add(weekly, 0, wxALIGN_CENTER_VERTICAL | wxTOP, 5);

    mMonthly = radio(ID_MONTHLY, "Monthly");
    auto* monthly = new wxBoxSizer(wxVERTICAL);
    monthly->Add(everyLine(ID_MONTHLY_EVERY, "months on", mMonthlyLabels, mMonthlyEvery), 0,
                 wxALIGN_CENTER_HORIZONTAL, 0);
    // These two toggles are independent to the toolkit; onMonthlyOptionSelected is what makes them
    // a single choice.
    mSameDayAndWeek =
        new wxToggleButton(this, ID_SAME_DAY_AND_WEEK, wxGetTranslation("the same day and week"),
                           wxDefaultPosition, wxDefaultSize, wxBU_LEFT);
    mSameDayAndWeek->SetValue(false);
    monthly->Add(mSameDayAndWeek, 0, wxEXPAND | wxLEFT, 5);
    mSameDayOfMonth =
        new wxToggleButton(this, ID_SAME_DAY_OF_MONTH, wxGetTranslation("the same day of the month"),
                           wxDefaultPosition, wxDefaultSize, wxBU_LEFT);
    mSameDayOfMonth->SetValue(true);
    monthly->Add(mSameDayOfMonth, 0, wxEXPAND | wxLEFT, 5);
    previous = mSameDayOfMonth;
    grid->Add(monthly, 0, wxALIGN_CENTER_VERTICAL | wxTOP, 5);

    mYearly = radio(ID_YEARLY, "Yearly");
    grid->Add(everyLine(ID_YEARLY_EVERY, "years", mYearlyLabels, mYearlyEvery), 0,
              wxALIGN_CENTER_VERTICAL | wxTOP, 5);

    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, wxGetTranslation("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel")));
    buttons->Realize();
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);

    // Each validator ties a control to a member of the dialog, so TransferDataToWindow and
    // TransferDataFromWindow carry the whole state apart from the day boxes.
    mNever->SetValidator(wxGenericValidator(&isNever));
    mDaily->SetValidator(wxGenericValidator(&isDaily));
    mWeekdays->SetValidator(wxGenericValidator(&isWeekdays));
    mWeekly->SetValidator(wxGenericValidator(&isWeekly));
    mMonthly->SetValidator(wxGenericValidator(&isMonthly));
    mYearly->SetValidator(wxGenericValidator(&isYearly));
    mSameDayAndWeek->SetValidator(wxGenericValidator(&sameDayAndWeek));
    mSameDayOfMonth->SetValidator(wxGenericValidator(&sameDayOfMonth));
    // Digits only: signs, points and exponents would silently give 0.
    mDailyEvery->SetValidator(digits_t(&dailyEvery));
    mWeeklyEvery->SetValidator(digits_t(&weeklyEvery));
    mMonthlyEvery->SetValidator(digits_t(&monthlyEvery));
    mYearlyEvery->SetValidator(digits_t(&yearlyEvery));
}

// The order matters: typed texts are read back, `id` becomes the flags, the chosen row is enabled,
// gaps get defaults, and last the held values are pushed to the controls. That push overwrites the
// fields, so an edit not read back first would be lost.
void repeat_t::enableItems(int id) {
    // While the user works in the dialog the fields hold what was typed;
    // keep it across a change of option. Before the dialog is shown the
    // held texts are what `set` gave.
    if (IsShown() && mDailyEvery) {
        // With 12 typed for Daily, switching to Weekly keeps "12" here and writes it back to the
        // disabled field, so a return to Daily still shows 12.
        dailyEvery = mDailyEvery->GetValue();
        weeklyEvery = mWeeklyEvery->GetValue();
        monthlyEvery = mMonthlyEvery->GetValue();
        yearlyEvery = mYearlyEvery->GetValue();
    }
    isNever = id == ID_NEVER;
    isDaily = id == ID_DAILY;
    isWeekdays = id == ID_WEEKDAYS;
    isWeekly = id == ID_WEEKLY;
    isMonthly = id == ID_MONTHLY;
    isYearly = id == ID_YEARLY;

    auto group = [](std::array<wxStaticText*, 2> const& labels, wxWindow* field, bool on) {
        for (auto* l : labels) l->Enable(on);
        field->Enable(on);
    };
    group(mDailyLabels, mDailyEvery, isDaily);
    group(mWeeklyLabels, mWeeklyEvery, isWeekly);
    for (auto* box : dayBoxes) box->Enable(isWeekly);
    group(mMonthlyLabels, mMonthlyEvery, isMonthly);
    mSameDayAndWeek->Enable(isMonthly);
    mSameDayOfMonth->Enable(isMonthly);
    group(mYearlyLabels, mYearlyEvery, isYearly);

    // set fills only the interval of the rule's own kind, so the other texts can still be empty. A
    // weekly rule switched to Daily would show a blank field without the default of 1.
    if (isDaily) {
        if (dailyEvery.empty()) dailyEvery = "1";
        mDaily->SetFocus();
    } else if (isWeekdays) {
        mWeekdays->SetFocus();
    } else if (isWeekly) {
        if (weeklyEvery.empty()) weeklyEvery = "1";
        bool any = false;
        for (auto* box : dayBoxes) any = any || box->GetValue();
        // GetWeekDay counts from Sunday as 0, so it indexes dayBoxes directly. Days already ticked
        // are kept; a weekly rule that arrives through set with no day bits gets its day here too.
        if (!any) dayBoxes[(mDate.IsValid() ? mDate : wxDateTime::Now()).GetWeekDay()]->SetValue(true);
        mWeekly->SetFocus();
    } else if (isMonthly) {
        if (monthlyEvery.empty()) monthlyEvery = "1";
        // Both flags are false until a monthly rule is set or a toggle is clicked, so a first
        // choice of Monthly starts with the day of the month.
        if (!sameDayAndWeek && !sameDayOfMonth) sameDayOfMonth = true;
        mMonthly->SetFocus();
    } else if (isYearly) {
        if (yearlyEvery.empty()) yearlyEvery = "1";
        mYearly->SetFocus();
    }
    // Setting a radio button from code sends no event, so this does not lead back into
    // onMainButtonSelected.
    TransferDataToWindow();
}

// Call this before the dialog is shown: once it is visible, enableItems reads the fields back
// first and would replace the interval just stored. Each case therefore fills its values and only
// then calls enableItems, which displays them.
void repeat_t::set(zuzedozav::repeat_t const& value) {
    namespace f = zuzedozav::repeat::frequency;
    rule = value;
    wxString const n = everyText(value.every);
    switch (value.frequency) {
    case f::yearly:
        yearlyEvery = n;
        enableItems(ID_YEARLY);
        break;
    case f::monthlyDayOfMonth:
    case f::monthlyDayOfWeek:
        monthlyEvery = n;
        sameDayAndWeek = value.frequency == f::monthlyDayOfWeek;
        sameDayOfMonth = !sameDayAndWeek;
        enableItems(ID_MONTHLY);
        break;
    case f::weekly: {
        weeklyEvery = n;
        // Indexed like dayBoxes, from Sunday. For daysOfWeek 0x05, slots 1 and 3 match (0x01 and
        // 0x04), ticking Monday and Wednesday. onOk has the same table for the way back, and the
        // two must agree.
        static unsigned char const bits[7] = {0x40, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20};
        for (int w = 0; w < 7; ++w) dayBoxes[w]->SetValue((value.daysOfWeek & bits[w]) != 0);
        enableItems(ID_WEEKLY);
        break;
    }
    case f::weekdays:
        enableItems(ID_WEEKDAYS);
        break;
    case f::daily:
        dailyEvery = n;
        enableItems(ID_DAILY);
        break;
    // A frequency not listed above also lands here and shows as Never; pressing OK then stores
    // never in its place.
    default:
        enableItems(ID_NEVER);
        break;
    }
}

// Copies field by field from `rule`, not from the controls, so edits appear only after an accepted
// OK.
void repeat_t::get(zuzedozav::repeat_t& value) const {
    value.frequency = rule.frequency;
    value.every = rule.every;
    value.daysOfWeek = rule.daysOfWeek;
}

// Gives null for an id that is not one of the six main choices, and for all ids before Create.
wxRadioButton* repeat_t::mainButton(int id) const {
    switch (id) {
    case ID_NEVER: return mNever;
    case ID_DAILY: return mDaily;
    case ID_WEEKDAYS: return mWeekdays;
    case ID_WEEKLY: return mWeekly;
    case ID_MONTHLY: return mMonthly;
    case ID_YEARLY: return mYearly;
    default: return nullptr;
    }
}

// Takes the ids of the interval fields, not those of the radio buttons beside them; others give
// null.
wxTextCtrl* repeat_t::everyField(int id) const {
    switch (id) {
    case ID_DAILY_EVERY: return mDailyEvery;
    case ID_WEEKLY_EVERY: return mWeeklyEvery;
    case ID_MONTHLY_EVERY: return mMonthlyEvery;
    case ID_YEARLY_EVERY: return mYearlyEvery;
    default: return nullptr;
    }
}

void repeat_t::onOk(wxCommandEvent&) {
    namespace f = zuzedozav::repeat::frequency;
    // Validation comes first so that a refused text is not copied into the members; after the
    // transfer the flags and texts match the screen.
    if (!Validate() || !TransferDataFromWindow()) return;
    if (isWeekly && std::none_of(dayBoxes.begin(), dayBoxes.end(), [](wxCheckBox* box) { return box->GetValue(); })) {
        // Stored, a weekly rule without a day would never repeat.
        gui::prompt().ask(this, wxGetTranslation("Repeat"),
                          wxGetTranslation("Choose at least one day of the week for a weekly repeat."), wxOK,
                          wxICON_EXCLAMATION);
        dayBoxes[0]->SetFocus();
        return;
    }
    // Cleared only once the checks have passed, so a refused OK leaves `rule` as it was. Weekdays
    // and Never set neither value again and keep both zeros.
    rule.daysOfWeek = 0;
    rule.every = 0;
    if (isYearly) {
        rule.frequency = f::yearly;
        rule.every = interval(yearlyEvery);
    } else if (isMonthly) {
        rule.frequency = sameDayAndWeek ? f::monthlyDayOfWeek : f::monthlyDayOfMonth;
        rule.every = interval(monthlyEvery);
    } else if (isWeekly) {
        rule.frequency = f::weekly;
        // The reverse of the table in set: Monday and Friday ticked give 0x01 | 0x10 = 0x11.
        static unsigned char const bits[7] = {0x40, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20};
        for (int w = 0; w < 7; ++w)
            if (dayBoxes[w]->GetValue()) rule.daysOfWeek |= bits[w];
        rule.every = interval(weeklyEvery);
    } else if (isWeekdays) {
        rule.frequency = f::weekdays;
    } else if (isDaily) {
        rule.frequency = f::daily;
        rule.every = interval(dailyEvery);
    } else {
        rule.frequency = f::never;
    }
    // EndModal is valid only for a dialog run by ShowModal; one shown modeless is hidden with the
    // same return code.
    if (IsModal()) {
        EndModal(1);
    } else {
        SetReturnCode(1);
        Hide();
    }
}

void repeat_t::onCancel(wxCommandEvent&) { EndDialog(0); }

void repeat_t::onMainButtonSelected(wxCommandEvent& event) { enableItems(event.GetId()); }

// Goes by which toggle was clicked, not by its new state, so clicking the one already on switches
// it back on and one of the two stays chosen.
void repeat_t::onMonthlyOptionSelected(wxCommandEvent& event) {
    sameDayAndWeek = event.GetId() == ID_SAME_DAY_AND_WEEK;
    sameDayOfMonth = !sameDayAndWeek;
    mSameDayAndWeek->SetValue(sameDayAndWeek);
    mSameDayOfMonth->SetValue(sameDayOfMonth);
}
