// The TV show's view panel: one label/value row per field that has a
// value, list fields joined with "; ".
// GUI thread only.
#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>

#include "dialogs/viewpanel.h"

class viewtvshow_t : public viewpanel_t {
    wxDECLARE_DYNAMIC_CLASS(viewtvshow_t);
    wxDECLARE_EVENT_TABLE();

public:
    viewtvshow_t();
    viewtvshow_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();

    static bool ShowToolTips() { return true; }
    wxBitmap GetBitmapResource(wxString const& name);
    wxIcon GetIconResource(wxString const& name);

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

};
