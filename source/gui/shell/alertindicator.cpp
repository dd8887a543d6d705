/*
 * Turns alert signals, timer ticks and clicks into one status value, from which the tooltip and
 * the painted icon follow. The signals are posted as menu events, so counting and ringing happen
 * in the panel's own handlers, while the tick slot runs directly. Handlers go through setStatus,
 * which repaints; onTick swaps the two flashing phases itself. The count source and the bell are
 * shared by all instances.
 */
#include "gui/shell/alertindicator.h"

#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/utils.h>

#include "globals.h"
#include "gui/menuid.h"
#include "gui/message.h"
#include "localdb.h"
#include "pictures/typeicons.h"
#include "signals.h"
#include "zuzedozav/type.h"

namespace gui {

namespace {

// GUI thread only, as the control.
alertcontrol_t::counts_t countSource;
std::function<void()> bellHook;

std::optional<std::pair<unsigned long, unsigned long>> _counts()
{
    // A replaced source wins even when a database is open.
    if (countSource)
        return countSource();
    if (!db)
        return std::nullopt;
    return db->activeAlertCounts(zuzedozav::uuid_t::all());
}

wxString _tooltip(alertcontrol_t::status::type_t s)
{
    switch (s) {
    case alertcontrol_t::status::seen:
        return wxGetTranslation("You have alerts.\nDouble-click to see them.");
    case alertcontrol_t::status::fresh:
        return wxGetTranslation("You have new alerts.\nDouble-click to see them.");
    case alertcontrol_t::status::flashDark:
    case alertcontrol_t::status::flashLit:
        return wxGetTranslation("You have new alerts.\nClick to stop flashing.\nDouble-click to see them.");
    default:
        return wxString();
    }
}

}  // namespace

wxBEGIN_EVENT_TABLE(alertcontrol_t, wxPanel)
    EVT_PAINT(alertcontrol_t::onPaint)
    EVT_MENU(menuid::alertsChanged, alertcontrol_t::onUpdateAlerts)
    EVT_MENU(menuid::alertsNew, alertcontrol_t::onUpdateAlertsNew)
    EVT_LEFT_DOWN(alertcontrol_t::onLeftButtonDown)
    EVT_LEFT_DCLICK(alertcontrol_t::onLeftButtonDoubleClick)
wxEND_EVENT_TABLE()

void alertcontrol_t::setCountSource(counts_t source) { countSource = std::move(source); }

void alertcontrol_t::setBell(std::function<void()> bell) { bellHook = std::move(bell); }

alertcontrol_t::alertcontrol_t(wxWindow* parent, const wxRect& rect)
    : wxPanel(parent, wxID_ANY, rect.GetTopLeft(), rect.GetSize(), wxTAB_TRAVERSAL | wxNO_BORDER, wxPanelNameStr)
{
    alertsChangedConnection =
        alertsChanged.connect(postMessageFn(this, menuid::alertsChanged, alive), boost::signals2::at_back);
    alertsNewConnection = alertsNew.connect(postMessageFn(this, menuid::alertsNew, alive), boost::signals2::at_back);
    tickConnection = tick2.connect([this] { onTick(); }, boost::signals2::at_back);
}

alertcontrol_t::~alertcontrol_t()
{
    // A plain signals2 connection does not disconnect when destroyed, and the tick slot holds a
    // bare `this`.
    alertsChangedConnection.disconnect();
    alertsNewConnection.disconnect();
    tickConnection.disconnect();
}

void alertcontrol_t::setStatus(status::type_t s)
{
    if (s == currentStatus)
        return;
    currentStatus = s;
    SetToolTip(_tooltip(s));
    Refresh(true);
}

void alertcontrol_t::onTick()
{
    // The tooltip stays, as both phases share one text. With tick2 due every tenth 50 ms event, a
    // full dark and lit cycle takes about a second.
    if (currentStatus == status::flashDark)
        currentStatus = status::flashLit;
    else if (currentStatus == status::flashLit)
        currentStatus = status::flashDark;
    else
        return;
    Refresh(true);
}

void alertcontrol_t::onUpdateAlerts(wxCommandEvent&)
{
    const auto counts = _counts();
    // Without counts the last status stands.
    if (!counts)
        return;
    // New alerts outrank seen ones: (5, 2) gives fresh, (5, 0) seen, (0, 0) none. A fresh result
    // also ends any flashing.
    if (counts->second > 0)
        setStatus(status::fresh);
    else if (counts->first > 0)
        setStatus(status::seen);
    else
        setStatus(status::none);
}

void alertcontrol_t::onUpdateAlertsNew(wxCommandEvent&)
{
    if (bellHook)
        bellHook();
    else
        wxBell();
    setStatus(status::flashDark);
}

void alertcontrol_t::onLeftButtonDown(wxMouseEvent&)
{
    // Relies on the enum's order: only the two flashing values lie above fresh.
    if (currentStatus > status::fresh)
        setStatus(status::fresh);
}

void alertcontrol_t::onLeftButtonDoubleClick(wxMouseEvent&) { postMessage(GetParent(), menuid::viewAlerts); }

void alertcontrol_t::onPaint(wxPaintEvent&)
{
    // Made before the early return, because a paint handler must create its paint DC even when it
    // draws nothing.
    wxPaintDC dc(this);
    if (currentStatus == status::none || currentStatus == status::flashDark)
        return;
    // Fresh and the lit phase share the coloured icon, scaled to the panel's height.
    const auto form = currentStatus == status::seen ? zuzedozav::icontype::grey : zuzedozav::icontype::color;
    const wxBitmap icon = pictures::typeIcon(zuzedozav::type::gui_alerts, GetClientSize().y, form);
    // A picture that cannot be read leaves the field empty.
    if (icon.IsOk())
        dc.DrawBitmap(icon, 0, 0, false);
}

}  // namespace gui
