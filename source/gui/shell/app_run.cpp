// The GUI start-up road up to the main loop; the console road is
// console/consoleroad.cpp.
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include <gtk/gtk.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

#include "config.h"
#include "console/startup.h"
#include "globals.h"
#include "gui/prompt.h"
#include "gui/shell/frame.h"
#include "gui/shell/app.h"
#include "gui/wxstring.h"
#include "localdb.h"
#include "gui/messagewindow.h"
#include "velmora/log.h"
#include "zuzedozav/service/zuzedozav.h"

namespace gui {

namespace {

using detail::options;

// The schema this program writes.
constexpr unsigned long cDatabaseVersion = 2;

// The longest the steps left for after the first paint wait for it.
constexpr int cFirstPaintBoundMs = 1000;

void _rebuildDatabases() { svc->rebuildDatabases(); }

// False when the program must end (status 1).
bool _checkDatabaseVersion() {
    const unsigned long version = db->databaseVersion();
    if (version < cDatabaseVersion) {
        const wxString text =
            wxGetTranslation(
                "This version of Brindle must upgrade your database before it can work with it. The new format may "
                "not be backward-compatible with your older version. If you think you might need to go back to "
                "your previous version, we recommend making a backup of your database. See the documentation for "
                "locations.") +
            "\n\n" + wxGetTranslation("May Brindle upgrade your database now?");
        // Only a Yes rebuilds: a box closed some other way changes nothing.
        if (prompt().ask(nullptr, wxGetTranslation("Confirm"), text, wxYES_NO, wxICON_QUESTION) != wxYES) return false;
        std::cout << "Rebuilding databases... " << std::flush;
        _rebuildDatabases();
        db->databaseVersion(cDatabaseVersion);
        std::cout << "done!" << std::endl;
        prompt().ask(nullptr, wxGetTranslation("Program Restart Required"),
                     wxGetTranslation("Your database has been rebuilt. Please restart Brindle."), wxOK,
                     wxICON_INFORMATION);
        return false;
    }
    if (version > cDatabaseVersion)
        prompt().ask(nullptr, wxGetTranslation("Warning"),
                     wxGetTranslation(
                         "Your databases were created by a later version of Brindle. This version may not be able "
                         "to work with them. To re-download your data and write it in this older database format, "
                         "use the --scrap command line option. See the documentation for more information."),
                     wxOK, wxICON_EXCLAMATION);
    return true;
}

void _probeAlpha(wxFrame* frame) {
    if (frame->CanSetTransparent() && frame->SetTransparent(254)) {
        frame->SetTransparent(255);
        useAlpha(true);
        mainlog.info << "Platform is alpha-capable." << std::endl;
    } else {
        mainlog.info << "Platform is NOT alpha-capable." << std::endl;
    }
}

// Under a window manager that reports its frame sizes, the toolkit shows a
// window only once they are known, and GTK first lays the window out in
// the allocation it has then: the 1x1 placeholder, which squeezes the menu
// bar below its minimum width. The size it is about to ask for avoids that.
void _allocateBeforeFirstShow(wxFrame* frame) {
    GtkWidget* window = frame->GetHandle();
    if (!window || gtk_widget_get_realized(window)) return;
    int width = 0;
    int height = 0;
    gtk_window_get_size(GTK_WINDOW(window), &width, &height);
    if (width <= 1 || height <= 1) return;
    GtkAllocation allocation{0, 0, width, height};
    gtk_widget_set_allocation(window, &allocation);
}

// Reports what left the GUI road: the log line, the standard-output line,
// and, before the main loop ran, an error box (a desktop user sees no
// standard output).
void _report(const std::string& text, bool inMainLoop) {
    detail::reportError(text);
    if (inMainLoop) return;
    try {
        prompt().ask(nullptr, wxGetTranslation("Error"), wx(velmora::u8string("Unhandled exception: " + text)), wxOK,
                     wxICON_ERROR);
    } catch (const std::exception&) {
        // No box can be shown; the log line and standard output remain.
    }
}

std::string _kinded(const char* kind, const std::exception& e) { return std::string(kind) + ", '" + e.what() + "'"; }

}  // namespace

namespace detail {

std::string describeCurrentException() {
    try {
        throw;
    } catch (std::domain_error& e) {
        return _kinded("Domain Error (logic)", e);
    } catch (std::invalid_argument& e) {
        return _kinded("Invalid Argument (logic)", e);
    } catch (std::length_error& e) {
        return _kinded("Length Error (logic)", e);
    } catch (std::out_of_range& e) {
        return _kinded("Out of Range (logic)", e);
    } catch (std::range_error& e) {
        return _kinded("Range Error (runtime)", e);
    } catch (std::overflow_error& e) {
        return _kinded("Overflow Error (runtime)", e);
    } catch (std::underflow_error& e) {
        return _kinded("Underflow Error (runtime)", e);
    } catch (std::bad_alloc& e) {
        return _kinded("Bad Alloc", e);
    } catch (std::bad_cast& e) {
        return _kinded("Bad Cast", e);
    } catch (std::bad_typeid& e) {
        return _kinded("Bad TypeID", e);
    } catch (std::logic_error& e) {
        return _kinded("General Logic Error", e);
    } catch (std::ios_base::failure& e) {
        return _kinded("I/O Stream Failure", e);
    } catch (std::runtime_error& e) {
        return _kinded("General Runtime Error", e);
    } catch (std::bad_exception& e) {
        return _kinded("Bad Exception", e);
    } catch (std::exception& e) {
        return _kinded("Other Exception", e);
    } catch (...) {
        return "Non-Standard Exception (no further information)";
    }
}

std::string currentExceptionMessage() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "An error of an unknown kind occurred.";
    }
}

}  // namespace detail

int app_t::OnRun() {
    detail::catchAllExceptions();
    if (detail::hasCommand()) return detail::consoleRoad();

    int result = 0;
    bool inMainLoop = false;
    try {
        new messagewindow_t();
        frame_t* frame = new frame_t();
        if (!globals::init(options.profilename, false, options.logfile, globals::startup_t::paintFirst)) return 1;
        if (!_checkDatabaseVersion()) return 1;
        _probeAlpha(frame);
        frame->updateBars();
        _allocateBeforeFirstShow(frame);
        frame->Show(true);
        // The icons, the start-up's maintenance, the first alarm check and
        // the sync thread's start follow the first paint: it shows none of
        // them. The icons' first row comes last: it is the dearest to make
        // and, as the bundle keeps one icon per size, rarely kept.
        frame->afterFirstPaint(
            [frame] {
                globals::finishInit();
                frame->SetIcons(detail::getIconBundle(false));
                detail::completeIcons(*frame);
            },
            cFirstPaintBoundMs);
        timer.Start(50, wxTIMER_CONTINUOUS);
        const bool goOnline = options.startOnline ? *options.startOnline : !cfg->startOffline();
        if (goOnline)
            online(true);
        else
            mainlog.info << "Program starting in offline mode" << std::endl;
        result = 1;
        inMainLoop = true;
        result = wxApp::OnRun();
        return result;
    } catch (...) {
        _report(detail::describeCurrentException(), inMainLoop);
    }
    // Whatever left the road ends the program as a failure.
    return 1;
}

}  // namespace gui
