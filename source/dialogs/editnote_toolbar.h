// editnote_toolbar_t: the base of the note and bookmark edit panels, a row
// of formatting buttons bound to the panel's rich-text body. The buttons
// follow the style at the caret: every key (but a modifier alone) and every
// mouse release in the body queues message 2 to this panel, whose handler
// sets the buttons and renumbers the numbered lists at or next to the
// caret's line. The keys: Return on an empty list line ends the list, Tab
// leaves the text, and with the command key alone B, I, U, L, C, R, 3, 8, [
// and ] format.
// Links are asked for through the prompt seam and only http, https and
// mailto targets are taken (isAllowedLink).
// GUI thread only.
#pragma once

#include <optional>
#include <utility>

#include <wx/richtext/richtextbuffer.h>

#include "dialogs/toolbarbuttons.h"
#include "dialogs/viewpanel.h"

class wxRichTextCtrl;
class wxRichTextListStyleDefinition;
class wxSizer;

// Whether `url` may be a note's link target: an http or https address with
// a host part, or a mailto address (scheme case-insensitive, no blanks or
// control characters).
bool isAllowedLink(const wxString& url);

class editnote_toolbar_t : public editpanel_t {
public:
    editnote_toolbar_t();
    ~editnote_toolbar_t() override;

    bool Create(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style);
    // Binds the toolbar to `richText` (the derived panel's child, made with
    // wxWANTS_CHARS) and puts the buttons into `row`.
    void createToolbar(wxSizer* row, wxRichTextCtrl* richText);
    // Queues message 2 to this panel: the buttons follow the caret once
    // pending events are handled.
    void postUpdateEvent();

    wxRichTextCtrl* body() const { return richText; }
    // The body: a named note is opened to be written in.
    wxWindow* firstFocus() const override;
    // The buttons by id (50 to 60); null for another id.
    toolbar::button_t* button(int id) const;

    void setBold(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);
    void setBold();
    void setItalic();
    void setUnderline();
    void toggleBold();
    void toggleItalic();
    void toggleUnderline();
    void setAlign(const wxTextAttrAlignment& alignment);
    void setAlignLeft();
    void setAlignCenter();
    void setAlignRight();
    void setList(const wxRichTextRange& range, wxRichTextListStyleDefinition* definition);
    void setNoList(const wxRichTextRange& range);
    void toggleList(int id, bool fromKeyboard);

    static int getListStyle(const wxRichTextAttr& attr);
    int getListStyle(long line);
    int getListStyle();
    std::optional<std::pair<int, int>> getListLines(long line);
    void renumberList(const std::pair<int, int>& lines);
    void renumberList();

    std::optional<wxRichTextRange> urlRange();
    void addOrEditLink();
    void removeLink();
    void setStyleButtons();

    wxRichTextRange getRange();
    long getCurrentLine();
    long lineToPosition(long line, long column);

private:
    toolbar::toggle_t* addToggleButton(wxSizer* row, unsigned picture, int id);
    toolbar::radio_t* addRadioButton(wxSizer* row, unsigned picture, int id, toolbar::group_t const& group);
    toolbar::button_t* addButton(wxSizer* row, unsigned picture, int id);
    template <class button_t>
    void _dress(button_t* button, wxSizer* row, unsigned picture);
    bool _hasSelection() const;
    long _caret() const;

    void onUpdateToolbar(wxCommandEvent& event);
    void onBoldClick(wxCommandEvent& event);
    void onItalicClick(wxCommandEvent& event);
    void onUnderlineClick(wxCommandEvent& event);
    void onAlignClick(wxCommandEvent& event);
    void onListClick(wxCommandEvent& event);
    void onLinkClick(wxCommandEvent& event);
    void onUnlinkClick(wxCommandEvent& event);
    void onImageClick(wxCommandEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onRightUp(wxMouseEvent& event);
    void onKeyDown(wxKeyEvent& event);

    wxRichTextCtrl* richText = nullptr;
    toolbar::toggle_t* boldButton = nullptr;
    toolbar::toggle_t* italicButton = nullptr;
    toolbar::toggle_t* underlineButton = nullptr;
    toolbar::radio_t* leftButton = nullptr;
    toolbar::radio_t* centerButton = nullptr;
    toolbar::radio_t* rightButton = nullptr;
    toolbar::toggle_t* numberedButton = nullptr;
    toolbar::toggle_t* bulletButton = nullptr;
    toolbar::button_t* linkButton = nullptr;
    toolbar::button_t* unlinkButton = nullptr;
    toolbar::button_t* imageButton = nullptr;

    wxDECLARE_EVENT_TABLE();
};
