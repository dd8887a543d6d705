// gui::contentlistwindow::item_t: one row of a content list, a plain value.
// Three kinds: a label row (the invalid identifier, its text in the summary's
// title), an item row (an item's identifier and stored summary) and the
// "more..." row (the ellipses identifier) that stands for what a quick search
// hides. Copies share the row's child controls, the icon and the control
// ribbon, through their shared pointers; the controls go with the last copy
// that holds them (see shareControl). The list gives a row controls as the
// row comes within a screen of its view (made, or taken over from a row that
// went further) and takes them back once it is further away itself, so only
// the rows near the view hold child windows.
// GUI thread only.
#pragma once

#include <boost/shared_ptr.hpp>
#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include "zuzedozav/quickinfo.h"
#include "zuzedozav/type.h"
#include "zuzedozav/uuid.h"

namespace gui {

class activeicon_t;
class contentlistwindow_t;
class controlribbon_t;

namespace contentlistwindow {

// The height of a row's control ribbon, the side of its square cells: its
// pictures are drawn at that size, its count badges at three quarters of it,
// large enough for their digits to be read.
inline constexpr int cRibbonHeight = 24;

class item_t {
public:
    // Invalid identifier, default summary, no controls; height 0, index -1.
    item_t();
    // A label row of `height` showing `text`.
    item_t(const velmora::u8string& text, int height);
    // An item row: the summary read from the program's database (a default
    // summary when there is none, no database or the read fails); the larger
    // of lineHeight + cRibbonHeight and iconSize high.
    item_t(const zuzedozav::uuid_t& uuid, int lineHeight, int iconSize);
    // A row standing for a type (the list's "more..." row for the ellipses
    // pseudo type, which alone gets the ellipses identifier): titled with the
    // type's display name, showing its colour picture at iconSize; the larger
    // of lineHeight + cRibbonHeight and the picture's height, plus 2, high,
    // or lineHeight + cRibbonHeight + 2 without a usable picture.
    item_t(zuzedozav::type::type_t type, int lineHeight, int iconSize);

    // A label row: the identifier is the invalid one.
    bool isLabel() const;
    // Makes the row's icon control and (but for the "more..." row) its
    // control ribbon, as children of `list`, unless the row holds them
    // already, and places the text. Defined with the list window.
    void createControls(contentlistwindow_t* list, int iconSize, const zuzedozav::uuid_t& listUuid);

    zuzedozav::uuid_t uuid;
    zuzedozav::quickinfo_t summary;
    wxBitmap bitmap;
    int height = 0;
    int index = -1;     // position among the list's shown rows; -1 until recorded
    wxPoint pos;        // top-left in the list's unscrolled coordinates
    wxPoint textPos;    // where the text is drawn, same coordinates
    boost::shared_ptr<activeicon_t> icon;
    boost::shared_ptr<controlribbon_t> ribbon;
};

namespace detail {
// Hides and schedules the destruction of a control that still lives.
struct controldeleter_t {
    wxWeakRef<wxWindow> control;
    void operator()(const void*) const;
};
}  // namespace detail

// Puts a child control of the list window into the rows' shared hands. When
// the last holder lets go, the control is hidden at once and destroyed on the
// next turn of the event loop, so a row dropped from inside one of the
// control's own events never deletes the control under its handler; a
// control that its parent has destroyed meanwhile is left alone.
template <class Control>
boost::shared_ptr<Control> shareControl(Control* control)
{
    return boost::shared_ptr<Control>(control, detail::controldeleter_t{static_cast<wxWindow*>(control)});
}

}  // namespace contentlistwindow
}  // namespace gui
