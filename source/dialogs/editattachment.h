// The edit panel of a file, photo, link or video hung on another item. The
// service takes no uploads from here, so the attachment's kind and state
// decide which fields can change; a hint says why, and a file not yet
// uploaded (no "metadata") can only be cancelled: the editor's OK is off.
// GUI thread only.
#pragma once

#include "dialogs/viewpanel.h"

class editframe_t;
class wxStaticText;
class wxTextCtrl;

class editattachment_t : public editpanel_t {
    wxDECLARE_DYNAMIC_CLASS(editattachment_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_PANEL = 10064, ID_TITLE = 10065, ID_URL = 10066, ID_DESCRIPTION = 10067 };

    editattachment_t();
    // `frame` is the parent and outlives the panel.
    editattachment_t(editframe_t* frame, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    ~editattachment_t() override;

    bool Create(editframe_t* frame, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();

    void fetch(zuzedozav::typedata::basedata_t& data) override;

    wxTextCtrl* urlBox() const { return urlText; }
    wxTextCtrl* titleBox() const { return titleText; }
    wxTextCtrl* descriptionBox() const { return descriptionText; }
    wxStaticText* hostedHint() const { return hostedHintText; }
    wxStaticText* uploadHint() const { return uploadHintText; }
    wxStaticText* photoHint() const { return photoHintText; }

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

private:
    wxStaticText* _hint(wxSizer* sizer, char const* text);

    wxTextCtrl* urlText;
    wxStaticText* titleLabel;
    wxTextCtrl* titleText;
    wxStaticText* descriptionLabel;
    wxTextCtrl* descriptionText;
    wxStaticText* hostedHintText;
    wxStaticText* uploadHintText;
    wxStaticText* photoHintText;
    editframe_t* frame;
};
