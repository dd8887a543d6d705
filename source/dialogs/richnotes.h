// The panels of notes and bookmarks, the only users of the toolkit's
// rich-text and HTML libraries. Those libraries are the dearest part of
// the windowed program's load, so the program loads these panels (and
// them) as a module of their own when the first such panel opens; the item
// types' table of windows (itemwindows.cpp) makes these panels only through
// here. GUI thread only.
#pragma once

class editframe_t;
class editpanel_t;
class viewframe_t;
class viewpanel_t;

namespace richnotes {

struct parts_t {
    editpanel_t* (*editNote)(editframe_t* frame);
    editpanel_t* (*editBookmark)(editframe_t* frame);
    viewpanel_t* (*viewNote)(viewframe_t* frame);
    viewpanel_t* (*viewBookmark)(viewframe_t* frame);
};

// The panels' makers; null when they cannot be loaded, after a box that
// says why (the item's window then does not open, and nothing else ends).
parts_t const* parts();

// Ends the toolkit modules that loading the panels started, once every
// window is gone and before the toolkit ends its own (app_t::CleanUp).
// Nothing to end when the panels are linked in.
void unload();

// What `maker` of parts() makes, or null (no window opens) without them.
template <class Panel, class Frame>
Panel* make(Panel* (*parts_t::*maker)(Frame*), Frame* frame) {
    parts_t const* p = parts();
    return p ? (p->*maker)(frame) : nullptr;
}

}  // namespace richnotes

// The module's one entry point, the table of its makers.
extern "C" richnotes::parts_t const* brindle_richnotes_parts();
inline constexpr char const* cRichnotesEntry = "brindle_richnotes_parts";
