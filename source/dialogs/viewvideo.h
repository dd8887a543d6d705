// The video's view panel: its description and URL as text, and a View
// button that opens the URL in the browser (through the prompt seam) after
// a warning the user can switch off. Only http and https URLs are opened;
// the URL is the record's, kept at the fill.
// GUI thread only.
#pragma once

#include <string>

#include "dialogs/viewpanel.h"

class wxButton;
class wxCommandEvent;
class wxStaticText;

namespace gui {
class wraptext_t;
}

class viewvideo_t : public viewpanel_t {
    wxDECLARE_DYNAMIC_CLASS(viewvideo_t);
    wxDECLARE_EVENT_TABLE();

public:
    enum { ID_PANEL = 10205, ID_VIEW = 10207 };

    viewvideo_t();
    viewvideo_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();

    void onLaunchAssociatedProgramClick(wxCommandEvent& event);

    gui::wraptext_t* descriptionText;
    gui::wraptext_t* urlText;
    wxButton* viewButton;

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

private:
    std::string mUrl;
};
