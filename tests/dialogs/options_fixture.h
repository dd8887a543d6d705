// The application dialogs' tests: a real profile of its own per test (a
// storage.sqlite as the global `db`, the settings object `cfg` over its
// profile.cfg, the icon archive), the log set up as in the program, the
// scripted prompt for every box, browser and folder chooser, and the
// python3 peer that reads what the profile holds. Modal runs are driven from
// inside by posted calls. GUI thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <boost/optional/optional_io.hpp>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/toplevel.h>

#include "config.h"
#include "globals.h"
#include "guisupport.h"
#include "keys.h"
#include "localdb.h"
#include "logging.h"
#include "scripted_prompt.h"
#include "testsupport.h"
#include "utility/zipresource.h"
#include "velmora/log.h"
#include "velmora/json.h"
#include "warning.h"
#include "zuzedozav/type.h"

namespace dialogstest {

class dialog_test : public testsupport::gui_test {
protected:
    dialog_test() : profile(dir / "profile")
    {
        testsupport::startGui();
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        std::filesystem::create_directories(profile);
        paths::userdata = profile.string();
        for (auto& token : warning::all())
            token->disabled = false;
        db.reset(new localdb::database_t());
        cfg.reset(new config_t(profile / "profile.cfg"));
        cfg->readDb();
        cfg->save();
        iconres.reset(new zip::resource_t(boost::filesystem::path((testsupport::source_dir() / "resources/icons.zip").string())));
        // The program's start-up reads PNG pictures from the archive.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        zuzedozav::type::setPictureSources(iconres, {});
        if (!_errlog.is_open())
            _errlog.open(logsink_t::singleton());
        initLog();
    }
    ~dialog_test() override
    {
        logsink_t::sendToFile(boost::none);
        deinitLog();
        zuzedozav::type::setPictureSources(nullptr, {});
        iconres.reset();
        cfg.reset();
        db.reset();
        paths::userdata.clear();
        for (auto& token : warning::all())
            token->disabled = false;
    }

    // What the profile holds, read by the python3 peer: "file" and "stored".
    velmora::json_t held() const
    {
        const auto r = peer({"read", profile.string()});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        velmora::json_t v(velmora::json::NoValue);
        std::istringstream in(r.out);
        in >> v;
        return v;
    }

    // The python3 peer (settings_peer.py) with `args`.
    static testsupport::process_result_t peer(const std::vector<std::string>& args, const std::string& input = {})
    {
        std::vector<std::string> argv = {"/usr/bin/python3",
                                         (testsupport::source_dir() / "tests/dialogs/settings_peer.py").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return testsupport::run_process(argv, input);
    }

    testsupport::temp_dir_t dir;
    std::filesystem::path profile;
    testsupport::scripted_prompt_t prompt;
};

// The open modal dialog of class T, or null.
template <class T>
T* openModal()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<T*>(w); d && d->IsModal())
            return d;
    return nullptr;
}

// Runs `drive` on the modal T once it is open (bounded re-posts); `drive`
// must end the modal run.
template <class T>
void whenModal(std::function<void(T*)> drive, int tries = 500)
{
    wxTheApp->CallAfter([drive, tries] {
        if (T* d = openModal<T>())
            drive(d);
        else if (tries > 0)
            whenModal<T>(drive, tries - 1);
    });
}

// The user's click on a control, as the control reports it: a button's
// click, a radio button selected, a check box toggled.
inline void click(wxWindow* control)
{
    if (auto* radio = dynamic_cast<wxRadioButton*>(control)) {
        radio->SetValue(true);
        wxCommandEvent e(wxEVT_RADIOBUTTON, radio->GetId());
        e.SetEventObject(radio);
        e.SetInt(1);
        radio->GetEventHandler()->ProcessEvent(e);
        return;
    }
    if (auto* box = dynamic_cast<wxCheckBox*>(control)) {
        box->SetValue(!box->GetValue());
        wxCommandEvent e(wxEVT_CHECKBOX, box->GetId());
        e.SetEventObject(box);
        e.SetInt(box->GetValue() ? 1 : 0);
        box->GetEventHandler()->ProcessEvent(e);
        return;
    }
    ASSERT_TRUE(control->IsEnabled()) << "a click on a disabled control";
    wxCommandEvent e(wxEVT_BUTTON, control->GetId());
    e.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(e);
}

// A spin control set as by its arrows or typing, reported as it would be.
inline void spin(wxSpinCtrl* control, int value)
{
    control->SetValue(value);
    wxSpinEvent e(wxEVT_SPINCTRL, control->GetId());
    e.SetEventObject(control);
    e.SetPosition(control->GetValue());
    control->GetEventHandler()->ProcessEvent(e);
}

// Escape as the toolkit delivers it to a dialog's focused control.
inline void escape(wxWindow* window)
{
    wxKeyEvent e = guitest::keyEvent(window, wxEVT_CHAR_HOOK, WXK_ESCAPE);
    window->GetEventHandler()->ProcessEvent(e);
}

// The button with `id` in `dialog`.
inline void press(wxWindow* dialog, int id)
{
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_TRUE(button) << "no button " << id;
    click(button);
}

}  // namespace dialogstest
