// aboutdialog_t: the About box, shown modally. For now a plain form without
// controls.
// GUI thread only.
#pragma once

#include <wx/dialog.h>

class aboutdialog_t : public wxDialog {
public:
    aboutdialog_t(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                  long style);
};
