// The "may have been changed" warning and View Current against the stand-in
// with sync rounds: the user's own OK and the service's echo of it warn no
// viewer or editor left open over the round, while another device's change
// does; an edit made over another device's change keeps that change and
// sends only what the user changed, also in a list edited through its list
// editor. Every road to an editor (a viewer's Edit,
// the list's and the menu's Edit, an attachment's Edit in the attachments
// editor) opens it on the item as stored now, and an open viewer shows
// another device's change at once.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/signals2/connection.hpp>
#include <wx/bmpbuttn.h>
#include <wx/stattext.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "attachments_fixture.h"
#include "dialogs/editbook.h"
#include "dialogs/editframe.h"
#include "dialogs/editgenericlist.h"
#include "dialogs/editnote_toolbar.h"
#include "dialogs/viewhtml.h"
#include "dialogs/viewnote.h"
#include "standin_frames_fixture.h"
#include "velmora/iter.h"
#include "zuzedozav/block.h"

using namespace itemframes;
using namespace zuzedozav;
using namespace zuzedozav::typedata;

namespace {

using vwarn = viewframe_t::warning_t;
using ewarn = editframe_t::warning_t;

// Its id in the editor's changed-warning row.

class GuiEditCurrent : public standin_frames_test {
protected:
    void SetUp() override {
        standin_frames_test::SetUp();
        std::string const note = standinItem("Note");
        ASSERT_FALSE(note.empty());
        wire = parse(note)["uuid"].asString().native();
        id = uuid_t(wire);
    }

    // Another device sets `prop` of the item on the stand-in to `value`
    // (JSON text).
    void elsewhere(std::string const& prop, std::string const& value) {
        service->control("POST", "change",
                         R"({"commands": [["set", ")" + wire + R"(", ")" + prop + R"(", )" + value + "]]}");
    }
    // Counts the item's change signals that reach `frame` (from any
    // thread): the echo must reach it for its silence to mean anything.
    template <class frame_t>
    void listen(frame_t* frame) {
        heard = std::make_shared<std::atomic<int>>(0);
        listening = frame->beacon().signal().connect([count = heard] { ++*count; });
    }
    // What the toolkit has posted (the beacons' messages) is handled.
    void settle() {
        auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < until) testsupport::pump();
    }
    editframe_t* editor() {
        object_t o = load(id);
        EXPECT_TRUE(o);
        if (!o) return nullptr;
        editframe_t* frame = o->edit(wxPoint(20, 20), nullptr);
        testsupport::pump();
        return frame;
    }
    viewframe_t* viewer() {
        object_t o = load(id);
        EXPECT_TRUE(o);
        if (!o) return nullptr;
        viewframe_t* frame = o->view(wxPoint(460, 20), nullptr);
        testsupport::pump();
        return frame;
    }
    // The user renames the item in an editor and presses OK.
    void renameAndOk(std::string const& name) {
        editframe_t* frame = editor();
        ASSERT_TRUE(frame);
        frame->titleBox()->SetValue(wxString::FromUTF8(name));
        click(frame->okButton());
        testsupport::pump();
        ASSERT_TRUE(open<editframe_t>().empty());
        ASSERT_EQ(block_t(id, override::local).name().native(), name);
    }
    // The stand-in has `name` and the round brought it down again.
    void expectEchoed(std::string const& name) {
        EXPECT_EQ(parse(standinItem("Note", wire))["name"].asString().native(), name);
        EXPECT_EQ(block_t(id, override::server).name().native(), name);
    }

    // The list editor that `button` opens runs its own loop: `steps` act on
    // it once it shows, and end it.
    void throughListEditor(wxWindow* button, std::function<void(editgenericlist_t&)> const& steps) {
        ASSERT_TRUE(button);
        bool seen = false;
        wxTimer driver;
        driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* w : wxTopLevelWindows) {
                auto* d = dynamic_cast<editgenericlist_t*>(w);
                if (!d || !d->IsModal()) continue;
                driver.Stop();
                seen = true;
                steps(*d);
                return;
            }
        });
        driver.Start(20);
        click(button);
        driver.Stop();
        EXPECT_TRUE(seen);
    }
    static void press(wxWindow* dialog, int id) {
        wxCommandEvent event(wxEVT_BUTTON, id);
        dialog->GetEventHandler()->ProcessEvent(event);
    }
    // The stand-in's note text now.
    std::string servedText() {
        return parse(standinItem("Note", wire))["properties"]["text"].asString().native();
    }

    std::string wire;
    uuid_t id;
    std::shared_ptr<std::atomic<int>> heard;
    boost::signals2::scoped_connection listening;
};

// The body of a note shown in a viewer, as plain text.
std::string shownBody(viewframe_t* view) {
    auto* panel = dynamic_cast<viewnote_t*>(view->getContent());
    return panel ? gui::utf(panel->bodyHtml->ToText()).native() : std::string();
}

// The body of a note (or note attachment) in an editor.
wxRichTextCtrl* body(editframe_t* frame) {
    auto* panel = frame ? dynamic_cast<editnote_toolbar_t*>(frame->getContent()) : nullptr;
    return panel ? panel->body() : nullptr;
}

// Types `text` at the end of an editor's body with real keys.
void typeAtEnd(wxRichTextCtrl* into, std::string const& text) {
    into->SetFocus();
    testsupport::pumpUntil([&] { return wxWindow::FindFocus() == into; }, std::chrono::seconds(2));
    into->SetInsertionPointEnd();
    wxUIActionSimulator sim;
    sim.Text(text.c_str());
    testsupport::pumpUntil([&] { return gui::utf(into->GetValue()).native().find(text) != std::string::npos; },
                           std::chrono::seconds(5));
}

}  // namespace

TEST_F(GuiEditCurrent, EveryRoadOpensTheEditorOnTheTextAnotherDeviceLeft) {
    struct road_t {
        std::string name;
        std::string written;  // by the other device, as the editor shows it
        std::function<editframe_t*(std::string const&)> open;
    };
    std::vector<road_t> const roads = {
        // A viewer open over the sync: it shows the change, and its Edit
        // opens on it.
        {"the viewer's Edit", "written on the viewer road",
         [this](std::string const& written) -> editframe_t* {
             viewframe_t* view = viewer();
             if (!view) return nullptr;
             std::string const before = shownBody(view);
             EXPECT_NE(before.find("note text"), std::string::npos) << before;
             elsewhere("rich", "true");
             elsewhere("text", "\"<p>" + written + "</p>\"");
             if (!round()) return nullptr;
             EXPECT_TRUE(testsupport::pumpUntil([&] { return view->warningShown() == vwarn::changed; },
                                                std::chrono::seconds(5)));
             EXPECT_NE(shownBody(view).find(written), std::string::npos) << shownBody(view);
             EXPECT_TRUE(view->editButton()->IsEnabled());
             click(view->editButton());
             auto const editors = open<editframe_t>();
             EXPECT_TRUE(open<viewframe_t>().empty());
             return editors.size() == 1 ? editors[0] : nullptr;
         }},
        // The list's Edit and Items > Edit open the item by its identifier.
        {"the list's Edit", "written on the list road",
         [this](std::string const& written) -> editframe_t* {
             // A viewer of the old copy stays open beside it.
             viewframe_t* view = viewer();
             if (!view) return nullptr;
             elsewhere("rich", "true");
             elsewhere("text", "\"<p>" + written + "</p>\"");
             if (!round()) return nullptr;
             canedit_t::xedit(id);
             testsupport::pump();
             auto const editors = open<editframe_t>();
             view->Destroy();
             return editors.size() == 1 ? editors[0] : nullptr;
         }},
    };
    for (road_t const& road : roads) {
        SCOPED_TRACE(road.name);
        std::string const& written = road.written;
        editframe_t* frame = road.open(written);
        ASSERT_TRUE(frame);
        wxRichTextCtrl* text = body(frame);
        ASSERT_TRUE(text);
        EXPECT_EQ(gui::utf(text->GetValue()).native(), written);
        typeAtEnd(text, " word");
        click(frame->okButton());
        testsupport::pump();
        ASSERT_TRUE(open<editframe_t>().empty());
        ASSERT_TRUE(round());
        std::string const served = servedText();
        EXPECT_NE(served.find(written + " word"), std::string::npos) << served;
        EXPECT_EQ(served.find("note text"), std::string::npos) << served;
        settle();
    }
}

TEST_F(GuiEditCurrent, OwnOkAndItsEchoDoNotWarnAViewerButAnotherDevicesChangeDoes) {
    renameAndOk("Renamed here");
    viewframe_t* view = viewer();
    ASSERT_TRUE(view);
    EXPECT_EQ(gui::utf(view->titleLabel()->GetLabelText()).native(), "Renamed here");
    listen(view);

    ASSERT_TRUE(round());
    expectEchoed("Renamed here");
    settle();
    EXPECT_GT(*heard, 0);
    EXPECT_EQ(view->warningShown(), vwarn::none);
    EXPECT_FALSE(view->reloadButton()->IsShown());

    elsewhere("name", R"("Renamed elsewhere")");
    ASSERT_TRUE(round());
    EXPECT_TRUE(testsupport::pumpUntil([&] { return view->warningShown() == vwarn::changed; },
                                       std::chrono::seconds(5)));
    EXPECT_TRUE(view->reloadButton()->IsShown());
}

TEST_F(GuiEditCurrent, AFlagOverAnotherDevicesRenameKeepsItAndSendsOnlyTheFlag) {
    editframe_t* frame = editor();
    ASSERT_TRUE(frame);
    ASSERT_FALSE(frame->isFlagged());
    ASSERT_EQ(frame->warningShown(), ewarn::none);

    elsewhere("name", R"("Renamed elsewhere")");
    elsewhere("text", R"("<p>written elsewhere</p>")");
    ASSERT_TRUE(round());
    ASSERT_EQ(block_t(id, override::local).name().native(), "Renamed elsewhere");
    EXPECT_TRUE(testsupport::pumpUntil([&] { return frame->warningShown() == ewarn::changed; },
                                       std::chrono::seconds(5)));

    // View Current: the item as stored now, beside the editor.
    wxWindow* viewCurrent = frame->FindWindow(editframe_t::ID_VIEW_CURRENT);
    ASSERT_TRUE(viewCurrent);
    click(viewCurrent);
    ASSERT_EQ(open<viewframe_t>().size(), 1u);
    EXPECT_EQ(gui::utf(open<viewframe_t>()[0]->titleLabel()->GetLabelText()).native(), "Renamed elsewhere");
    EXPECT_EQ(frame->warningShown(), ewarn::none);

    click(frame->flagButton());
    EXPECT_TRUE(frame->isFlagged());
    ASSERT_EQ(profile->queued(), "");
    std::size_t const sentBefore = count_of(received(), "\n");
    click(frame->okButton());
    testsupport::pump();
    EXPECT_TRUE(open<editframe_t>().empty());

    block_t const local(id, override::local);
    ASSERT_FALSE(local.isNull());
    EXPECT_EQ(local.name().native(), "Renamed elsewhere");
    EXPECT_EQ(local.prop("text").asString().native(), "<p>written elsewhere</p>");
    EXPECT_TRUE(local.prop("flagged").asBool(false));
    EXPECT_EQ(profile->queued(), "record\nset " + wire + " flagged True\n");

    ASSERT_TRUE(round());
    auto const sent = sentSince(sentBefore);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], R"(["set", ")" + wire + R"(", "flagged", true])");
    velmora::json_t const served = parse(standinItem("Note", wire));
    EXPECT_EQ(served["name"].asString().native(), "Renamed elsewhere");
    EXPECT_EQ(served["properties"]["text"].asString().native(), "<p>written elsewhere</p>");
    EXPECT_TRUE(served["properties"]["flagged"].asBool(false));
}

TEST_F(GuiEditCurrent, AnEditorOpenedRightAfterOwnOkIsNotWarnedByItsUpload) {
    renameAndOk("Renamed here");
    editframe_t* frame = editor();
    ASSERT_TRUE(frame);
    EXPECT_EQ(gui::utf(frame->titleBox()->GetValue()).native(), "Renamed here");
    listen(frame);

    ASSERT_TRUE(round());
    expectEchoed("Renamed here");
    settle();
    EXPECT_GT(*heard, 0);
    EXPECT_EQ(frame->warningShown(), ewarn::none);

    // The same editor still hears another device.
    elsewhere("name", R"("Renamed elsewhere")");
    ASSERT_TRUE(round());
    EXPECT_TRUE(testsupport::pumpUntil([&] { return frame->warningShown() == ewarn::changed; },
                                       std::chrono::seconds(5)));
}

TEST_F(GuiEditCurrent, TheListEditorOverAnotherDevicesGenresSendsOnlyTheUsersChange) {
    std::string const book = parse(standinItem("Book"))["uuid"].asString().native();
    ASSERT_FALSE(book.empty());
    auto setElsewhere = [&](std::string const& genres) {
        service->control("POST", "change",
                         R"({"commands": [["set", ")" + book + R"(", "genres", )" + genres + "]]}");
    };
    auto shown = [](velmora::json_t const& genres) {
        std::string s;
        for (auto i = velmora::makeiter(genres); i; ++i) s += (s.empty() ? "" : " ") + i->asString().native();
        return s;
    };
    auto served = [&] { return shown(parse(standinItem("Book", book))["properties"]["genres"]); };
    auto bookEditor = [&]() -> editframe_t* {
        object_t o = load(uuid_t(book));
        if (!o) return nullptr;
        editframe_t* frame = o->edit(wxPoint(20, 20), nullptr);
        testsupport::pump();
        return frame;
    };
    // Not in the list editor's order.
    setElsewhere(R"(["mystery", "fiction"])");
    ASSERT_TRUE(round());

    // Untouched: nothing recorded, nothing sent, the other device's genre kept.
    editframe_t* frame = bookEditor();
    ASSERT_TRUE(frame);
    setElsewhere(R"(["mystery", "fiction", "poetry"])");
    ASSERT_TRUE(round());
    std::size_t sentBefore = count_of(received(), "\n");
    throughListEditor(frame->FindWindow(editbook_t::ID_EDIT_GENRES),
                      [](editgenericlist_t& d) { press(&d, wxID_OK); });
    click(frame->okButton());
    testsupport::pump();
    ASSERT_TRUE(open<editframe_t>().empty());
    EXPECT_EQ(profile->queued(), "");
    ASSERT_TRUE(round());
    EXPECT_TRUE(sentSince(sentBefore).empty());
    EXPECT_EQ(served(), "mystery fiction poetry");

    // A genre added: one list sent, the other device's new genre in it.
    frame = bookEditor();
    ASSERT_TRUE(frame);
    setElsewhere(R"(["mystery", "fiction", "poetry", "drama"])");
    ASSERT_TRUE(round());
    sentBefore = count_of(received(), "\n");
    throughListEditor(frame->FindWindow(editbook_t::ID_EDIT_GENRES), [](editgenericlist_t& d) {
        d.newBox()->SetValue("horror");
        wxCommandEvent enter(wxEVT_TEXT_ENTER, d.newBox()->GetId());
        enter.SetEventObject(d.newBox());
        d.newBox()->GetEventHandler()->ProcessEvent(enter);
        press(&d, wxID_OK);
    });
    click(frame->okButton());
    testsupport::pump();
    ASSERT_TRUE(round());
    std::vector<std::string> const sent = sentSince(sentBefore);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], R"(["set", ")" + book + R"(", "genres", ["mystery", "fiction", "poetry", "horror", "drama"]])");
    EXPECT_EQ(served(), "mystery fiction poetry horror drama");
    EXPECT_EQ(shown(block_t(uuid_t(book), override::local).prop("genres")), served());
}

namespace {

// An account whose "Task 3" carries a note attachment (among one of every kind).
class GuiEditCurrentAttachment : public standin_frames_test {
protected:
    std::vector<std::string> standinArguments() const override {
        return {"--items", "20", "--attachment-kinds", "--system-data"};
    }
    void SetUp() override {
        standin_frames_test::SetUp();
        velmora::json_t const account = parse(service->control("GET", "account"));
        for (velmora::json_t const& i : account["items"])
            if (i["name"].asString().native() == "Task 3") {
                parentWire = i["uuid"].asString().native();
                noteWire = i["properties"]["attachments"][0]["uuid"].asString().native();
            }
        ASSERT_FALSE(parentWire.empty());
        ASSERT_FALSE(noteWire.empty());
    }
    // The stand-in's text of the note attachment.
    std::string servedText() {
        velmora::json_t const account = parse(service->control("GET", "account"));
        for (velmora::json_t const& i : account["items"])
            if (i["uuid"].asString().native() == parentWire)
                for (velmora::json_t const& a : i["properties"]["attachments"])
                    if (a["uuid"].asString().native() == noteWire) return a["properties"]["text"].asString().native();
        return {};
    }

    std::string parentWire;
    std::string noteWire;
};

}  // namespace

// The item's editor was open before another device changed the note
// attachment's text; the attachment's editor, opened from the item editor's
// attachments, starts from that text, and the word added goes onto it.
TEST_F(GuiEditCurrentAttachment, AnAttachmentsEditorOpensOnTheTextAnotherDeviceLeft) {
    using namespace attachmentstest;
    object_t parent = load(uuid_t(parentWire));
    ASSERT_TRUE(parent);
    editframe_t* frame = parent->edit(wxPoint(20, 20), nullptr);
    parent.reset();
    ASSERT_TRUE(frame);
    testsupport::pump();

    service->control("POST", "change",
                     R"({"commands": [["set", ")" + noteWire + R"(", "text", "written elsewhere"]]})");
    ASSERT_TRUE(round());
    EXPECT_TRUE(testsupport::pumpUntil([&] { return frame->warningShown() == ewarn::changed; },
                                       std::chrono::seconds(5)));

    std::string shown;
    script_t s;
    s.then("the attachment's editor", [] {
        auto* d = modal<editattachments_t>();
        ASSERT_TRUE(d);
        ASSERT_FALSE(d->rowsShown().empty());
        queueClick(d->rowsShown()[0].editButton);
    });
    s.then("a word added", [&] {
        wxRichTextCtrl* text = body(modal<editframe_t>());
        ASSERT_TRUE(text);
        shown = gui::utf(text->GetValue()).native();
        text->SetInsertionPointEnd();
        text->WriteText(" word");
        queueClick(modal<editframe_t>()->okButton());
    });
    s.then("OK", [] { queueClick(modal<editattachments_t>()->FindWindow(wxID_OK)); });
    queueMenu(frame, 44);
    ASSERT_TRUE(s.run());
    EXPECT_EQ(shown, "written elsewhere");

    click(frame->okButton());
    testsupport::pump();
    ASSERT_TRUE(open<editframe_t>().empty());
    ASSERT_TRUE(round());
    EXPECT_EQ(servedText(), "written elsewhere word");
}

// A sync while the attachments editor is open from a viewer brings another
// device's rename: confirming the attachments keeps the rename in the local
// copy and sends only the attachment's change.
TEST_F(GuiEditCurrentAttachment, TheAttachmentsEditorsOkGoesOntoTheItemAsStoredNow) {
    using namespace attachmentstest;
    uuid_t const parent(parentWire);
    object_t o = load(parent);
    ASSERT_TRUE(o);
    viewframe_t* view = o->view(wxPoint(20, 20), nullptr);
    o.reset();
    ASSERT_TRUE(view);
    testsupport::pump();
    std::size_t const sentBefore = count_of(received(), "\n");

    script_t s;
    s.then("a sync brings a rename", [&] {
        service->control("POST", "change",
                         R"({"commands": [["set", ")" + parentWire + R"(", "name", "Renamed elsewhere"]]})");
        ASSERT_TRUE(round());
        ASSERT_EQ(block_t(parent, override::local).name().native(), "Renamed elsewhere");
        auto* d = modal<editattachments_t>();
        ASSERT_TRUE(d);
        queueClick(d->rowsShown()[0].editButton);
    });
    s.then("a word added", [] {
        wxRichTextCtrl* text = body(modal<editframe_t>());
        ASSERT_TRUE(text);
        text->SetInsertionPointEnd();
        text->WriteText(" word");
        queueClick(modal<editframe_t>()->okButton());
    });
    s.then("OK", [] { queueClick(modal<editattachments_t>()->FindWindow(wxID_OK)); });
    queueClick(view->attachmentsButton());
    ASSERT_TRUE(s.run());

    EXPECT_EQ(block_t(parent, override::local).name().native(), "Renamed elsewhere");
    ASSERT_TRUE(round());
    for (std::string const& c : sentSince(sentBefore)) EXPECT_EQ(c.find("\"name\""), std::string::npos) << c;
    EXPECT_EQ(servedText(), "first line 2\nsecond word");
    EXPECT_EQ(block_t(parent, override::local).name().native(), "Renamed elsewhere");
    view->Destroy();
    testsupport::pump();
}
