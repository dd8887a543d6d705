// The edit panel of a task: an optional due date (a date-only picker that
// may be blank) with the Complete box beside it, and the description.
// GUI thread only.
#pragma once

#include "dialogs/pickeddate.h"
#include "dialogs/viewpanel.h"

class wxCheckBox;
class wxStaticText;
class wxTextCtrl;

class edittask_t : public editpanel_t {
    wxDECLARE_DYNAMIC_CLASS(edittask_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_COMPLETE = 10048 };

    edittask_t();
    edittask_t(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style);
    ~edittask_t() override;

    bool Create(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style);
    void CreateControls();
    void fetch(zuzedozav::typedata::basedata_t& data) override;

    gui::datetimepicker_t* duePicker() const { return mDue; }
    wxCheckBox* completeBox() const { return mComplete; }
    wxTextCtrl* descriptionText() const { return mDescription; }

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

private:
    void Init();

    wxStaticText* mDueLabel;
    gui::datetimepicker_t* mDue;
    wxCheckBox* mComplete;
    wxStaticText* mDescriptionLabel;
    wxTextCtrl* mDescription;
    pickeddate_t mDueDate{mDue};
};
