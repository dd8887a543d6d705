// optionsdialog_t: the options dialog. For now a plain form without
// controls: fill and fetch carry nothing; ShowModal returns what ends the
// modal run (1 for OK, 0 for Cancel).
// GUI thread only.
#pragma once

#include <wx/dialog.h>

class config_t;

class optionsdialog_t : public wxDialog {
public:
    optionsdialog_t(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                    long style);

    void fill(const config_t& settings);
    void fetch(config_t& settings);
};
