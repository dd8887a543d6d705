// Content list rows: heights by kind, summaries read from a real
// storage.sqlite, and the shared controls that go with the last copy of a
// row (ASan watches the deletes, also from inside the control's own event).
#include "gui/contentlistitem.h"

#include <filesystem>
#include <memory>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include "../core/json_text.h"
#include "globals.h"
#include "gui/activeicon.h"
#include "guisupport.h"
#include "localdb.h"
#include "pixels.h"
#include "screenshot.h"
#include "testsupport.h"
#include "utility/zipresource.h"
#include "zuzedozav/block.h"

namespace {

using gui::contentlistwindow::item_t;
using testsupport::pump;

// Stored by SetUp and looked up by the tests. The identifier used for a missing item differs only
// in its last digits.
const char* const noteUuid = "5a1d0e2c-aaaa-4000-8000-000000000041";

// Stores one note in a database of its own before each test, since a row made from an identifier
// reads its summary from the global database. No picture source is installed here, so a test sees
// rows without pictures until it sets one.
class GuiContentListItem : public testsupport::gui_test {
protected:
    void SetUp() override
    {
        gui_test::SetUp();
        paths::userdata = (dir.path() / "p").string();
        std::filesystem::create_directories(paths::userdata.string());
        db.reset(new localdb::database_t());
        const zuzedozav::block_t note(coretest::parse(
            std::string(R"({"uuid":"/UUID()") + noteUuid +
            R"()/","type":"/Type(Note)/","name":"Groceries \u00e9t\u00e9","created":"/Date(1600000000000)/",)"
            R"("modified":"/Date(1600000500000)/","deleted":false,"properties":{"text":"x","tags":["Home","work"]}})"));
        ASSERT_TRUE(db->addOrUpdate(note, zuzedozav::override::server));
    }
    void TearDown() override
    {
        // One test installs a picture source. It is removed here so that the next one starts
        // without pictures again.
        zuzedozav::type::setPictureSources(nullptr, {});
        db.reset();
        paths::userdata.clear();
        gui_test::TearDown();
    }
    testsupport::temp_dir_t dir;
};

TEST_F(GuiContentListItem, KindsAndHeights)
{
    // A label keeps the height it is given, here 21, and has neither icon nor ribbon.
    const item_t label(velmora::u8string("Yesterday"), 21);
    EXPECT_TRUE(label.isLabel());
    EXPECT_EQ(label.height, 21);
    EXPECT_EQ(label.index, -1);
    EXPECT_EQ(label.summary.title.string(), "Yesterday");
    EXPECT_FALSE(label.icon);
    EXPECT_FALSE(label.ribbon);

    const zuzedozav::uuid_t uuid{std::string(noteUuid)};
    const item_t row(uuid, 17, 32);
    EXPECT_FALSE(row.isLabel());
    // With 32 as the last argument the row is taller than that, 41; with 48 it is exactly 48.
    EXPECT_EQ(row.height, 41);
    EXPECT_EQ(item_t(uuid, 17, 48).height, 48);
    EXPECT_EQ(row.index, -1);
    EXPECT_EQ(row.pos, wxPoint(0, 0));
    EXPECT_EQ(row.summary.title.string(), "Groceries \xc3\xa9t\xc3\xa9");
    EXPECT_EQ(row.summary.created, 1600000000000);
    EXPECT_EQ(row.summary.modified, 1600000500000);
    EXPECT_EQ(row.summary.type, std::uint32_t(zuzedozav::type::note));
    EXPECT_FALSE(row.bitmap.IsOk());

    // Nothing stored, or no database at all: the default summary.
    const item_t missing(zuzedozav::uuid_t(std::string("5a1d0e2c-aaaa-4000-8000-0000000000ff")), 17, 32);
    // The summary falls back to its default, yet the row is no label, because it still carries an
    // identifier.
    EXPECT_EQ(missing.summary, zuzedozav::quickinfo_t());
    EXPECT_FALSE(missing.isLabel());
    // From here on the test runs without a database. The later reset in TearDown finds an empty
    // pointer and does nothing.
    db.reset();
    EXPECT_EQ(item_t(uuid, 17, 32).summary, zuzedozav::quickinfo_t());

    // The "more..." row, without a picture and with the shipped one.
    const item_t bare(zuzedozav::type::gui_ellipses, 10, 32);
    EXPECT_TRUE(bare.uuid.isEllipses());
    EXPECT_FALSE(bare.isLabel());
    EXPECT_EQ(bare.summary.type, std::uint32_t(zuzedozav::type::gui_ellipses));
    EXPECT_EQ(bare.summary.title.string(), zuzedozav::type::display(zuzedozav::type::gui_ellipses).ToStdString());
    EXPECT_FALSE(bare.bitmap.IsOk());
    // The height is 36 here without a picture and again below with one of 32, so a missing picture
    // does not shift the rows. Raising the second argument from 10 to 17 adds the same 7 to the
    // height, giving 43.
    EXPECT_EQ(bare.height, 36);
    EXPECT_EQ(item_t(zuzedozav::type::gui_ellipses, 17, 32).height, 43);

    // wxImage can decode a format only once its handler is registered, so this comes before any
    // picture is loaded.
    wxInitAllImageHandlers();
    zuzedozav::type::setPictureSources(
        boost::make_shared<zip::resource_t>(boost::filesystem::path(BRINDLE_SOURCE_DIR "/resources/icons.zip")), {});
    const item_t pictured(zuzedozav::type::gui_ellipses, 10, 32);
    ASSERT_TRUE(pictured.bitmap.IsOk());
    EXPECT_EQ(pictured.bitmap.GetHeight(), 32);
    EXPECT_EQ(pictured.height, 36);
    EXPECT_EQ(item_t(zuzedozav::type::gui_ellipses, 17, 32).height, 43);
    // Another type stands for itself, without the ellipses identifier.
    EXPECT_TRUE(item_t(zuzedozav::type::note, 17, 32).isLabel());
}

TEST_F(GuiContentListItem, CopiesShareTheControlsThatGoWithTheLastCopy)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "rows", wxDefaultPosition, wxSize(300, 200));
    auto* list = new wxPanel(frame);
    frame->Show();
    pump();

    const wxBitmap picture = guitest::solid(24, 24, *wxBLUE);
    std::vector<item_t> rows(1, item_t(zuzedozav::uuid_t(std::string(noteUuid)), 17, 32));
    // The row holds the control through a shared pointer, although the panel is its wx parent.
    // Letting go of the last copy hides the control at once and destroys it when pending events
    // run, as the checks below show.
    rows[0].icon = gui::contentlistwindow::shareControl(new gui::activeicon_t(list, 7, picture));
    rows[0].icon->SetSize(4, 4, 24, 24);
    // A weak reference turns null when the window is destroyed and does not add to the use count,
    // so it can watch the control without keeping it alive.
    const wxWeakRef<wxWindow> icon(rows[0].icon.get());
    // The difference of the two screen positions gives the icon's place within the frame's
    // picture, and 12 is half of its 24 pixels.
    const wxPoint centre = rows[0].icon->GetScreenPosition() - frame->GetScreenPosition() + wxPoint(12, 12);
    EXPECT_TRUE(guitest::screenshotWhen(frame, "contentlistitem-icon", [&](const wxImage& shot) {
        // The bounds are tested first, so that a shot smaller than expected is turned down before
        // a pixel outside it is read.
        return centre.x < shot.GetWidth() && centre.y < shot.GetHeight() && guitest::at(shot, centre.x, centre.y) == *wxBLUE;
    }));

    rows.push_back(rows[0]);
    item_t assigned;
    assigned = rows[1];
    EXPECT_EQ(assigned.icon.get(), rows[0].icon.get()) << "copies share the control";
    // The three holders are the two rows in the vector and the assigned copy.
    EXPECT_EQ(rows[0].icon.use_count(), 3);
    rows.clear();
    // Pending events run before the check, so a destruction wrongly queued by clearing the vector
    // would have happened by now.
    pump();
    ASSERT_TRUE(icon) << "one copy still holds it";
    EXPECT_TRUE(icon->IsShown());
    assigned = item_t();
    // The control may still be reached through the weak reference here, because its destruction
    // waits for the pump that follows.
    EXPECT_FALSE(icon->IsShown()) << "out of the list at once";
    pump();
    EXPECT_FALSE(icon) << "destroyed with the last copy";
    EXPECT_TRUE(list->GetChildren().empty());

    // Dropped from inside the control's own mouse event: destroyed after it.
    {
        item_t row(velmora::u8string("x"), 10);
        row.uuid = zuzedozav::uuid_t(std::string(noteUuid));
        row.icon = gui::contentlistwindow::shareControl(new gui::activeicon_t(list, 8, picture));
        const wxWeakRef<wxWindow> own(row.icon.get());
        // Overwriting the row drops the last reference while the control is still dispatching this
        // event. Destroying it on the spot would free the window, and this handler with it, in the
        // middle of the call.
        row.icon->Bind(wxEVT_LEFT_DOWN, [&row](wxMouseEvent& e) {
            row = item_t();
            e.Skip();
        });
        testsupport::sendMouse(row.icon.get(), wxEVT_LEFT_DOWN, wxPoint(3, 3));
        EXPECT_TRUE(own) << "alive until its event is over";
        pump();
        EXPECT_FALSE(own);
    }

    // A row that outlives the list window leaves the destroyed control alone.
    item_t late(zuzedozav::uuid_t(std::string(noteUuid)), 17, 32);
    late.icon = gui::contentlistwindow::shareControl(new gui::activeicon_t(list, 9, picture));
    // Destroying the frame takes the panel and the icon with it, while the row still holds its
    // pointer. Releasing the row afterwards must not hide or destroy the control a second time.
    frame->Destroy();
    pump();
    late = item_t();
    pump();
}

}  // namespace
