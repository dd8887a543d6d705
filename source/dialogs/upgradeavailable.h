// upgradeavailable_t: the update-available dialog, shown modally. For now a
// plain form without controls.
// GUI thread only.
#pragma once

#include <wx/dialog.h>

class upgradeavailable_t : public wxDialog {
public:
    upgradeavailable_t(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                       long style);
};
