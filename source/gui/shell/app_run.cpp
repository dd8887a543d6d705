// The GUI start-up road up to the main loop; the console road is
// console/consoleroad.cpp.
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>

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
#include "zuzedozav/zuzedozav.h"

namespace gui {

namespace {

using detail::options;

// The schema this program writes.
constexpr unsigned long cDatabaseVersion = 2;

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

int app_t::OnRun() {
    detail::catchAllExceptions();
    if (detail::hasCommand()) return detail::consoleRoad();

    int result = 0;
    bool inMainLoop = false;
    try {
        new messagewindow_t();
        frame_t* frame = new frame_t();
        if (!globals::init(options.profilename, false, options.logfile)) return 1;
        if (!_checkDatabaseVersion()) return 1;
        _probeAlpha(frame);
        // The first icon row waits until the frame is up: it is the dearest
        // to make and, as the bundle keeps one icon per size, rarely kept.
        frame->SetIcons(detail::getIconBundle(false));
        frame->Show(true);
        frame->CallAfter([frame] { detail::completeIcons(*frame); });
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
    } catch (std::domain_error& e) {
        _report(_kinded("Domain Error (logic)", e), inMainLoop);
    } catch (std::invalid_argument& e) {
        _report(_kinded("Invalid Argument (logic)", e), inMainLoop);
    } catch (std::length_error& e) {
        _report(_kinded("Length Error (logic)", e), inMainLoop);
    } catch (std::out_of_range& e) {
        _report(_kinded("Out of Range (logic)", e), inMainLoop);
    } catch (std::range_error& e) {
        _report(_kinded("Range Error (runtime)", e), inMainLoop);
    } catch (std::overflow_error& e) {
        _report(_kinded("Overflow Error (runtime)", e), inMainLoop);
    } catch (std::underflow_error& e) {
        _report(_kinded("Underflow Error (runtime)", e), inMainLoop);
    } catch (std::bad_alloc& e) {
        _report(_kinded("Bad Alloc", e), inMainLoop);
    } catch (std::bad_cast& e) {
        _report(_kinded("Bad Cast", e), inMainLoop);
    } catch (std::bad_typeid& e) {
        _report(_kinded("Bad TypeID", e), inMainLoop);
    } catch (std::logic_error& e) {
        _report(_kinded("General Logic Error", e), inMainLoop);
    } catch (std::ios_base::failure& e) {
        _report(_kinded("I/O Stream Failure", e), inMainLoop);
    } catch (std::runtime_error& e) {
        _report(_kinded("General Runtime Error", e), inMainLoop);
    } catch (std::bad_exception& e) {
        _report(_kinded("Bad Exception", e), inMainLoop);
    } catch (std::exception& e) {
        _report(_kinded("Other Exception", e), inMainLoop);
    } catch (...) {
        _report("Non-Standard Exception (no further information)", inMainLoop);
    }
    // Whatever left the road ends the program as a failure.
    return 1;
}

}  // namespace gui
