// What the item-frame tests share: a real profile database (the global `db`
// in a temporary folder) whose change records are queued into its
// "changequeue", the type catalogue with the shipped pictures, a scripted
// prompt, a settable clock for the editor's quiet times, screenshots as PNG
// files under the build folder, and a probe item type whose panels record
// what the frames ask of them. python3 (Debian's) reads the file back.
// GUI thread only.
#pragma once

#include <chrono>
#include <filesystem>
#include <thread>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <boost/make_shared.hpp>

#include "dialogs/editframe.h"
#include "dialogs/viewframe.h"
#include "dialogs/viewpanel.h"
#include "globals.h"
#include "gui/wxstring.h"
#include "guisupport.h"
#include "lists.h"
#include "localdb.h"
#include "scripted_prompt.h"
#include "testsupport.h"
#include "utility/zipresource.h"
#include "velmora/iter.h"
#include "zuzedozav/change.h"
#include "zuzedozav/type.h"
#include "zuzedozav/typedata/basetype.h"
#include "zuzedozav/typedata/parts.h"

namespace itemframes {

inline velmora::json_t parse(std::string const& text) {
    velmora::json_t j(velmora::json::Null);
    std::istringstream in(text);
    in >> j;
    return j;
}

// A stored item of `code` with a name and properties.
inline velmora::json_t item(zuzedozav::type::type_t code, std::string const& id, std::string const& name,
                            std::string const& properties = "{}") {
    velmora::json_t j(velmora::json::EmptyObject);
    j["uuid"] = "/UUID(" + id + ")/";
    j["type"] = zuzedozav::type_t(code).str();
    j["name"] = name;
    // Both times are fixed, so equal arguments give equal items, and two versions of an item
    // differ only in the name or properties the test passes.
    j["created"] = "/Date(1700000000000)/";
    j["modified"] = "/Date(1700000000000)/";
    j["deleted"] = false;
    j["properties"] = parse(properties);
    return j;
}

// How often `needle` stands in `haystack`.
inline std::size_t count_of(std::string const& haystack, std::string const& needle) {
    std::size_t n = 0;
    // The search goes on one character after each hit, so overlapping hits count too: "aa" stands
    // twice in "aaa".
    for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
    return n;
}

inline std::filesystem::path shotFolder() {
    std::filesystem::path folder(ITEMFRAMES_SHOTS);
    // Does nothing when the folder is already there, so each shot can call this.
    std::filesystem::create_directories(folder);
    return folder;
}

// A PNG of the window as the screen shows it.
inline void shot(wxWindow* window, std::string const& name) {
    // The picture is copied from the screen, not drawn by the window, so another window lying on
    // top would end up in it.
    window->Raise();
    window->Refresh();
    window->Update();
    // The screen shows a state once the toolkit has painted it.
    auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    // Waits out the full 300 ms rather than for a condition, so each shot costs at least that
    // long. The short sleep keeps the loop from spinning.
    while (std::chrono::steady_clock::now() < until) {
        testsupport::pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    wxRect const rect = window->GetScreenRect();
    wxBitmap picture(rect.GetWidth(), rect.GetHeight());
    {
        // The inner block ends the memory DC's hold on the bitmap before the bitmap is converted
        // below; a bitmap still selected into a DC must not be read that way.
        wxMemoryDC into(picture);
        wxScreenDC screen;
        into.Blit(0, 0, rect.GetWidth(), rect.GetHeight(), &screen, rect.GetX(), rect.GetY());
    }
    std::string const file = (shotFolder() / (name + ".png")).string();
    // Needs the PNG handler that frames_test::SetUp registers; without it SaveFile returns false
    // and the test fails here, naming the file.
    EXPECT_TRUE(picture.ConvertToImage().SaveFile(file, wxBITMAP_TYPE_PNG)) << file;
}

// The queued change records' commands, one line each ("verb arg ..."), each
// record after a line "record", as python3 reads "changequeue".
inline std::string const commands =
    "import json, sqlite3, sys\n"
    "for (v,) in sqlite3.connect(sys.argv[1]).execute('select value from changequeue order by key'):\n"
    "    print('record')\n"
    "    for c in json.loads(v):\n"
    "        print(' '.join(str(x) for x in c))\n";

// Stands for one profile from construction to destruction. It works through process-wide state
// (paths::userdata, db and the queue sink), so there must be no two at a time.
class profile_t {
public:
    profile_t() {
        // Set before the database is constructed, since file() expects storage.sqlite in this
        // folder.
        paths::userdata = (dir.path() / "profile").string();
        db.reset(new localdb::database_t());
        db->user.shard(velmora::u8string("ab"));
        // Writes each record into the queue table as soon as it is handed over. The lambda
        // captures nothing and goes through the global db, so it may only be installed while db is
        // set. The sink it replaces is kept for the destructor.
        mPrevious = zuzedozav::change_t::setQueueSink([](zuzedozav::change_t const& record) {
            std::ostringstream text;
            text << record.json();
            db->appendChange(text.str());
        });
    }
    ~profile_t() {
        // The sink goes first, because it dereferences db, which is null after the next line. The
        // temporary folder is a member and is removed only after this body, when the database has
        // been let go.
        zuzedozav::change_t::setQueueSink(mPrevious);
        db.reset();
        paths::userdata.clear();
    }
    // A copy would put the sink back and reset the global database a second time.
    profile_t(profile_t const&) = delete;
    profile_t& operator=(profile_t const&) = delete;

    std::string file() const { return (dir.path() / "profile" / "storage.sqlite").string(); }
    // The script runs in a process of its own and gets the database path as sys.argv[1]. It opens
    // the file while db still has it open, so it sees what has really been written there, not what
    // the program holds in memory. A failed script fails the test but still returns its output.
    std::string python(std::string const& script) const {
        auto r = testsupport::run_process({"/usr/bin/python3", "-c", script, file()});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r.out;
    }
    // Empty when nothing was queued, which is how the tests check that a step recorded nothing.
    // Values print in Python's form, so a JSON true reads "True", as in "set /UUID(...)/ flagged
    // True".
    std::string queued() const { return python(commands); }

    testsupport::temp_dir_t dir;

private:
    zuzedozav::change_t::queue_sink_t mPrevious;
};

// --- the probe type: one text field and one pick-list combo, its panels
// recording each call with what the frame had done by then

inline std::vector<std::string>& journal() {
    // One list for the whole process, shared by the probe objects and their panels. SetUp empties
    // it, and tests clear it again before a step whose calls they compare.
    static std::vector<std::string> calls;
    return calls;
}

class probe_t;

// Equality covers the basic part and both probe fields, so a change in any one of them makes two
// records differ. Comparing with another class of record throws std::bad_cast, because the cast is
// to a reference.
class probedata_t : public zuzedozav::typedata::parts::basic_t::data_t {
public:
    bool operator==(zuzedozav::typedata::basedata_t const& other) const override {
        auto const& o = dynamic_cast<probedata_t const&>(other);
        return zuzedozav::typedata::parts::basic_t::data_t::operator==(o) && value == o.value && cuisine == o.cuisine;
    }
    velmora::u8string value;
    velmora::u8string cuisine;
};

// Another record: a panel given it fails its cast.
class otherdata_t : public zuzedozav::typedata::basedata_t {
public:
    bool operator==(zuzedozav::typedata::basedata_t const& other) const override {
        // There are no fields to compare, so any two are equal. The pointer cast gives false for
        // another class instead of throwing.
        return dynamic_cast<otherdata_t const*>(&other) != nullptr;
    }
};

// Called from the panels' _fill, so the words show what the frame had done before filling: whether
// the panel was in a sizer, for an editor whether the item is new, and whether the frame was
// visible. An editor on a stored item gives " placed stored hidden"; a viewer gives " placed
// hidden", with no middle word.
inline std::string frameState(wxWindow* panel) {
    wxWindow* frame = wxGetTopLevelParent(panel);
    std::string s = panel->GetContainingSizer() ? " placed" : " loose";
    if (auto* e = dynamic_cast<editframe_t*>(frame)) s += e->isNotStored() ? " new" : " stored";
    s += frame->IsShown() ? " shown" : " hidden";
    return s;
}

class probeview_t : public viewpanel_t {
public:
    enum { ID_PANEL = 10400 };

    explicit probeview_t(wxWindow* parent) { Create(parent, ID_PANEL); }

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) override {
        // Written before the cast below, so a fill that then fails on the wrong record still
        // leaves its line.
        journal().push_back("view fill" + frameState(this));
        auto const& d = dynamic_cast<probedata_t const&>(data);
        // Both fields are handed over even when empty; leaving out the row of an empty value is up
        // to _add.
        _add(velmora::u8string("Value"), d.value);
        _add(velmora::u8string("Cuisine"), d.cuisine);
    }
};

class probeedit_t : public editpanel_t {
public:
    enum { ID_PANEL = 10401, ID_TEXT = 10402, ID_COMBO = 10403 };

    // The flag is copied when the panel is made, so changing the probe's throwingFetch later has
    // no effect on an editor already open.
    probeedit_t(wxWindow* parent, bool throwing) : mThrowing(throwing) {
        Create(parent, ID_PANEL, wxDefaultPosition, wxSize(400, 300), wxTAB_TRAVERSAL);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        text = new wxTextCtrl(this, ID_TEXT);
        combo = new wxComboBox(this, ID_COMBO);
        sizer->Add(text, 0, wxGROW | wxALL, 5);
        sizer->Add(combo, 0, wxGROW | wxALL, 5);
        SetSizer(sizer);
    }
    void fetch(zuzedozav::typedata::basedata_t& data) override {
        // Notes whether entries may be remembered during this very call. The fetches made while an
        // editor opens are expected to read "quiet".
        journal().push_back(std::string("edit fetch") + (remembersEntries() ? " remembering" : " quiet"));
        // Thrown before the record is touched, so this panel leaves no half-fetched values behind.
        if (mThrowing) throw std::bad_cast();
        auto& d = dynamic_cast<probedata_t&>(data);
        d.value = gui::utf(text->GetValue());
        d.cuisine = _fetch(combo, lists::cuisines());
    }
    void onPostNavigate(wxCommandEvent&) override { journal().push_back("post navigate"); }
    void onNavigate(wxNavigationKeyEvent&) override { journal().push_back("navigate"); }

    wxTextCtrl* text;
    wxComboBox* combo;

protected:
    void _fill(zuzedozav::typedata::basedata_t const& data, zuzedozav::typedata::extradata_t const*) override {
        journal().push_back("edit fill" + frameState(this));
        auto const& d = dynamic_cast<probedata_t const&>(data);
        // Unlike SetValue, ChangeValue sends no text event, so filling the box does not look like
        // typing.
        text->ChangeValue(gui::wx(d.value));
        _update(combo, d.cuisine, lists::cuisines());
    }

private:
    bool mThrowing;
};

// A note-typed object with the probe's record and panels.
class probe_t final : public zuzedozav::typedata::basetype_t {
public:
    // Probe items are stored as ordinary notes, so their frames also use the window sizes kept for
    // the Note type.
    zuzedozav::type::type_t type() const override { return zuzedozav::type::note; }
    void readblock(zuzedozav::block_t const& block) override {
        mData.readblock_basic_t(block);
        mData.value = block.prop("text").asString();
        mData.cuisine = block.prop("cuisine").asString();
    }
    void writeblock(zuzedozav::block_t& block) const override {
        // Must write the same properties readblock reads; a key missing on either side would lose
        // its value between the database and the record.
        mData.writeblock_basic_t(block);
        block.prop("text") = mData.value;
        block.prop("cuisine") = mData.cuisine;
    }
    viewpanel_t* _makeView(viewframe_t* frame) const override {
        // Noted even when no panel follows, so the journal shows that the frame asked.
        journal().push_back("makeView");
        return noPanel ? nullptr : new probeview_t(frame);
    }
    editpanel_t* _makeEdit(editframe_t* frame) const override {
        journal().push_back("makeEdit");
        return noPanel ? nullptr : new probeedit_t(frame, throwingFetch);
    }
    using basetype_t::_data;
    zuzedozav::typedata::basedata_t& _data() override {
        // Gives the panels a record whose cast throws std::bad_cast. Reading and writing blocks
        // still uses mData, so the item itself loads normally.
        if (wrongRecord) return mOther;
        return mData;
    }
    boost::shared_ptr<zuzedozav::typedata::basedata_t> _newdata() const override {
        return boost::make_shared<probedata_t>();
    }

    static boost::shared_ptr<probe_t> make(zuzedozav::block_t const& block) {
        // Owned from the start, as the factory owns its objects.
        boost::shared_ptr<probe_t> p = boost::make_shared<probe_t>();
        p->_init(block, zuzedozav::uuid_t());
        return p;
    }
    static boost::shared_ptr<probe_t> fresh() {
        // An empty object brings no identifier, so the probe counts as a new item, not yet stored.
        return make(zuzedozav::block_t(velmora::json_t(velmora::json::EmptyObject), false));
    }

    // Set these three after make() and before opening a frame: the first two are read when a panel
    // is built, wrongRecord at each call of _data().
    bool throwingFetch = false;
    bool noPanel = false;
    bool wrongRecord = false;
    // Public so that a test can look into the record itself, for instance after a failed store.
    probedata_t mData;
    otherdata_t mOther;
};

// Per test: the profile, the catalogue with its pictures, a scripted prompt
// and the clock.
class frames_test : public testsupport::gui_test {
protected:
    void SetUp() override {
        gui_test::SetUp();
        // The handlers are registered for the whole process, so they are added only if an earlier
        // test has not done so.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
        profile = std::make_unique<profile_t>();
        zuzedozav::type::_init();
        typeinfo = zuzedozav::type::singleton();
        zuzedozav::type::setPictureSources(
            boost::make_shared<zip::resource_t>(boost::filesystem::path(BRINDLE_SOURCE_DIR "/resources/icons.zip")),
            {});
        prompt = std::make_unique<testsupport::scripted_prompt_t>();
        // The lambda holds this fixture, so TearDown must put the previous clock back before the
        // fixture is destroyed.
        previousClock = editframe_t::setClock([this] { return clockNow; });
        journal().clear();
    }
    void TearDown() override {
        // Goes first, while the clock, prompt, catalogue and database are still there; after it
        // SetUp's steps are undone, with the database last.
        gui_test::TearDown();
        editframe_t::setClock(previousClock);
        prompt.reset();
        zuzedozav::type::setPictureSources(nullptr, {});
        typeinfo.reset();
        profile.reset();
    }

    // Every open frame of the class, top-level windows in the toolkit's order.
    template <class frame_t>
    std::vector<frame_t*> open() const {
        std::vector<frame_t*> found;
        // A frame that has been destroyed stays in the toolkit's list until the event loop deletes
        // it. Leaving out those already scheduled gives the right count even before the next pump.
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* f = dynamic_cast<frame_t*>(w); f && !wxTheApp->IsScheduledForDestruction(f))
                found.push_back(f);
        return found;
    }

    // Sends the event straight to the button without looking at whether it is enabled or shown,
    // then pumps. A frame the click closed may be deleted by the time this returns, so its pointer
    // must not be used afterwards.
    void click(wxWindow* button) {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
        testsupport::pump();
    }

    std::unique_ptr<profile_t> profile;
    std::unique_ptr<testsupport::scripted_prompt_t> prompt;
    // Read anew at each call of the clock, so a test lets time pass by adding to it.
    std::int64_t clockNow = 1000000;
    editframe_t::clockfn_t previousClock;
};

}  // namespace itemframes
