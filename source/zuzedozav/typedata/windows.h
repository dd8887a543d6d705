// The item types' windows: the viewer and editor frames and each type's
// panels live in dialogs/, above the item types, which reach them only
// through this table of makers. The dialogs register it at start-up
// (dialogs/itemwindows.h): the program as the application starts, every
// test executable on the dialogs before its tests run. Without it (or
// without one of its makers) no item window opens, after a log line and an
// error box. GUI thread only.
#pragma once

#include <type_traits>

#include <boost/shared_ptr.hpp>

class editframe_t;
class editpanel_t;
class viewframe_t;
class viewpanel_t;
class wxPoint;
class wxWindow;

namespace zuzedozav {
class block_t;
}

namespace zuzedozav::typedata {

class basedata_t;
class basetype_t;
class extradata_t;

namespace windows {

struct makers_t {
    // --- the frames: what basetype_t's view, edit, viewModal and editModal do
    viewframe_t* (*view)(basetype_t& object, wxPoint const& pos, extradata_t const* extra);
    editframe_t* (*edit)(basetype_t& object, wxPoint const& pos, extradata_t const* extra);
    int (*viewModal)(basetype_t& object, wxWindow* parent, extradata_t const* extra);
    int (*editModal)(basetype_t& object, wxWindow* parent, extradata_t const* extra);

    // --- what OK and Cancel read of an editor: editframe_t's members of the
    //     same names, and the editor as the parent of a box
    void (*fetch)(editframe_t& editor, basedata_t& data);
    void (*fetchForComparison)(editframe_t& editor, basedata_t& data);
    boost::shared_ptr<basedata_t> const& (*baseline)(editframe_t const& editor);
    block_t const& (*untouched)(editframe_t const& editor);
    wxWindow* (*window)(editframe_t& editor);

    // --- each type's panels, made as a new child of the frame
    editpanel_t* (*editAlarm)(editframe_t* frame);
    viewpanel_t* (*viewAlarm)(viewframe_t* frame);
    editpanel_t* (*editAttachment)(editframe_t* frame);
    editpanel_t* (*editRecipe)(editframe_t* frame);
    viewpanel_t* (*viewRecipe)(viewframe_t* frame);
    editpanel_t* (*editWine)(editframe_t* frame);
    viewpanel_t* (*viewWine)(viewframe_t* frame);
    editpanel_t* (*editProduct)(editframe_t* frame);
    viewpanel_t* (*viewProduct)(viewframe_t* frame);
    editpanel_t* (*editBusiness)(editframe_t* frame);
    viewpanel_t* (*viewBusiness)(viewframe_t* frame);
    editpanel_t* (*editRestaurant)(editframe_t* frame);
    viewpanel_t* (*viewRestaurant)(viewframe_t* frame);
    editpanel_t* (*editPerson)(editframe_t* frame);
    viewpanel_t* (*viewPerson)(viewframe_t* frame);
    editpanel_t* (*editTask)(editframe_t* frame);
    viewpanel_t* (*viewTask)(viewframe_t* frame);
    editpanel_t* (*editEvent)(editframe_t* frame);
    viewpanel_t* (*viewEvent)(viewframe_t* frame);
    editpanel_t* (*editFile)(editframe_t* frame);
    viewpanel_t* (*viewFile)(viewframe_t* frame);
    editpanel_t* (*editPhoto)(editframe_t* frame);
    viewpanel_t* (*viewPhoto)(viewframe_t* frame);
    editpanel_t* (*editVideo)(editframe_t* frame);
    viewpanel_t* (*viewVideo)(viewframe_t* frame);
    editpanel_t* (*editNote)(editframe_t* frame);
    viewpanel_t* (*viewNote)(viewframe_t* frame);
    editpanel_t* (*editBookmark)(editframe_t* frame);
    viewpanel_t* (*viewBookmark)(viewframe_t* frame);
    editpanel_t* (*editChecklist)(editframe_t* frame);
    viewpanel_t* (*viewChecklist)(viewframe_t* frame);
    editpanel_t* (*editBook)(editframe_t* frame);
    viewpanel_t* (*viewBook)(viewframe_t* frame);
    editpanel_t* (*editMovie)(editframe_t* frame);
    viewpanel_t* (*viewMovie)(viewframe_t* frame);
    editpanel_t* (*editTvshow)(editframe_t* frame);
    viewpanel_t* (*viewTvshow)(viewframe_t* frame);
};

// Registers `table` (kept, not copied: it lives as long as the program);
// null takes the registration back.
void registerMakers(makers_t const* table);
// The registered table; null, after the log line and the box, when there is
// none (`what`: what was to open, for the log).
makers_t const* makers(char const* what);
// The log line and the box of a maker that is missing.
void reportMissing(char const* what);

// What `maker` of the table makes, or null (0: no window opens) without it;
// `what` names the maker for the log.
template <class Made, class... Args>
Made make(Made (*makers_t::*maker)(Args...), char const* what, std::type_identity_t<Args>... args) {
    makers_t const* table = makers(what);
    if (!table) return Made();
    if (!(table->*maker)) {
        reportMissing(what);
        return Made();
    }
    return (table->*maker)(args...);
}

}  // namespace windows

}  // namespace zuzedozav::typedata
