/*
 * Joins a row of formatting buttons to a rich-text control, so that clicks and shortcut keys
 * format the text and the buttons in turn show the style at the caret. Create makes the panel, and
 * createToolbar must follow, since it stores the text control and makes the buttons that the other
 * methods use. Key and mouse handlers queue a dataChanged event instead of reading the style at
 * once, because the control has yet to act on the input. When that event is handled,
 * setStyleButtons reads the text's style, sets the buttons and puts the list numbers right. The
 * text is thus the source of truth, and the buttons are a view of it.
 */
#include "dialogs/editnote_toolbar.h"

#include <wx/intl.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/richtext/richtextstyles.h>
#include <wx/sizer.h>

#include "dialogs/notehtml.h"
#include "gui/menuid.h"
#include "gui/prompt.h"
#include "pictures/typeicons.h"
#include "zuzedozav/type.h"

namespace {

bool _startsNoCase(const wxString& text, const char* prefix) {
    const wxString p = wxString::FromAscii(prefix);
    return text.length() >= p.length() && text.Left(p.length()).IsSameAs(p, false);
}

// Drawn at the button's size: the picture is the button's face.
wxBitmap _picture(unsigned picture) {
    return pictures::typeIcon(picture, toolbar::cSize, zuzedozav::icontype::color);
}

}  // namespace

// Blanks and control characters are refused first, anywhere in the text, then one of three schemes
// must match with something after it. An empty text passes the loop but matches no scheme and is
// refused.
bool isAllowedLink(const wxString& url) {
    for (wxUniChar c : url) {
        // A blank or control character would let a target read as another
        // once a browser strips it.
        if (c.GetValue() <= 0x20 || c.GetValue() == 0x7F) return false;
    }
    for (const char* scheme : {"http://", "https://"}) {
        if (_startsNoCase(url, scheme)) return url.length() > wxString::FromAscii(scheme).length();
    }
    // The 7 is the length of "mailto:", so at least one character has to follow it.
    return _startsNoCase(url, "mailto:") && url.length() > 7;
}

using namespace menuid;

// The update request travels as a menu event and needs its own entry beside the buttons. The three
// alignment ids share one handler and the two list ids another, and these tell the buttons apart
// by the event's id.
wxBEGIN_EVENT_TABLE(editnote_toolbar_t, editpanel_t)
    EVT_MENU(dataChanged, editnote_toolbar_t::onUpdateToolbar)
    EVT_BUTTON(noteBold, editnote_toolbar_t::onBoldClick)
    EVT_BUTTON(noteItalic, editnote_toolbar_t::onItalicClick)
    EVT_BUTTON(noteUnderline, editnote_toolbar_t::onUnderlineClick)
    EVT_BUTTON(noteAlignLeft, editnote_toolbar_t::onAlignClick)
    EVT_BUTTON(noteAlignCenter, editnote_toolbar_t::onAlignClick)
    EVT_BUTTON(noteAlignRight, editnote_toolbar_t::onAlignClick)
    EVT_BUTTON(noteBulletList, editnote_toolbar_t::onListClick)
    EVT_BUTTON(noteNumberedList, editnote_toolbar_t::onListClick)
    EVT_BUTTON(noteLink, editnote_toolbar_t::onLinkClick)
    EVT_BUTTON(noteUnlink, editnote_toolbar_t::onUnlinkClick)
    EVT_BUTTON(noteImage, editnote_toolbar_t::onImageClick)
wxEND_EVENT_TABLE()

editnote_toolbar_t::editnote_toolbar_t() = default;

editnote_toolbar_t::~editnote_toolbar_t() = default;

bool editnote_toolbar_t::Create(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, long style) {
    return wxPanel::Create(parent, id, pos, size, style, "panel");
}

// The finishing steps shared by the three add methods. The template is defined here and not in the
// header, so it can be used from this file alone.
template <class button_t>
void editnote_toolbar_t::_dress(button_t* button, wxSizer* row, unsigned picture) {
    button->SetToolTip(zuzedozav::type::display(picture));
    row->Add(button, 0, 0, 0);
}

toolbar::toggle_t* editnote_toolbar_t::addToggleButton(wxSizer* row, unsigned picture, int id) {
    auto* b = new toolbar::toggle_t(this, id, _picture(picture));
    _dress(b, row, picture);
    return b;
}

// Radio buttons given the same group belong together, so createToolbar makes one group and passes
// it to all three alignment buttons.
toolbar::radio_t* editnote_toolbar_t::addRadioButton(wxSizer* row, unsigned picture, int id,
                                                     toolbar::group_t const& group) {
    auto* b = new toolbar::radio_t(this, id, group, _picture(picture));
    _dress(b, row, picture);
    return b;
}

toolbar::button_t* editnote_toolbar_t::addButton(wxSizer* row, unsigned picture, int id) {
    auto* b = new toolbar::button_t(this, id, _picture(picture));
    _dress(b, row, picture);
    return b;
}

wxWindow* editnote_toolbar_t::firstFocus() const {
    return richText;
}

// Needs a created panel, because the buttons become its children. The order of the calls below is
// the order of the buttons in the row.
void editnote_toolbar_t::createToolbar(wxSizer* row, wxRichTextCtrl* text) {
    using namespace zuzedozav;
    richText = text;
    // On the control itself: its events are its own whatever id they carry.
    richText->Bind(wxEVT_LEFT_UP, &editnote_toolbar_t::onLeftUp, this);
    richText->Bind(wxEVT_RIGHT_UP, &editnote_toolbar_t::onRightUp, this);
    richText->Bind(wxEVT_KEY_DOWN, &editnote_toolbar_t::onKeyDown, this);
    richText->SetFocus();

    boldButton = addToggleButton(row, type::gui_bold, noteBold);
    italicButton = addToggleButton(row, type::gui_italics, noteItalic);
    underlineButton = addToggleButton(row, type::gui_underline, noteUnderline);
    row->AddSpacer(5);
    const toolbar::group_t align = toolbar::newGroup();
    leftButton = addRadioButton(row, type::gui_leftjustify, noteAlignLeft, align);
    centerButton = addRadioButton(row, type::gui_center, noteAlignCenter, align);
    rightButton = addRadioButton(row, type::gui_rightjustify, noteAlignRight, align);
    row->AddSpacer(5);
    numberedButton = addToggleButton(row, type::gui_numberedlist, noteNumberedList);
    bulletButton = addToggleButton(row, type::gui_bulletlist, noteBulletList);
    row->AddSpacer(5);
    linkButton = addButton(row, type::gui_makelink, noteLink);
    unlinkButton = addButton(row, type::gui_removelink, noteUnlink);
    imageButton = addButton(row, type::gui_insertimage, noteImage);

    // The focus a clicked button passes on lands in the text.
    richText->MoveAfterInTabOrder(imageButton);
    // Gives the buttons their first state from the text; until this event is handled they don't
    // reflect it.
    postUpdateEvent();
}

// The event is queued as a copy, so the local one may go out of scope. Queuing also matters for
// timing: a handler can call this before event.Skip(), and the style is still read after the
// control has moved its caret or changed its text.
void editnote_toolbar_t::postUpdateEvent() {
    wxCommandEvent event(wxEVT_MENU, dataChanged);
    event.SetEventObject(this);
    GetEventHandler()->AddPendingEvent(event);
}

// The ids match those given to the add methods in createToolbar. Before that call the result is
// null for these ids too.
toolbar::button_t* editnote_toolbar_t::button(int id) const {
    switch (id) {
    case noteBold: return boldButton;
    case noteItalic: return italicButton;
    case noteUnderline: return underlineButton;
    case noteAlignLeft: return leftButton;
    case noteAlignCenter: return centerButton;
    case noteAlignRight: return rightButton;
    case noteNumberedList: return numberedButton;
    case noteBulletList: return bulletButton;
    case noteLink: return linkButton;
    case noteUnlink: return unlinkButton;
    case noteImage: return imageButton;
    default: return nullptr;
    }
}

bool editnote_toolbar_t::_hasSelection() const { return richText->HasSelection(); }

// The control keeps its caret one position before the insertion point, -1 at the very start of the
// text. The adjustment moves a caret at the start of a paragraph onto that paragraph's first
// position, so -1 becomes 0 and the style comes from the paragraph the caret stands in, not the
// one before.
long editnote_toolbar_t::_caret() const {
    return richText->GetAdjustedCaretPosition(richText->GetCaretPosition());
}

// Ranges here exclude their end, as the control's selection range does. With no selection the
// range covers one position: an adjusted caret of 7 gives 7 to 8.
wxRichTextRange editnote_toolbar_t::getRange() {
    if (_hasSelection()) return richText->GetSelectionRange();
    const long p = _caret();
    return wxRichTextRange(p, p + 1);
}

long editnote_toolbar_t::getCurrentLine() {
    long x = 0, y = 0;
    return richText->PositionToXY(richText->GetCaretPosition(), &x, &y) ? y : 0;
}

// The control takes the column first, hence the swapped arguments. A negative result means there
// is no such place, which getListStyle(long) relies on.
long editnote_toolbar_t::lineToPosition(long line, long column) { return richText->XYToPosition(column, line); }

// --- bold, italic, underline

namespace {

using richmember_t = bool (wxRichTextCtrl::*)();

// On: the toolkit's own call for the selection, or for what is typed next.
// Off on a selection: only the one attribute, so the selection keeps its
// other attributes.
void setCharacterStyle(wxRichTextCtrl* ctrl, bool selection, bool on, richmember_t applyToSelection,
                       wxRichTextAttr const& off, richmember_t begin, richmember_t end) {
    // With a selection the existing characters change; without one, the begin and end calls change
    // the style that new text will take.
    if (selection) {
        if (on)
            (ctrl->*applyToSelection)();
        else
            ctrl->SetStyle(ctrl->GetSelectionRange(), off);
    } else {
        (ctrl->*(on ? begin : end))();
    }
}

}  // namespace

// `off` carries the weight and nothing else, so a bold italic selection that loses its bold stays
// italic. setItalic and setUnderline work the same way with their own attribute.
void editnote_toolbar_t::setBold(bool on) {
    wxRichTextAttr off;
    off.SetFontWeight(wxFONTWEIGHT_NORMAL);
    setCharacterStyle(richText, _hasSelection(), on, &wxRichTextCtrl::ApplyBoldToSelection, off,
                      &wxRichTextCtrl::BeginBold, &wxRichTextCtrl::EndBold);
}

void editnote_toolbar_t::setItalic(bool on) {
    wxRichTextAttr off;
    off.SetFontStyle(wxFONTSTYLE_NORMAL);
    setCharacterStyle(richText, _hasSelection(), on, &wxRichTextCtrl::ApplyItalicToSelection, off,
                      &wxRichTextCtrl::BeginItalic, &wxRichTextCtrl::EndItalic);
}

void editnote_toolbar_t::setUnderline(bool on) {
    wxRichTextAttr off;
    off.SetFontUnderlined(false);
    setCharacterStyle(richText, _hasSelection(), on, &wxRichTextCtrl::ApplyUnderlineToSelection, off,
                      &wxRichTextCtrl::BeginUnderline, &wxRichTextCtrl::EndUnderline);
}

// For clicks: these three take the button's value as the state wanted and apply it to the text.
void editnote_toolbar_t::setBold() { setBold(boldButton->GetValue()); }
void editnote_toolbar_t::setItalic() { setItalic(italicButton->GetValue()); }
void editnote_toolbar_t::setUnderline() { setUnderline(underlineButton->GetValue()); }

// For the keyboard, where no click has changed the button: the value is flipped here first, then
// applied. The shortcut queues no update, so the button has to be set in this place.
void editnote_toolbar_t::toggleBold() {
    const bool v = boldButton->GetValue();
    boldButton->SetValue(!v);
    setBold(!v);
}

void editnote_toolbar_t::toggleItalic() {
    const bool v = italicButton->GetValue();
    italicButton->SetValue(!v);
    setItalic(!v);
}

void editnote_toolbar_t::toggleUnderline() {
    const bool v = underlineButton->GetValue();
    underlineButton->SetValue(!v);
    setUnderline(!v);
}

// --- alignment

void editnote_toolbar_t::setAlign(const wxTextAttrAlignment& alignment) {
    // The three buttons are set by hand because the alignment shortcuts return without queuing an
    // update.
    richText->ApplyAlignmentToSelection(alignment);
    leftButton->SetValue(alignment == wxTEXT_ALIGNMENT_LEFT);
    centerButton->SetValue(alignment == wxTEXT_ALIGNMENT_CENTRE);
    rightButton->SetValue(alignment == wxTEXT_ALIGNMENT_RIGHT);
}

void editnote_toolbar_t::setAlignLeft() { setAlign(wxTEXT_ALIGNMENT_LEFT); }
void editnote_toolbar_t::setAlignCenter() { setAlign(wxTEXT_ALIGNMENT_CENTRE); }
void editnote_toolbar_t::setAlignRight() { setAlign(wxTEXT_ALIGNMENT_RIGHT); }

// --- lists

void editnote_toolbar_t::setList(const wxRichTextRange& range, wxRichTextListStyleDefinition* definition) {
    // Any earlier list style is cleared before the new one is set, so switching from bullets to
    // numbers starts from plain paragraphs. The batch makes both steps a single undo; a null
    // definition stops after the clearing.
    richText->BeginBatchUndo(wxGetTranslation("List"));
    richText->SetListStyle(range, getNoListStyle(), wxRICHTEXT_SETSTYLE_WITH_UNDO, 1, -1);
    if (definition) richText->SetListStyle(range, definition, wxRICHTEXT_SETSTYLE_WITH_UNDO, 1, -1);
    richText->EndBatchUndo();
}

void editnote_toolbar_t::setNoList(const wxRichTextRange& range) { setList(range, nullptr); }

void editnote_toolbar_t::toggleList(int id, bool fromKeyboard) {
    // Any id other than noteBulletList is taken as the numbered list.
    toolbar::toggle_t* self = id == noteBulletList ? bulletButton : numberedButton;
    toolbar::toggle_t* other = self == bulletButton ? numberedButton : bulletButton;
    bool on = self->GetValue();
    // A click has already put the new state into the button, while a shortcut has not, so its
    // value is inverted. For example, the bullet shortcut on a plain line reads false and turns
    // the list on; the button itself follows with the queued update.
    if (fromKeyboard) on = !on;
    // A paragraph holds one kind of list at a time, so both buttons must not stay down.
    if (on) other->SetValue(false);
    wxRichTextListStyleDefinition* definition =
        on ? (self == numberedButton ? getNumberListStyle() : getBulletListStyle()) : getNoListStyle();
    setList(getRange(), definition);
    postUpdateEvent();
}

// The kinds used throughout are -1 for no list, 0 for bullets and 1 for numbers. A paragraph
// without a left indent counts as no list even if it has a bullet style.
int editnote_toolbar_t::getListStyle(const wxRichTextAttr& attr) {
    if (attr.GetLeftIndent() == 0 || attr.GetBulletStyle() == 0) return -1;
    return attr.GetBulletStyle() == wxTEXT_ATTR_BULLET_STYLE_STANDARD ? 0 : 1;
}

// A line past the end of the text gives -1, just like a plain line, so renumberList can ask about
// the line after the last one.
int editnote_toolbar_t::getListStyle(long line) {
    const long p = lineToPosition(line, 0);
    if (p < 0) return -1;
    wxRichTextAttr attr;
    if (!richText->GetStyleForRange(wxRichTextRange(p, p + 1), attr)) return -1;
    return getListStyle(attr);
}

int editnote_toolbar_t::getListStyle() {
    wxRichTextAttr attr;
    if (!richText->GetStyleForRange(getRange(), attr)) return -1;
    return getListStyle(attr);
}

// The walks below go paragraph by paragraph through the buffer's list, so
// an update in a long list costs one pass, not one search per line.
namespace {

// An object that is not a paragraph counts as no list and so ends a run of list lines.
int _kind(wxRichTextObject* object) {
    auto* paragraph = wxDynamicCast(object, wxRichTextParagraph);
    return paragraph ? editnote_toolbar_t::getListStyle(paragraph->GetAttributes()) : -1;
}

// The line is an index into the buffer's top-level children. Outside their range the iterator is
// empty, which the callers test before using it.
wxRichTextObjectList::compatibility_iterator _paragraphNode(wxRichTextCtrl* ctrl, long line) {
    wxRichTextObjectList& children = ctrl->GetBuffer().GetChildren();
    if (line < 0 || line >= static_cast<long>(children.GetCount())) return wxRichTextObjectList::compatibility_iterator();
    return children.Item(static_cast<size_t>(line));
}

}  // namespace

std::optional<std::pair<int, int>> editnote_toolbar_t::getListLines(long line) {
    const auto at = _paragraphNode(richText, line);
    if (!at) return std::nullopt;
    const int k = _kind(at->GetData());
    if (k == -1) return std::nullopt;
    long first = line;
    for (auto node = at->GetPrevious(); node && _kind(node->GetData()) == k; node = node->GetPrevious()) --first;
    long end = line + 1;
    for (auto node = at->GetNext(); node && _kind(node->GetData()) == k; node = node->GetNext()) ++end;
    return std::make_pair(static_cast<int>(first), static_cast<int>(end));
}

// Counts from 1 and touches only paragraphs whose number is wrong: 1, 2, 4 becomes 1, 2, 3 with
// one change. Since this runs on every update, a list already in order must cost no layout or
// repaint. `lines` excludes its end, as getListLines returns it.
void editnote_toolbar_t::renumberList(const std::pair<int, int>& lines) {
    bool changed = false;
    long firstChanged = 0;
    int n = 1;
    auto node = _paragraphNode(richText, lines.first);
    for (long line = lines.first; line < lines.second && node; ++line, ++n, node = node->GetNext()) {
        auto* paragraph = wxDynamicCast(node->GetData(), wxRichTextParagraph);
        if (!paragraph || paragraph->GetAttributes().GetBulletNumber() == n) continue;
        // Set on the paragraph itself: the control's renumbering call
        // without an undo step drops the list from a paragraph instead.
        paragraph->GetAttributes().SetBulletNumber(n);
        // The walk goes downwards, so the first change is also the topmost, and the text above it
        // keeps its layout.
        if (!changed) firstChanged = paragraph->GetRange().GetStart();
        changed = true;
    }
    if (changed) {
        // A number of other width moves the text: lay out from there.
        richText->GetBuffer().Invalidate(wxRichTextRange(firstChanged, richText->GetLastPosition()));
        richText->Refresh();
    }
}

// Repairs the numbers around the caret after an edit. If the caret's line is numbered, its own run
// is done, then a run that starts after a one-line gap.
void editnote_toolbar_t::renumberList() {
    const long cur = getCurrentLine();
    const auto lines = getListLines(cur);
    if (lines && getListStyle(cur) == 1) {
        renumberList(*lines);
        if (getListStyle(lines->second + 1) == 1) {
            if (const auto below = getListLines(lines->second + 1)) renumberList(*below);
        }
        return;
    }
    // The caret's line is not numbered, so it may have split a list. If the third of five items
    // becomes plain, the part above keeps 1 and 2, and the part below changes from 4 and 5 to 1
    // and 2.
    if (cur > 0 && getListStyle(cur - 1) == 1) {
        if (const auto above = getListLines(cur - 1)) renumberList(*above);
    }
    if (getListStyle(cur + 1) == 1) {
        if (const auto below = getListLines(cur + 1)) renumberList(*below);
    }
}

// --- links

std::optional<wxRichTextRange> editnote_toolbar_t::urlRange() {
    // Widens from the caret to the neighbouring characters with the same target. With a link on
    // positions 4 to 7 and the caret at 6, the result is 4 to 8, end excluded. Two touching links
    // with one target count as a single link.
    const long p = _caret();
    wxRichTextAttr attr;
    if (!richText->GetStyle(p, attr) || attr.GetURL().empty()) return std::nullopt;
    const wxString u = attr.GetURL();
    // A failed lookup gives an empty text, which can't equal `u`, as that was checked not to be
    // empty; so the loops stop there.
    auto urlAt = [this](long q) {
        wxRichTextAttr a;
        return richText->GetStyle(q, a) ? a.GetURL() : wxString();
    };
    long start = p;
    while (start > 0 && urlAt(start - 1) == u) --start;
    const long last = richText->GetLastPosition();
    long end = p + 1;
    while (end < last && urlAt(end) == u) ++end;
    // With the caret at the last position, p + 1 would lie beyond the text.
    if (end > last) end = last;
    return wxRichTextRange(start, end);
}

void editnote_toolbar_t::addOrEditLink() {
    // A selection wins over a link at the caret; with neither, the range is empty and a new link
    // is inserted. The text stays untouched until both prompts are answered and the address is
    // accepted, so cancelling at any point changes nothing.
    wxRichTextRange range;
    if (_hasSelection()) {
        range = richText->GetSelectionRange();
    } else if (const auto link = urlRange()) {
        range = *link;
    } else {
        const long p = _caret();
        range = wxRichTextRange(p, p);
    }
    const bool empty = range.GetStart() >= range.GetEnd();
    const wxString label = empty ? wxString() : richText->GetRange(range.GetStart(), range.GetEnd());
    wxString proposedUrl;
    if (!empty) {
        wxRichTextAttr attr;
        if (richText->GetStyleForRange(range, attr) && attr.HasURL()) proposedUrl = attr.GetURL();
    }
    gui::prompt_t& ask = gui::prompt();
    const auto newLabel = ask.enterText(
        richText, wxGetTranslation("Edit Link Label"),
        wxGetTranslation("Enter the text for this link. The URL will be entered in the second step."), label);
    // An empty label is treated like a cancelled prompt, since a link without text could not be
    // seen or clicked.
    if (!newLabel || newLabel->empty()) return;
    const auto url = ask.enterText(richText, wxGetTranslation("Edit Link URL"),
                                   wxGetTranslation("Enter the URL for this link."), proposedUrl);
    if (!url || url->empty()) return;
    if (!isAllowedLink(*url)) {
        ask.ask(richText, wxGetTranslation("Error"),
                wxGetTranslation("A link must be a web address beginning with \"http://\" or \"https://\", or an "
                                 "e-mail address beginning with \"mailto:\"."),
                wxOK, wxICON_ERROR);
        return;
    }
    // An empty range writes at the insertion point, which for a caret at
    // the end of a paragraph lies past the adjusted position.
    if (!empty) {
        // The old text goes, along with any link on it, and the insertion point returns to where
        // it began so that the new label takes its place.
        richText->Delete(range);
        richText->SetInsertionPoint(range.GetStart());
    }
    // The address applies to text written between the begin and end calls, so the label has to be
    // written here and what is typed later stays outside the link.
    richText->BeginURL(*url, wxT("links"));
    richText->WriteText(*newLabel);
    richText->EndURL();
}

void editnote_toolbar_t::removeLink() {
    // With a selection only the selected part loses its link; without one the whole link at the
    // caret does. With neither there is nothing to do.
    wxRichTextRange range;
    if (_hasSelection()) {
        range = richText->GetSelectionRange();
    } else if (const auto link = urlRange()) {
        range = *link;
    } else {
        return;
    }
    wxRichTextAttr attr;
    // The flags say which attributes to take away, so no values are set. The text itself stays,
    // but underline or colour set by hand within the range goes too.
    attr.SetFlags(wxTEXT_ATTR_URL | wxTEXT_ATTR_CHARACTER_STYLE_NAME | wxTEXT_ATTR_FONT_UNDERLINE |
                  wxTEXT_ATTR_TEXT_COLOUR);
    richText->SetStyleEx(range, attr, wxRICHTEXT_SETSTYLE_REMOVE);
    richText->Refresh();
}

// --- following the caret

void editnote_toolbar_t::setStyleButtons() {
    // If the style can't be read, `attr` stays empty: the style and list buttons come up, and left
    // alignment is shown. The Has checks also keep an attribute that is not set from being read as
    // a value.
    wxRichTextAttr attr;
    if (_hasSelection()) {
        richText->GetStyleForRange(richText->GetSelectionRange(), attr);
    } else {
        richText->GetStyle(_caret(), attr);
    }
    boldButton->SetValue(attr.HasFontWeight() && attr.GetFontWeight() == wxFONTWEIGHT_BOLD);
    italicButton->SetValue(attr.HasFontItalic() && attr.GetFontStyle() == wxFONTSTYLE_ITALIC);
    underlineButton->SetValue(attr.HasFontUnderlined() && attr.GetFontUnderlined());
    const wxTextAttrAlignment alignment = attr.HasAlignment() ? attr.GetAlignment() : wxTEXT_ALIGNMENT_DEFAULT;
    const bool centre = alignment == wxTEXT_ALIGNMENT_CENTRE;
    const bool right = alignment == wxTEXT_ALIGNMENT_RIGHT;
    // Left stands for every alignment other than centre and right, the default included, so one of
    // the three is always down.
    leftButton->SetValue(!centre && !right);
    centerButton->SetValue(centre);
    rightButton->SetValue(right);
    unlinkButton->Enable(attr.HasURL());
    unlinkButton->Refresh();
    const int k = getListStyle(attr);
    numberedButton->SetValue(k == 1);
    bulletButton->SetValue(k == 0);
    imageButton->Enable(false);
    imageButton->Refresh();
    // Every queued update ends here, which is how numbering is mended after typing, deleting or
    // toggling a list.
    renumberList();
}

void editnote_toolbar_t::onUpdateToolbar(wxCommandEvent&) {
    // An update may arrive before createToolbar has run, when there are no buttons to set.
    if (richText) setStyleButtons();
}

// --- button handlers

void editnote_toolbar_t::onBoldClick(wxCommandEvent&) {
    // The text is formatted first, then takes back the focus from the clicked button so that
    // typing can go on. The other click handlers end the same way.
    setBold();
    richText->SetFocus();
}

void editnote_toolbar_t::onItalicClick(wxCommandEvent&) {
    setItalic();
    richText->SetFocus();
}

void editnote_toolbar_t::onUnderlineClick(wxCommandEvent&) {
    setUnderline();
    richText->SetFocus();
}

void editnote_toolbar_t::onAlignClick(wxCommandEvent& event) {
    if (event.GetId() == noteAlignLeft) {
        setAlignLeft();
    } else if (event.GetId() == noteAlignRight) {
        setAlignRight();
    } else {
        setAlignCenter();
    }
    richText->SetFocus();
}

void editnote_toolbar_t::onListClick(wxCommandEvent& event) {
    toggleList(event.GetId(), false);
    richText->SetFocus();
}

void editnote_toolbar_t::onLinkClick(wxCommandEvent&) {
    addOrEditLink();
    richText->SetFocus();
}

void editnote_toolbar_t::onUnlinkClick(wxCommandEvent&) {
    removeLink();
    richText->SetFocus();
}

void editnote_toolbar_t::onImageClick(wxCommandEvent&) { richText->SetFocus(); }

void editnote_toolbar_t::onLeftUp(wxMouseEvent& event) {
    // Queued before Skip() lets the control handle the release; the update still runs later and
    // sees the final caret and selection.
    postUpdateEvent();
    event.Skip();
}

void editnote_toolbar_t::onRightUp(wxMouseEvent& event) {
    postUpdateEvent();
    event.Skip();
}

void editnote_toolbar_t::onKeyDown(wxKeyEvent& event) {
    // Returning without Skip() consumes the key, and the control never sees it. Keys that are
    // passed on queue an update first.
    const int modifiers = event.GetModifiers();
    const int key = event.GetKeyCode();
    if (key == WXK_RETURN) {
        // A plain Return on an empty list item ends the list instead of adding another item. After
        // an item 2, the first Return makes an empty item 3, and the second turns that line into a
        // plain paragraph.
        if (modifiers == wxMOD_NONE && !_hasSelection()) {
            long x = 0, y = 0;
            if (richText->PositionToXY(_caret(), &x, &y) && x == 0 && richText->GetLineLength(y) == 0 &&
                getListStyle(y) != -1) {
                setNoList(getRange());
                postUpdateEvent();
                return;
            }
        }
        postUpdateEvent();
        event.Skip();
        return;
    }
    // A modifier pressed alone changes neither text nor caret, so no update is queued.
    if (key == WXK_SHIFT || key == WXK_ALT || key == WXK_CONTROL) {
        event.Skip();
        return;
    }
    // Backward starts from the text and leads to the buttons before it in the tab order. Forward
    // starts from the text's parent, and so leaves the panel instead of going round to its
    // buttons.
    if (key == WXK_TAB && (modifiers == wxMOD_NONE || modifiers == wxMOD_SHIFT)) {
        // A note is no place for tab characters: Tab and Shift+Tab move on.
        if (modifiers == wxMOD_SHIFT)
            richText->Navigate(wxNavigationKeyEvent::IsBackward);
        else
            richText->GetParent()->Navigate(wxNavigationKeyEvent::IsForward);
        return;
    }
    // The match is exact, so with Shift or Alt added these keys go on to the control. The handled
    // ones are consumed: C centres the paragraph here and does not reach the control's own
    // shortcut.
    if (modifiers == wxMOD_CONTROL) {
        switch (key) {
        case 'B': toggleBold(); return;
        case 'I': toggleItalic(); return;
        case 'U': toggleUnderline(); return;
        case 'L': setAlignLeft(); return;
        case 'C': setAlignCenter(); return;
        case 'R': setAlignRight(); return;
        case '3': toggleList(noteNumberedList, true); return;
        case '8': toggleList(noteBulletList, true); return;
        case '[': addOrEditLink(); return;
        case ']': removeLink(); return;
        default: break;
        }
    }
    postUpdateEvent();
    event.Skip();
}
