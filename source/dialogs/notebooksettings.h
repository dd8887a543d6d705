// notebooksettings_t: the dialog for a notebook's name, theme and accent.
// For now a plain form: it keeps the values it is given or that a caller
// sets and shows no controls; ShowModal returns what ends the modal run
// (wxID_OK when confirmed).
// GUI thread only.
#pragma once

#include <wx/dialog.h>

#include "velmora/u8string.h"

class notebooksettings_t : public wxDialog {
public:
    notebooksettings_t(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                       long style);

    velmora::u8string name() const { return mName; }
    void name(const velmora::u8string& value) { mName = value; }
    // Theme and accent by key.
    velmora::u8string theme() const { return mTheme; }
    void theme(const velmora::u8string& value) { mTheme = value; }
    velmora::u8string accent() const { return mAccent; }
    void accent(const velmora::u8string& value) { mAccent = value; }

private:
    velmora::u8string mName;
    velmora::u8string mTheme;
    velmora::u8string mAccent;
};
