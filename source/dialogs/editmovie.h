// The edit panel of a movie: release date, plot and rating as text, and the
// cast, directors, producers, writers and awards lists, each edited in the
// list editor over its pick list.
// GUI thread only.
#pragma once

#include <vector>

#include <wx/bitmap.h>
#include <wx/icon.h>

#include "dialogs/viewpanel.h"

class wxStaticText;
class wxTextCtrl;

class editmovie_t : public editpanel_t {
    wxDECLARE_DYNAMIC_CLASS(editmovie_t);
    wxDECLARE_EVENT_TABLE();

public:
    editmovie_t();
    editmovie_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    ~editmovie_t() override;

    bool Create(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style);
    void Init();
    void CreateControls();
    static bool ShowToolTips() { return true; }
    wxBitmap GetBitmapResource(wxString const& name);
    wxIcon GetIconResource(wxString const& name);

    void fetch(zuzedozav::typedata::basedata_t& data) override;

    void onEditAwards(wxCommandEvent& event);
    void onEditCast(wxCommandEvent& event);
    void onEditDirectors(wxCommandEvent& event);
    void onEditProducers(wxCommandEvent& event);
    void onEditWriters(wxCommandEvent& event);

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data,
               zuzedozav::typedata::extradata_t const* extra) override;

private:
    wxTextCtrl* releaseDateText;
    wxStaticText* castLabel;
    wxStaticText* directorsLabel;
    wxStaticText* producersLabel;
    wxStaticText* writersLabel;
    wxTextCtrl* plotText;
    wxTextCtrl* ratingText;
    wxStaticText* awardsLabel;
    std::vector<velmora::json_t> awards, cast, directors, producers, writers;
};
