// The edit panel of a video: its description over several lines and its
// URL, both stored as typed (no check that the URL is one).
// GUI thread only.
#pragma once

#include "dialogs/viewpanel.h"

class wxTextCtrl;

class editvideo_t : public editpanel_t {
    wxDECLARE_DYNAMIC_CLASS(editvideo_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_PANEL = 10206, ID_DESCRIPTION = 10211, ID_URL = 10212 };

    editvideo_t();
    editvideo_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    ~editvideo_t() override;

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();

    void fetch(zuzedozav::typedata::basedata_t& data) override;

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

private:
    wxTextCtrl* descriptionText;
    wxTextCtrl* urlText;
};
