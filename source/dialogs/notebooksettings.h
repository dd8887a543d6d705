// notebooksettings_t: the dialog for a notebook's name, background theme and
// colour scheme (accent). Themes and accents are the service client's sets,
// taken once when the dialog is built; each listed one shows as a swatch
// (a theme's picture tiled from the theme cache, or its colour), and the
// chosen one's name and a larger swatch stand beside the list. A
// description is listed unless its "hidden" reads true, and is the default
// when its "default" reads true (both read as booleans, false when absent).
// The dialog writes nothing: callers read name(), theme() and accent()
// after wxID_OK. ShowModal gives wxID_OK or wxID_CANCEL.
// GUI thread only; uses the program's `svc` when there is one.
#pragma once

#include <map>

#include <wx/bitmap.h>

#include "gui/fitdialog.h"
#include "velmora/json.h"
#include "velmora/u8string.h"

class wxListCtrl;
class wxListEvent;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;
class wxImage;

class notebooksettings_t : public fitdialog_t {
public:
    enum {
        ID_DIALOG = 10000,
        ID_NAME = 10001,
        ID_ACCENTS = 10002,
        ID_THEMES = 10003,
        ID_THEME_SWATCH = 10095,
        ID_ACCENT_SWATCH = 10096,
    };

    static constexpr int cSwatch = 72;

    notebooksettings_t();
    notebooksettings_t(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                       long style);

    bool Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size, long style);

    velmora::u8string name() const;
    void name(const velmora::u8string& value);
    // Theme and accent by key; an empty key chooses the default. A key that
    // is not listed is kept (and returned) but selects no row.
    velmora::u8string theme() const { return chosenTheme; }
    void theme(const velmora::u8string& key);
    velmora::u8string accent() const { return chosenAccent; }
    void accent(const velmora::u8string& key);

    // The controls, for the callers' and tests' inspection.
    wxListCtrl* themeList() const { return themeCtrl; }
    wxListCtrl* accentList() const { return accentCtrl; }
    wxStaticText* themeLabel() const { return themeName; }
    wxStaticText* accentLabel() const { return accentName; }
    wxStaticBitmap* themeSample() const { return themeSwatch; }
    wxStaticBitmap* accentSample() const { return accentSwatch; }
    // The listed keys, in row order.
    std::vector<velmora::u8string> listedThemes() const;
    std::vector<velmora::u8string> listedAccents() const;

    // A 72 x 72 swatch: `picture` tiled from the top-left corner (nothing
    // tiled when it is not valid), or one colour.
    static wxBitmap makeSwatch(const wxImage& picture);
    static wxBitmap makeSwatch(const wxColour& colour);

private:
    using descriptions_t = std::map<velmora::u8string, velmora::json_t>;

    void Init();
    void CreateControls();
    void _fillList(wxListCtrl* list, descriptions_t& listed, std::map<velmora::u8string, wxBitmap>& swatches,
                   bool themes);
    static void _select(wxListCtrl* list, const descriptions_t& listed, const velmora::u8string& key);
    static velmora::u8string _keyFromIndex(const descriptions_t& listed, long row);
    void showThemeName();
    void showAccentName();
    void onThemeSelected(wxListEvent& event);
    void onAccentSelected(wxListEvent& event);

    wxTextCtrl* nameField = nullptr;
    wxStaticText* themeName = nullptr;
    wxListCtrl* themeCtrl = nullptr;
    wxStaticBitmap* themeSwatch = nullptr;
    wxStaticText* accentName = nullptr;
    wxListCtrl* accentCtrl = nullptr;
    wxStaticBitmap* accentSwatch = nullptr;

    descriptions_t themes;
    descriptions_t accents;
    std::map<velmora::u8string, wxBitmap> themeSwatches;
    std::map<velmora::u8string, wxBitmap> accentSwatches;
    velmora::u8string defaultTheme;
    velmora::u8string defaultAccent;
    velmora::u8string chosenTheme;
    velmora::u8string chosenAccent;

    wxDECLARE_DYNAMIC_CLASS(notebooksettings_t);
    wxDECLARE_EVENT_TABLE();
};
