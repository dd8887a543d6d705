/*
 * Builds the row values of a content list and disposes of the child controls their copies share.
 * The constructors settle identifier, summary and height, and the deleter runs when the last copy
 * lets a control go.
 */
#include "gui/contentlistitem.h"

#include <algorithm>

#include <wx/app.h>

#include "globals.h"
#include "gui/wxstring.h"
#include "localdb.h"
#include "pictures/typeicons.h"

namespace gui {
namespace contentlistwindow {

namespace {

zuzedozav::quickinfo_t _stored(const zuzedozav::uuid_t& uuid)
{
    if (!db)
        return {};
    try {
        return zuzedozav::quickinfo_t::fromQuick(db->getQuickInfo(uuid));
    } catch (const std::exception&) {
        // The read reports its own failures; a row without a summary still shows.
        return {};
    }
}

}  // namespace

item_t::item_t() = default;

item_t::item_t(const velmora::u8string& text, int height) : height(height) { summary.title = text; }

item_t::item_t(const zuzedozav::uuid_t& uuid, int lineHeight, int iconSize)
    : uuid(uuid), summary(_stored(uuid)), height(std::max(lineHeight + cRibbonHeight, iconSize))
{
}

item_t::item_t(zuzedozav::type::type_t type, int lineHeight, int iconSize)
{
    // Other types keep the default invalid identifier, so isLabel() holds for their rows.
    if (type == zuzedozav::type::gui_ellipses)
        uuid = zuzedozav::uuid_t::ellipses();
    const zuzedozav::type_t code(type);
    summary.title = utf(code.display());
    summary.type = type;
    bitmap = pictures::typeIcon(code, iconSize, zuzedozav::icontype::color);
    const int text = lineHeight + cRibbonHeight;
    // With lineHeight 16 the text needs 16 + 24 = 40; a picture 48 high makes the row 50.
    height = (bitmap.IsOk() ? std::max(text, bitmap.GetHeight()) : text) + 2;
}

bool item_t::isLabel() const { return !uuid.isValid(); }

void detail::controldeleter_t::operator()(const void*) const
{
    wxWindow* window = control.get();
    if (!window)
        return;
    window->Hide();
    // Without an application object there is no event loop to defer to.
    if (!wxTheApp) {
        delete window;
        return;
    }
    // The parent may destroy the window before the deferred call, which then finds null.
    wxWeakRef<wxWindow> later(window);
    wxTheApp->CallAfter([later] {
        if (wxWindow* w = later.get())
            delete w;
    });
}

}  // namespace contentlistwindow
}  // namespace gui
