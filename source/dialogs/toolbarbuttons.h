// The small buttons of the note formatting toolbar: a push button, an on/off
// button and a radio button whose members share a group. Each is a
// borderless panel around one bitmap button, whose picture is its whole
// face (cSize square for the toolbar's pictures); the panel's strips above
// and below the bitmap show red while the button is active. None of them takes
// the keyboard focus, so typing stays in the text. A click reaches the
// parent as a queued button-click event with the button's id, after a
// toggle or radio button has already changed its own state.
// GUI thread only.
#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>
#include <wx/bmpbuttn.h>
#include <wx/panel.h>

namespace toolbar {

// The side of a button and of its picture.
inline constexpr int cSize = 24;

class button_t : public wxPanel {
public:
    // The inner bitmap button, which carries `id`; the panel's own id is
    // the toolkit's.
    class buttonhelper_t : public wxBitmapButton {
    public:
        buttonhelper_t(wxWindow* parent, int id, wxBitmap bitmap);
        bool AcceptsFocus() const override { return false; }
        bool AcceptsFocusFromKeyboard() const override { return false; }
    };

    button_t(wxWindow* parent, int id, wxBitmap bitmap);

    // Disabling clears the highlight first; only the inner button is
    // enabled or disabled, and enabling restores no highlight.
    bool Enable(bool enable = true) override;
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    bool isHighlighted() const { return highlighted; }
    wxBitmapButton* inner() const { return bitmapButton; }
    // Sets the active look; no repaint when it already has it.
    void _highlight(bool on);

protected:
    void onClick(wxCommandEvent& event);

    bool highlighted = false;
    buttonhelper_t* bitmapButton = nullptr;  // owned by the window tree

private:
    wxDECLARE_EVENT_TABLE();
};

class toggle_t : public button_t {
public:
    toggle_t(wxWindow* parent, int id, wxBitmap bitmap);
    virtual void SetValue(bool value);
    bool GetValue() const { return highlighted; }

private:
    void onClick(wxCommandEvent& event);
    wxDECLARE_EVENT_TABLE();
};

class radio_t;
using group_t = boost::shared_ptr<std::vector<radio_t*>>;

// A new, empty radio group; each member joins it at construction and never
// leaves it (the members go together with their parent window).
group_t newGroup();

class radio_t : public button_t {
public:
    radio_t(wxWindow* parent, int id, group_t group, wxBitmap bitmap);
    // true: every member off (this one included), then this one on;
    // false: this one off, the others untouched.
    virtual void SetValue(bool value);

private:
    void onClick(wxCommandEvent& event);
    group_t group;
    wxDECLARE_EVENT_TABLE();
};

}  // namespace toolbar
