// The road of one edit, end to end, in the program's own windows: the main
// frame, the content list its home window shows and the note editor
// over a real storage.sqlite, with the sync thread against the stand-in's
// demo account. A note is opened from the list, typed into with the
// simulated keyboard, confirmed; python3 reads the queued record, the next
// round sends it (the stand-in's recorded body equals it by value), the
// download brings the edit back and the list sorted by date modified shows
// the note first. Then the same while working offline.
#include <chrono>
#include <sstream>
#include <string>

#include <boost/make_shared.hpp>
#include <wx/frame.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>

#include "constants.h"
#include "dialogs/editframe.h"
#include "dialogs/editnote.h"
#include "globals.h"
#include "gui/contentlist/contentlistholder.h"
#include "gui/contentlist/contentlistwindow.h"
#include "gui/home/homewindow.h"
#include "gui/menuid.h"
#include "scripted_prompt.h"
#include "shell_fixture.h"
#include "signals.h"
#include "standin.h"
#include "testca.h"
#include "utility/zipresource.h"
#include "velmora/comms/connector.h"
#include "velmora/json.h"
#include "zuzedozav/block.h"
#include "zuzedozav/service/sync.h"
#include "zuzedozav/services.h"

namespace shelltest {
namespace {

std::string shown(const velmora::json_t& j)
{
    std::ostringstream out;
    out << j;
    return out.str();
}

using testsupport::pump;
using testsupport::pumpUntil;

// The queued records as JSON text, one line each, in order.
const std::string queuedRecords =
    "import sqlite3, sys\n"
    "for (v,) in sqlite3.connect(sys.argv[1]).execute('select value from changequeue order by key'):\n"
    "    print(v if isinstance(v, str) else v.decode())\n";

// Whether some recorded POST to the commands path carries a body equal, as
// JSON, to the record in argv[2]; the requests come on standard input.
const std::string postedEqually =
    "import json, sys\n"
    "want = json.loads(sys.argv[1])\n"
    "got = [json.loads(r['body']) for r in json.load(sys.stdin)['requests']\n"
    "       if r['method'] == 'POST' and r['path'].endswith('/users/me/commands')]\n"
    "print('yes' if want in got else 'no: %r' % got)\n";

class GuiNoteRoad : public frame_test {
protected:
    GuiNoteRoad()
    {
        openDb();
        db->user.shard(velmora::u8string("ab"));
        zuzedozav::services::setDataChanged([] { dataChanged(); });
        if (!typeinfo) {
            zuzedozav::type::_init();
            typeinfo = zuzedozav::type::singleton();
        }
        zuzedozav::type::setPictureSources(
            boost::make_shared<zip::resource_t>(boost::filesystem::path(BRINDLE_SOURCE_DIR "/resources/icons.zip")),
            {});
    }
    ~GuiNoteRoad() override
    {
        if (svcsync)
            svcsync->stop();
        svcsync.reset();
        svc.reset();
        globals::deinitService();
        zuzedozav::type::setPictureSources(nullptr, {});
        typeinfo.reset();
        zuzedozav::services::setDataChanged({});
    }

    std::string python(const std::string& script, const std::string& arg = {}, const std::string& in = {})
    {
        std::vector<std::string> args = {"/usr/bin/python3", "-c", script};
        args.push_back(arg.empty() ? (profile / "storage.sqlite").string() : arg);
        auto r = in.empty() ? testsupport::run_process(args) : testsupport::run_process(args, in);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r.out;
    }
    std::string queued() { return python(queuedRecords); }

    void connect(testsupport::standin_t& service)
    {
        ::setenv("BRINDLE_SERVICE", service.origin().c_str(), 1);
        ::setenv("BRINDLE_SERVICE_CA", testsupport::test_ca().ca_cert.c_str(), 1);
        globals::initService();
        openCfg();
        frame = makeFrame();
        std::istringstream in(service.control("POST", "access-token"));
        velmora::json_t token(velmora::json::Null);
        in >> token;
        svc.reset(new zuzedozav_t(constants::oauthInfo, oauth::token_t(token["key"].asString().string(),
                                                                       token["secret"].asString().string())));
        svc->callTimeout(std::chrono::seconds(10));
        zuzedozav::thread::sync::timing_t timing;
        timing.initial = std::chrono::seconds(600);
        timing.interval = std::chrono::seconds(600);
        svcsync.reset(new zuzedozav::thread::sync(timing));
        zuzedozav_t::_online(true);
    }
    bool statusStarts(const char* text)
    {
        return frame->GetStatusBar()->GetStatusText(0).StartsWith(wxString::FromUTF8(text));
    }
    // One round through the frame's Sync command, waited for.
    void syncNow()
    {
        // The round's own status replaces this.
        frame->GetStatusBar()->SetStatusText(wxString());
        command(frame, menuid::sync);
        ASSERT_TRUE(pumpUntil([&] { return !svcsync->busy() && statusStarts("Sync completed"); },
                              std::chrono::seconds(90)))
            << frame->GetStatusBar()->GetStatusText(0);
    }
    static editframe_t* openEditor()
    {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* e = dynamic_cast<editframe_t*>(w); e && !wxTheApp->IsScheduledForDestruction(e))
                return e;
        return nullptr;
    }

    // Opens `note` from the list, types a line, makes its first word bold
    // with Ctrl+B and confirms; returns the word's HTML as expected.
    void editFromTheList(gui::contentlistholder_t* holder, const zuzedozav::uuid_t& note, const std::string& word)
    {
        ASSERT_TRUE(holder->list()->setFocusItem(note, false));
        // Edit as the Items menu gives it: the frame, the home window, the list.
        command(frame, menuid::itemEdit);
        ASSERT_TRUE(pumpUntil([] { return openEditor() != nullptr; }, std::chrono::seconds(5)));
        editframe_t* editor = openEditor();
        auto* panel = dynamic_cast<editnote_t*>(editor->getContent());
        ASSERT_TRUE(panel);
        wxRichTextCtrl* body = panel->body();
        body->SetFocus();
        ASSERT_TRUE(pumpUntil([&] { return wxWindow::FindFocus() == body; }, std::chrono::seconds(3)));
        body->SetInsertionPointEnd();
        const long start = body->GetLastPosition() + 1;
        wxUIActionSimulator sim;
        sim.Char(WXK_RETURN);
        sim.Text((word + " typed on the road").c_str());
        ASSERT_TRUE(pumpUntil([&] { return body->GetValue().EndsWith(" typed on the road"); }, std::chrono::seconds(5)))
            << body->GetValue();
        body->SetSelection(start, start + static_cast<long>(word.size()));
        sim.Char('b', wxMOD_CONTROL);
        ASSERT_TRUE(pumpUntil([&] { return panel->button(menuid::noteBold)->isHighlighted(); },
                              std::chrono::seconds(5)));
        wxCommandEvent ok(wxEVT_BUTTON, editor->okButton()->GetId());
        ok.SetEventObject(editor->okButton());
        editor->okButton()->GetEventHandler()->ProcessEvent(ok);
        pump();
    }

    // The one queued record sets the note's "text" (with the bold word) and
    // leaves it rich (the served note is rich already, so "rich" is set to
    // true or not at all); returns it.
    std::string checkQueued(const zuzedozav::uuid_t& note, const std::string& word)
    {
        const std::string records = queued();
        EXPECT_EQ(std::count(records.begin(), records.end(), '\n'), 1) << records;
        const std::string script =
            "import json, sys\n"
            "r = json.loads(sys.stdin.read())\n"
            "sets = {str(c[2]).split('/')[-1]: c[3] for c in r if c[0] == 'set' and c[1] == sys.argv[1]}\n"
            "print(sets.get('rich', True), '<b>" + word + "</b>' in sets.get('text', ''))\n";
        EXPECT_EQ(python(script, note.str(), records), "True True\n") << records;
        return records.substr(0, records.find('\n'));
    }

    // The note is first in the list sorted by date modified.
    void checkFirstInTheList(gui::contentlistholder_t* holder, const zuzedozav::uuid_t& note)
    {
        holder->changeSortSelection(gui::sortby::modified);
        holder->list()->setSorting(gui::sortby::modified);
        pump();
        ASSERT_TRUE(pumpUntil(
            [&] {
                for (const auto& row : holder->list()->visibleRows())
                    if (!row.isLabel())
                        return row.summary.uuid == velmora::u8string(note.value());
                return false;
            },
            std::chrono::seconds(10)));
    }

    gui::frame_t* frame = nullptr;
};

TEST_F(GuiNoteRoad, OneEditFromTheListToTheServiceAndBack)
{
    testsupport::standin_t service({"--demo"});
    connect(service);
    syncNow();
    const std::vector<zuzedozav::uuid_t> notes =
        db->getContents(zuzedozav::uuid_t::all(), zuzedozav::type::note);
    ASSERT_GE(notes.size(), 2u);
    const zuzedozav::uuid_t note = notes.front();
    const zuzedozav::block_t stored(note, zuzedozav::override::local);
    const velmora::json_t books = stored.prop("workbooks");
    ASSERT_TRUE(books.isArray() && books.size() > 0) << shown(stored.json());
    const zuzedozav::uuid_t notebook(books[0].asString().string());

    // The notebook opened through the home window, and its list.
    frame->home()->setNotebookPersona(notebook, zuzedozav::type::everything);
    pump();
    gui::contentlistholder_t* holder = frame->home()->contentHolder();
    ASSERT_TRUE(holder);
    ASSERT_EQ(holder->list()->notebook(), notebook);

    service.control("POST", "clear");
    editFromTheList(holder, note, "Road");
    const std::string record = checkQueued(note, "Road");

    // The next round sends it and empties the queue; its second download
    // brings the edit back.
    syncNow();
    EXPECT_EQ(queued(), "");
    EXPECT_EQ(python(postedEqually, record, service.control("GET", "requests")), "yes\n");
    const zuzedozav::block_t back(note, zuzedozav::override::server);
    EXPECT_NE(back.prop("text").asString().string().find("<b>Road</b>"), std::string::npos) << shown(back.json());
    EXPECT_TRUE(back.prop("rich").asBool(false));
    checkFirstInTheList(holder, note);

    // Offline: queued and kept; sent once online again.
    const zuzedozav::uuid_t second = notes.back();
    command(frame, menuid::workOffline);
    pump();
    ASSERT_FALSE(velmora::comms::is_online());
    command(frame, menuid::viewAll);
    pump();
    ASSERT_EQ(frame->home()->contentHolder(), holder);
    service.control("POST", "clear");
    editFromTheList(holder, second, "Offline");
    const std::string kept = checkQueued(second, "Offline");
    command(frame, menuid::sync);
    pumpUntil([] { return false; }, std::chrono::seconds(2));
    EXPECT_EQ(queued(), kept + "\n") << "kept while offline";
    EXPECT_EQ(python(postedEqually, kept, service.control("GET", "requests")).substr(0, 2), "no");
    command(frame, menuid::workOffline);
    ASSERT_TRUE(pumpUntil([] { return velmora::comms::is_online(); }, std::chrono::seconds(5)));
    // Going online starts no round of its own: the next one sends it.
    syncNow();
    EXPECT_EQ(queued(), "");
    EXPECT_EQ(python(postedEqually, kept, service.control("GET", "requests")), "yes\n");
    checkFirstInTheList(holder, second);

    command(frame, wxID_EXIT);
    pump();
}

}  // namespace
}  // namespace shelltest
