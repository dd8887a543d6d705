// The content list's tests: a real storage.sqlite in a profile of its own,
// filled with a notebook and its notes and tasks, and a holder in a frame on
// the test display. Windows close after each test (gui_test), then the
// program-wide objects go.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "../../core/json_text.h"
#include "constants.h"
#include "globals.h"
#include "gui/contentlist/contentlistholder.h"
#include "gui/contentlist/contentlistwindow.h"
#include "guisupport.h"
#include "localdb.h"
#include "oauth.h"
#include "scripted_prompt.h"
#include "testsupport.h"
#include "utility/zipresource.h"
#include "zuzedozav/block.h"
#include "zuzedozav/service/zuzedozav.h"

namespace contentlisttest {

// The number appears in hexadecimal in the first and last groups, so different numbers give
// different identifiers: 1000 becomes 000003e8-0000-4000-8000-0000000003e8. The 36 characters and
// the terminator fit the buffer.
inline std::string uuidText(unsigned n)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-0000-4000-8000-%012x", n, n);
    return buf;
}

// Items share this number space, so a test must not add an item numbered 1000; it would have the
// notebook's own identifier.
inline const std::string notebookId = uuidText(1000);
inline constexpr auto allTypes = static_cast<zuzedozav::type::type_t>(zuzedozav::type::everything);

// Filled by position, so the order of the fields matters to the tests; trailing ones may be left
// out and take their defaults.
struct itemspec_t {
    unsigned n;
    std::string type;  // raw type name
    std::string title;
    long long created;  // ms
    bool inNotebook = true;
    std::vector<std::string> tags = {};
    bool complete = false;
    bool flagged = false;
};

// Sets up the globals that the list code reads, in the order they depend on each other, and offers
// helpers to store items and show a list. A derived class that overrides SetUp must call this one
// before it stores anything.
class list_test : public testsupport::gui_test {
protected:
    void SetUp() override
    {
        gui_test::SetUp();
        // Set before the database is created, which takes no path of its own and keeps its file
        // under this directory.
        paths::userdata = (dir.path() / "p").string();
        std::filesystem::create_directories(paths::userdata.string());
        db.reset(new localdb::database_t());
        zuzedozav::type::setPictureSources(
            boost::make_shared<zip::resource_t>(boost::filesystem::path(BRINDLE_SOURCE_DIR "/resources/icons.zip")), {});
        svc.reset(new zuzedozav_t(constants::oauthInfo, oauth::token_t("key", "secret")));
        store("{\"uuid\":\"/UUID(" + notebookId +
              ")/\",\"type\":\"/Type(Workbook)/\",\"name\":\"Home\",\"modified\":\"/Date(1600000000000)/\","
              "\"properties\":{}}");
    }
    void TearDown() override
    {
        gui_test::TearDown();
        zuzedozav::type::setPictureSources(nullptr, {});
        svc.reset();
        db.reset();
        // The directory belongs to this test object, so the global path must not go on naming it
        // after the test.
        paths::userdata.clear();
    }
    // A failed ASSERT leaves only this function: the test is marked as failed but carries on with
    // its next line.
    static void store(const std::string& text)
    {
        ASSERT_TRUE(db->addOrUpdate(zuzedozav::block_t(coretest::parse(text)), zuzedozav::override::server));
    }
    // Builds the item's JSON by joining text. Type, title and tags go in unescaped, so a quote or
    // backslash in them has to be escaped by the caller. The creation time also serves as the
    // modification time.
    static void add(const itemspec_t& s)
    {
        std::string tags;
        for (const auto& t : s.tags)
            tags += (tags.empty() ? "\"" : ",\"") + t + "\"";
        const std::string stamp = std::to_string(s.created);
        store("{\"uuid\":\"/UUID(" + uuidText(s.n) + ")/\",\"type\":\"/Type(" + s.type + ")/\",\"name\":\"" + s.title +
              "\",\"created\":\"/Date(" + stamp + ")/\",\"modified\":\"/Date(" + stamp +
              ")/\",\"properties\":{\"workbooks\":[" + (s.inNotebook ? "\"" + notebookId + "\"" : std::string()) +
              "],\"tags\":[" + tags + "],\"complete\":" + (s.complete ? "true" : "false") +
              ",\"flagged\":" + (s.flagged ? "true" : "false") + "}}");
    }
    // A frame holding a list, shown and laid out.
    gui::contentlistholder_t* makeList()
    {
        // Always makes a new frame and overwrites the pointer, so an earlier frame is no longer
        // reachable through it.
        frame = new wxFrame(nullptr, wxID_ANY, "list", wxDefaultPosition, wxSize(640, 480));
        auto* holder = new gui::contentlistholder_t(frame, 300);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(holder, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        testsupport::pump();
        return holder;
    }
    // The titles of the shown rows, labels in brackets.
    static std::vector<std::string> shown(const gui::contentlistwindow_t* list)
    {
        // A label titled Today comes out as [Today], which lets one list of strings check both the
        // order and the kind of the rows.
        std::vector<std::string> out;
        for (const auto& row : list->visibleRows())
            out.push_back(row.isLabel() ? "[" + row.summary.title.string() + "]" : row.summary.title.string());
        return out;
    }
    std::string storage() const { return (std::filesystem::path(paths::userdata.string()) / "storage.sqlite").string(); }

    // Destroyed with the test object, after TearDown has released the database that keeps its file
    // there.
    testsupport::temp_dir_t dir;
    // Null until a test makes a window. It is not deleted here, as the base class closes the
    // windows.
    wxFrame* frame = nullptr;
};

}  // namespace contentlisttest
