// The attachments editor end to end: an item synced from the stand-in with
// attachments of every kind, a link added and a photo deleted through the
// real viewer; the change reaches the stand-in as commands on the parent and
// the next download brings back the same list, compared by value in python3.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <boost/make_shared.hpp>

#include "attachments_fixture.h"
#include "dialogs/editattachment.h"
#include "dialogs/viewframe.h"
#include "dialogs_fixture.h"
#include "scripted_prompt.h"
#include "utility/zipresource.h"
#include "zuzedozav/type.h"
#include "zuzedozav/typedata/basetype.h"

using namespace attachmentstest;

namespace {

// The test drives one set of attachment edits through the whole chain and back. It connects to the
// service, checks that the service and the local store start from the same seven attachments, then
// queues dialog steps in a script and runs them while the viewer's list dialog is open. A call to
// round() then carries the change out and brings the new state in, and the account is read again
// to check the commands and the resulting list. The fixture sets up image handlers and picture
// sources around that, on top of the profile handling of its base.
class GuiAttachmentsSync : public dialogstest::profile_test {
protected:
    void SetUp() override {
        profile_test::SetUp();
        // Handlers stay registered for the life of the process, so a missing PNG handler shows
        // that no earlier test has loaded them.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
        zuzedozav::type::_init();
        // This goes through a static call, so the setting would outlast the test; TearDown puts
        // null back before the base is torn down.
        zuzedozav::type::setPictureSources(
            boost::make_shared<zip::resource_t>(boost::filesystem::path(BRINDLE_SOURCE_DIR "/resources/icons.zip")),
            {});
    }
    void TearDown() override {
        zuzedozav::type::setPictureSources(nullptr, {});
        profile_test::TearDown();
    }
};

// The JSON text in a canonical form (keys sorted), by python3.
std::string canonical(std::string const& json) {
    // The JSON goes in as an argument, not pasted into the script, so its quotes and backslashes
    // need no escaping for Python. Key order stops mattering, as {"b": 1, "a": 2} prints with a
    // first, but the order of list elements still counts.
    auto r = testsupport::run_python("import json, sys\nprint(json.dumps(json.loads(sys.argv[1]), sort_keys=True))\n",
                                     {json});
    // An EXPECT is used since ASSERT macros cannot return from a function that yields a value. It
    // also keeps two failed runs, both with empty output, from passing as equal.
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.out;
}

}  // namespace

TEST_F(GuiAttachmentsSync, ALinkAddedAndAPhotoDeletedComeBackEqual) {
    connect({"--items", "20", "--attachment-kinds"});
    testsupport::scripted_prompt_t prompt;
    velmora::json_t const account = dialogstest::parse(service->control("GET", "account"));
    // The generator's third item carries one attachment of every kind and state.
    std::string parentText;
    // This stays null if no item is named Task 3; the assertions after the loop then end the test
    // before original[3] is read.
    velmora::json_t original(velmora::json::Null);
    for (velmora::json_t const& i : account["items"])
        if (i["name"].asString().string() == "Task 3") {
            parentText = i["uuid"].asString().string();
            original = i["properties"]["attachments"];
        }
    ASSERT_FALSE(parentText.empty());
    ASSERT_EQ(original.size(), 7u);
    std::vector<std::string> kinds;
    for (velmora::json_t const& a : original) kinds.push_back(a["type"].asString().string());
    EXPECT_EQ(kinds, (std::vector<std::string>{"/Type(Note)/", "/Type(Hyperlink)/", "/Type(Video)/", "/Type(Photo)/",
                                               "/Type(Photo)/", "/Type(File)/", "/Type(File)/"}));
    zuzedozav::uuid_t const parent(parentText);
    // The local copy must already hold the seven too, so that any later difference comes from the
    // edits made here.
    ASSERT_EQ(zuzedozav::block_t(parent, zuzedozav::override::local).prop("attachments").size(), 7u);

    viewframe_t* viewer = zuzedozav::typedata::load(parent)->view(wxDefaultPosition, nullptr);
    ASSERT_TRUE(viewer);
    script_t s;
    s.then("new link", [] { queueMenu(modal<editattachments_t>(), 62); });
    s.then("its editor", [] {
        auto* e = modal<editframe_t>();
        ASSERT_TRUE(e);
        auto* p = dynamic_cast<editattachment_t*>(e->getContent());
        ASSERT_TRUE(p);
        p->urlBox()->SetValue("https://example.org/new");
        // The two escaped bytes are an e with an acute accent in UTF-8, which checks that
        // non-ASCII text survives the trip to the service.
        p->titleBox()->SetValue(wxString::FromUTF8("New link \xc3\xa9"));
        queueClick(e->okButton());
    });
    s.then("delete the photo on a website", [&] {
        auto* d = modal<editattachments_t>();
        // Seven from the download plus the new link, which is listed before anything is stored.
        // Row 3 matches original[3], whose id the delete command must carry later.
        ASSERT_EQ(d->rowsShown().size(), 8u);
        EXPECT_EQ(d->rowsShown()[3].titleText->GetLabelText(), "Photo 2");
        // The answer has to be in place before the click that raises the question.
        prompt.expect("Confirm", wxYES);
        queueClick(d->rowsShown()[3].deleteButton);
    });
    s.then("OK", [] { queueClick(modal<editattachments_t>()->FindWindow(wxID_OK)); });
    // The steps are registered before this click is queued, and run() then works through them once
    // the dialog is up.
    queueClick(viewer->attachmentsButton());
    ASSERT_TRUE(s.run());
    viewer->Destroy();
    testsupport::pump();

    ASSERT_TRUE(round());
    velmora::json_t const after = dialogstest::parse(service->control("GET", "account"));
    // What the stand-in got: the photo deleted as an item, the link made as
    // one and added to the parent's attachments; nothing else.
    std::string const photo = original[3]["uuid"].asString().string();
    std::string link;
    std::vector<std::string> verbs;
    // Commands come as a list of bodies, each a list of arrays with the verb first. The target id
    // is at index 1 for delete, set and add, while create has the new id at index 2.
    for (velmora::json_t const& body : after["commands"])
        for (velmora::json_t const& c : body) {
            std::string const verb = c[0].asString().string();
            verbs.push_back(verb);
            if (verb == "delete") {
                EXPECT_EQ(c[1].asString().string(), photo);
            }
            // The later checks compare against this id, so a set or add that came before its
            // create would meet an empty string and fail.
            if (verb == "create") link = c[2].asString().string();
            if (verb == "set") {
                EXPECT_EQ(c[1].asString().string(), link);
            }
            if (verb == "add") {
                EXPECT_EQ(c[1].asString().string(), parentText);
                EXPECT_EQ(c[2].asString().string(), "attachments");
                EXPECT_EQ(c[3].asString().string(), link);
            }
        }
    EXPECT_EQ(std::count(verbs.begin(), verbs.end(), "delete"), 1);
    EXPECT_EQ(std::count(verbs.begin(), verbs.end(), "create"), 1);
    EXPECT_EQ(std::count(verbs.begin(), verbs.end(), "add"), 1);
    // The photo leaves the parent's list through its own delete, with no remove command on the
    // parent.
    EXPECT_EQ(std::count(verbs.begin(), verbs.end(), "remove"), 0);
    velmora::json_t remote(velmora::json::Null);
    for (velmora::json_t const& i : after["items"])
        if (i["uuid"].asString().string() == parentText) remote = i["properties"]["attachments"];
    // Seven less the photo plus the link is seven again, and the link was added last, so it sits
    // at index 6.
    ASSERT_EQ(remote.size(), 7u);
    EXPECT_EQ(remote[6]["type"].asString().string(), "/Type(Hyperlink)/");
    EXPECT_EQ(remote[6]["name"].asString().string(), "New link \xc3\xa9");
    EXPECT_EQ(remote[6]["properties"]["url"].asString().string(), "https://example.org/new");
    for (velmora::json_t const& a : remote) EXPECT_NE(a["properties"]["description"].asString().string(), "Photo 2");

    // The next download stores the service's list: equal by value.
    std::ostringstream remoteText, localText;
    remoteText << remote;
    localText << zuzedozav::block_t(parent, zuzedozav::override::server).prop("attachments");
    EXPECT_EQ(canonical(localText.str()), canonical(remoteText.str()));
    EXPECT_TRUE(queued().empty());
}
