// The edit panel of a photo (type code FOTO): only its description can change; the
// url, the MIME type and the rest stay as the item's block has them.
// GUI thread only.
#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>

#include "dialogs/viewpanel.h"

class wxTextCtrl;

class editphoto_t : public editpanel_t {
    wxDECLARE_DYNAMIC_CLASS(editphoto_t);
    wxDECLARE_EVENT_TABLE();

public:
    editphoto_t();
    editphoto_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    ~editphoto_t() override;

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();
    static bool ShowToolTips() { return true; }
    wxBitmap GetBitmapResource(wxString const& name);
    wxIcon GetIconResource(wxString const& name);

    void fetch(zuzedozav::typedata::basedata_t& data) override;

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

private:
    wxTextCtrl* descriptionText;
};
