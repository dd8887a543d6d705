// The notebook picker and the notebook settings dialog on a real
// storage.sqlite synced from the stand-in service (with its notebook list
// and theme sets, pictures in a real theme cache): click sequences against
// the notebook list's order, identifiers not known locally, rows a filter
// hides, Create New reaching the service and coming back; the settings'
// rows and labels for "hidden" and "default" absent, true and false, and a
// patterned swatch against a python3-pil tiling of the same picture.
#include <algorithm>
#include <string>
#include <vector>

#include <wx/listctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/editnotebookitem.h"
#include "dialogs/editnotebooks.h"
#include "dialogs/notebooksettings.h"
#include "dialogs_fixture.h"
#include "gui/quicksearch.h"
#include "keys.h"
#include "scripted_prompt.h"
#include "zuzedozav/notebook.h"

namespace dialogstest {
namespace {

using velmora::json_t;
using velmora::u8string;

// Drives the notebook picker and the settings dialog through scripted steps while they run
// modally, then compares their rows, labels and results with fixed expectations. The picker tests
// follow one path: fill the dialog from a block, run it, and fetch the choice back into a block.
// Create New opens the settings dialog inside the picker's own modal run, so a timer answers it
// while the outer script waits. The settings tests prepare the service client's themes before they
// build the dialog. The database, configuration and service client come from the shared profile
// fixture, and one test tears them down and rebuilds them to sync a second time from nothing.
const long cStyle = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL;

// Reads the list as it is displayed, from top to bottom. A row without a notebook becomes
// "(more...)", so a comparison also covers the row that stands for filtered-out notebooks.
std::vector<std::string> names(const editnotebookitem_t* list)
{
    std::vector<std::string> out;
    for (int row = 0; row < int(list->GetItemCount()); ++row) {
        const auto notebook = list->get(row);
        out.push_back(notebook ? notebook->name.string() : "(more...)");
    }
    return out;
}

// Keeps the stored order and spelling, so a wrapped "/UUID(...)/" and the bare identifier count as
// different values.
std::vector<std::string> values(const json_t& workbooks)
{
    std::vector<std::string> out;
    for (const json_t& w : workbooks)
        out.push_back(w.asString().string());
    return out;
}

// Finds `name`'s visible row in a list.
int rowOf(const editnotebookitem_t* list, const std::string& name)
{
    for (int row = 0; row < int(list->GetItemCount()); ++row)
        if (const auto n = list->get(row); n && n->name.string() == name)
            return row;
    // Callers must check for -1 before they use the result as a row to click.
    return -1;
}

// Starts from a synced account and records its notebooks. One pass fills both vectors, so order[i]
// and ids[i] belong to the same notebook, and the tests rely on that pairing.
class GuiNotebooks : public profile_test {
protected:
    void SetUp() override
    {
        profile_test::SetUp();
        connect({"--items", "100"});
        for (const zuzedozav::notebook_t& n : zuzedozav::getNotebooks()) {
            order.push_back(n.name.string());
            ids.push_back(n.uuid.value());
        }
    }
    std::vector<std::string> order, ids;  // the notebook list's display order
};

TEST_F(GuiNotebooks, ClicksGiveTheNotebookListOrderKeepUnknownIdsAndWriteHiddenRows)
{
    // The cases index up to order[4] and ids[4], so any other count has to stop the test here.
    ASSERT_EQ(order.size(), 5u);
    // Has no notebook in the synced list, so the picker cannot show a row for it, yet it must
    // survive a rewrite.
    const std::string unknown = "0badf00d-0000-4000-8000-000000000001";
    // Filed in the fourth and second notebooks (wrapped and bare), and in
    // one not synced yet.
    json_t item = parse("{\"uuid\":\"/UUID(0000feed-0000-4000-8000-000000000001)/\",\"type\":\"/Type(Note)/\"}");
    zuzedozav::block_t block(item);
    // The stored order is ids[3], unknown, ids[1], deliberately not the display order. A rewrite
    // would give ids[1], ids[3], unknown, so an untouched block can be told from one rewritten
    // with the same notebooks.
    json_t filed(velmora::json::EmptyArray);
    filed.push_back(json_t("/UUID(" + ids[3] + ")/"));
    filed.push_back(json_t(unknown));
    filed.push_back(json_t(ids[1]));
    block.workbooks(filed);

    struct case_t {
        const char* name;
        std::vector<std::pair<bool, std::string>> clicks;  // (in Current, notebook)
        std::string filter;                                // typed into Current before OK
        std::vector<std::string> written;                  // none: "workbooks" left as it was
    };
    // Current starts as notebooks 1 and 3, counted from 0. Adding 4 and then 0 must write 0, 1, 3,
    // 4 whatever the click order, with the unknown identifier last. Taking 1 out and putting it
    // back leaves the same set, so the stored value must stay as it was.
    const std::vector<case_t> cases = {
        {"untouched", {}, "", {}},
        {"out and back in", {{true, order[1]}, {false, order[1]}}, "", {}},
        {"others added in any order",
         {{false, order[4]}, {false, order[0]}},
         "",
         {ids[0], ids[1], ids[3], ids[4], unknown}},
        {"all out", {{true, order[1]}, {true, order[3]}}, "", {unknown}},
        {"hidden rows are written", {{false, order[2]}}, "4", {ids[1], ids[2], ids[3], unknown}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        // Fetch writes into the block it is given, so each case gets a duplicate and the next one
        // still starts from the original filing.
        zuzedozav::block_t copy = block.dupe();
        editnotebooks_t dialog(nullptr, editnotebooks_t::ID_DIALOG);
        dialog.fill(copy);
        EXPECT_EQ(dialog.GetTitle(), "Edit Notebooks");
        // Stored as 3 before 1 but shown as 1 before 3; the unknown identifier adds no row to
        // either list.
        EXPECT_EQ(names(dialog.currentList()), (std::vector<std::string>{order[1], order[3]}));
        EXPECT_EQ(names(dialog.otherList()), (std::vector<std::string>{order[0], order[2], order[4]}));
        std::vector<modalscript_t::step_t> script;
        // The steps run later, inside run.run(), when this loop's bindings are gone. The init
        // captures give each step its own copy of the side and the name.
        for (const auto& [inCurrent, name] : c.clicks)
            script.push_back([&, inCurrent = inCurrent, name = name] {
                editnotebookitem_t* list = inCurrent ? dialog.currentList() : dialog.otherList();
                // Looked up when the step runs, because earlier clicks have moved notebooks
                // between the lists and shifted the rows.
                const int row = rowOf(list, name);
                // A failed ASSERT inside a lambda leaves just that lambda; the remaining steps
                // still run, including the one that closes the dialog.
                ASSERT_GE(row, 0) << name;
                clickRow(list, row);
            });
        // Typed after the clicks, so the filter hides rows that are already in Current. One
        // character is sent, so a longer filter string would be cut to its first.
        if (!c.filter.empty())
            script.push_back([&] { guitest::typeKey(dialog.currentList(), c.filter[0]); });
        script.push_back([&] {
            if (!c.filter.empty()) {
                // Only "Notebook 4" matches; the others hide behind "(more...)".
                EXPECT_EQ(names(dialog.currentList()), (std::vector<std::string>{order[3], "(more...)"}));
                shot(&dialog, "notebook-picker-filtered");
            } else if (std::string(c.name) == "others added in any order") {
                shot(&dialog, "notebook-picker");
            }
            press(&dialog, wxID_OK);
        });
        modalscript_t run(&dialog, script);
        // The picker ends with 1 for OK and 0 for Cancel, unlike the settings dialog, whose result
        // is compared with wxID_OK.
        ASSERT_EQ(run.run(), 1);
        dialog.fetch(copy);
        // An empty list here means "not rewritten": the values must match the original filing in
        // order and in wrapping, not merely as a set.
        if (c.written.empty())
            EXPECT_EQ(values(copy.workbooks()), values(filed)) << "left as stored";
        else
            EXPECT_EQ(values(copy.workbooks()), c.written);
    }

    // Cancel: the caller writes nothing; Escape reaches Cancel.
    editnotebooks_t dialog(nullptr, editnotebooks_t::ID_DIALOG);
    dialog.fill(block);
    // A notebook is moved out first, so Cancel is tried with a change pending.
    modalscript_t cancel(&dialog, {[&] { clickRow(dialog.currentList(), 0); }, [&] { press(&dialog, wxID_CANCEL); }});
    EXPECT_EQ(cancel.run(), 0);
}

// Opens the settings dialog twice from one picker, cancelling the first and confirming the second.
// The result is then followed through the local list, the commands the service received, the items
// it holds, and a new profile's first download.
TEST_F(GuiNotebooks, CreateNewMakesOneNotebookThatReachesTheServiceAndComesBack)
{
    // One default theme and one default accent, so the new notebook's settings have known values
    // to propose: "plain" and "blue".
    themes("{\"themes\": [{\"key\": \"plain\", \"title\": \"Plain\", \"backgroundColor\": \"#eeeeee\","
           " \"default\": true}], \"accents\": [{\"key\": \"blue\", \"backgroundColor\": \"#1f4e9c\","
           " \"foregroundColor\": \"#ffffff\", \"default\": true}]}");
    zuzedozav::block_t block(parse("{\"uuid\":\"/UUID(0000feed-0000-4000-8000-000000000002)/\",\"type\":\"/Type(Note)/\"}"));
    // A single bare value rather than an array; the picker must still list it as one filed
    // notebook.
    block.workbooks(json_t(ids[0]));
    editnotebooks_t dialog(nullptr, editnotebooks_t::ID_DIALOG);
    dialog.fill(block);
    int settingsSeen = 0;
    // The settings dialog runs inside the picker's run: a timer of its own.
    wxTimer inner;
    // Pressing Create New does not return until the settings dialog closes, so the picker's script
    // cannot answer it. Timer events still arrive in the nested modal loop. The IsModal check
    // passes over a settings dialog that is not running modally at that tick.
    inner.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* s = dynamic_cast<notebooksettings_t*>(w); s && s->IsModal()) {
                ++settingsSeen;
                // Holds on both openings, so the "Garden" entered before the first Cancel must not
                // carry over to the second dialog.
                EXPECT_EQ(s->name().string(), "New Notebook");
                EXPECT_EQ(s->theme().string(), "plain");
                EXPECT_EQ(s->accent().string(), "blue");
                s->name(u8string("Garden"));
                shot(s, "notebook-settings-new");
                press(s, settingsSeen == 1 ? wxID_CANCEL : wxID_OK);
                // The press ends this dialog, so the walk over the top-level windows stops here
                // instead of going on through a list that may have changed.
                return;
            }
    });
    inner.Start(20);
    // Each of the first two steps lasts as long as its settings dialog, so the third runs with
    // both answered and must find one "Garden".
    modalscript_t run(&dialog, {[&] { press(&dialog, editnotebooks_t::ID_CREATE_NEW); },
                                [&] { press(&dialog, editnotebooks_t::ID_CREATE_NEW); },
                                [&] {
                                    EXPECT_EQ(names(dialog.currentList()), (std::vector<std::string>{order[0], "Garden"}));
                                    // Cancelling drops the filing of this block, but the notebook
                                    // already made has to stay.
                                    press(&dialog, wxID_CANCEL);
                                }});
    EXPECT_EQ(run.run(), 0);
    inner.Stop();
    EXPECT_EQ(settingsSeen, 2) << "one cancelled, one confirmed";

    // Made at once, whatever the picker's end: the next round sends it, and
    // the download after that brings it back in the notebook list.
    std::vector<std::string> after;
    for (const zuzedozav::notebook_t& n : zuzedozav::getNotebooks())
        after.push_back(n.name.string());
    // Exactly one more than before: the cancelled settings dialog must not have made a notebook.
    ASSERT_EQ(after.size(), order.size() + 1);
    EXPECT_EQ(after.back(), "Garden");
    ASSERT_TRUE(round());
    const json_t account = parse(service->control("GET", "account"));
    int creates = 0;
    // "commands" holds one array per request body, and each body is an array of commands with the
    // verb at index 0 and the type at index 1.
    for (const json_t& body : account["commands"])
        for (const json_t& command : body)
            if (command[0].asString().string() == "create" && command[1].asString().string() == "Workbook")
                ++creates;
    EXPECT_EQ(creates, 1);
    int garden = 0;
    for (const json_t& item : account["items"])
        if (item["name"].asString().string() == "Garden")
            ++garden;
    EXPECT_EQ(garden, 1);

    // A fresh profile's first download holds it, in the service's list.
    svc.reset();
    cfg.reset();
    db.reset();
    // The client, the configuration and the database are released first, so the directory is not
    // deleted while the old database object is still using it.
    std::filesystem::remove_all(dir.path() / "profile");
    std::filesystem::create_directories(dir.path() / "profile");
    // Rebuilt before the configuration, because readDb needs a database to read from.
    db.reset(new localdb::database_t());
    cfg.reset(new config_t(dir.path() / "profile" / "profile.cfg"));
    cfg->readDb();
    // A new token for the same running service, so the empty profile signs in to the account that
    // now holds "Garden".
    const json_t t = parse(service->control("POST", "access-token"));
    svc.reset(new zuzedozav_t(constants::oauthInfo,
                              oauth::token_t(t["key"].asString().string(), t["secret"].asString().string())));
    svc->callTimeout(std::chrono::seconds(5));
    zuzedozav::status_t status = zuzedozav::status_none;
    std::string error;
    ASSERT_TRUE(svc->_requestUserInfo(&status, error)) << error;
    ASSERT_TRUE(round());
    std::vector<std::string> fresh;
    for (const zuzedozav::notebook_t& n : zuzedozav::getNotebooks())
        fresh.push_back(n.name.string());
    // Calling back() on an empty vector is undefined, so an empty list has to end the test here.
    ASSERT_FALSE(fresh.empty());
    EXPECT_EQ(fresh.back(), "Garden");
    EXPECT_EQ(std::count(fresh.begin(), fresh.end(), "Garden"), 1);
}

// Adds no connect of its own, so its test runs without the synced notebook list that GuiNotebooks
// prepares.
class GuiNotebookPicker : public profile_test {};

TEST_F(GuiNotebookPicker, CreateNewWithoutTheAccountsShardSaysSoAndMakesNothing)
{
    // Create New needs the account's shard; clearing it makes the creation fail after the settings
    // were confirmed.
    db->user.shard(boost::none);
    zuzedozav::block_t block(parse("{\"uuid\":\"/UUID(0000feed-0000-4000-8000-000000000003)/\",\"type\":\"/Type(Note)/\"}"));
    editnotebooks_t dialog(nullptr, editnotebooks_t::ID_DIALOG);
    dialog.fill(block);
    testsupport::scripted_prompt_t prompt;
    // Registered before the run, so the error box gets a scripted answer instead of waiting for a
    // user.
    prompt.expect("Error", wxOK);
    wxTimer inner;
    inner.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* s = dynamic_cast<notebooksettings_t*>(w); s && s->IsModal())
                return press(s, wxID_OK);
    });
    inner.Start(20);
    modalscript_t run(&dialog, {[&] { press(&dialog, editnotebooks_t::ID_CREATE_NEW); },
                                [&] {
                                    // The failed creation must not leave a row behind, even though
                                    // the settings dialog ended with OK.
                                    EXPECT_TRUE(dialog.currentList()->get().empty());
                                    press(&dialog, wxID_OK);
                                }});
    // The failure ends neither the picker nor its script; the later OK still confirms it.
    EXPECT_EQ(run.run(), 1);
    inner.Stop();
    ASSERT_EQ(prompt.boxes.size(), 1u);
    EXPECT_TRUE(prompt.boxes[0].text.StartsWith("The notebook could not be created."));
    EXPECT_EQ(db->nextChange(), 0) << "nothing queued";
    dialog.fetch(block);
    EXPECT_TRUE(block.workbooks().isNoValue() || block.workbooks().isNull()) << "nothing filed";
}

class GuiNotebookSettings : public profile_test {};

// Checks that the flags count by value and not by presence: "hidden": false keeps a theme listed,
// and "default": false does not make it the default.
TEST_F(GuiNotebookSettings, HiddenAndDefaultAreReadAsBooleans)
{
    connect({"--items", "20"});
    // Each theme names its flags: h = "hidden", d = "default"; 1 true, 0 false, - absent.
    themes("{\"themes\": ["
           "{\"key\": \"a\", \"title\": \"h- d-\", \"backgroundColor\": \"#102030\"},"
           "{\"key\": \"b\", \"title\": \"h0 d0\", \"backgroundColor\": \"#203040\", \"hidden\": false, \"default\": false},"
           "{\"key\": \"c\", \"title\": \"h1 d-\", \"backgroundColor\": \"#304050\", \"hidden\": true},"
           "{\"key\": \"d\", \"title\": \"h- d1\", \"backgroundColor\": \"#405060\", \"default\": true},"
           "{\"key\": \"e\", \"title\": \"h1 d1\", \"backgroundColor\": \"#506070\", \"hidden\": true, \"default\": true},"
           "{\"key\": \"f\", \"title\": \"h0 d-\", \"backgroundPattern\": \"/backgrounds/f.png\", \"hidden\": false}],"
           " \"accents\": ["
           "{\"key\": \"blue\", \"backgroundColor\": \"#1f4e9c\", \"default\": false},"
           "{\"key\": \"red\", \"backgroundColor\": \"#a11d1d\"}]}");
    notebooksettings_t dialog(nullptr, notebooksettings_t::ID_DIALOG, "Notebook Settings", wxDefaultPosition,
                              wxSize(400, 300), cStyle);
    // Themes c and e are hidden, which leaves a, b, d and f as rows 0 to 3. The row numbers used
    // below depend on this order.
    EXPECT_EQ(dialog.listedThemes(), (std::vector<u8string>{u8string("a"), u8string("b"), u8string("d"), u8string("f")}));
    EXPECT_EQ(dialog.themeList()->GetItemCount(), 4);
    EXPECT_EQ(dialog.listedAccents(), (std::vector<u8string>{u8string("blue"), u8string("red")}));

    struct label_t {
        const char* key;
        const char* label;
        long row;  // the selected row, -1 for none
    };
    // Brackets mark a choice that has no row: the title if the theme is known but hidden, the key
    // itself if it is unknown. The suffix "(default)" appears when the key is empty and the
    // default stands in for it.
    const std::vector<label_t> themeLabels = {
        {"", "h- d1 (default)", 2},  // an empty key: the default
        {"a", "h- d-", 0},
        {"b", "h0 d0", 1},           // "default": false is no default
        {"c", "(h1 d-)", -1},        // hidden: kept, labelled with its title, no row
        {"e", "(h1 d1)", -1},        // hidden wins over default
        {"gone", "(gone)", -1},      // unknown to the service client
        {"f", "h0 d-", 3},
    };
    for (const label_t& l : themeLabels) {
        SCOPED_TRACE(l.key);
        dialog.theme(u8string(l.key));
        EXPECT_EQ(dialog.themeLabel()->GetLabel().utf8_string(), l.label);
        // Starting from -1 searches from the first row, and -1 comes back when no row is selected.
        EXPECT_EQ(dialog.themeList()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), l.row);
        // An empty key resolves to the default, "d". Hidden and unknown keys are handed back
        // unchanged, so confirming the dialog does not lose a setting it cannot list.
        EXPECT_EQ(dialog.theme().string(), *l.key ? l.key : "d");
        // A sample picture goes with a listed row, so selecting a hidden or unknown theme must
        // also clear the one shown before it.
        EXPECT_EQ(dialog.themeSample()->GetBitmap().IsOk(), l.row >= 0);
    }
    // No accent is the default: nothing selected, the label "()".
    dialog.accent(u8string());
    EXPECT_EQ(dialog.accentLabel()->GetLabel().utf8_string(), "()");
    EXPECT_EQ(dialog.accentList()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), -1);
    dialog.accent(u8string("red"));
    // This accent has no title, so its label is the key, without brackets because it is listed.
    EXPECT_EQ(dialog.accentLabel()->GetLabel().utf8_string(), "red");
    dialog.accent(u8string("green"));
    EXPECT_EQ(dialog.accentLabel()->GetLabel().utf8_string(), "(green)");
    EXPECT_EQ(dialog.accent().string(), "green");

    // A click on a theme's icon chooses it; OK hands back what was chosen.
    dialog.theme(u8string("a"));
    dialog.accent(u8string("blue"));
    dialog.name(u8string("Kitchen"));
    modalscript_t run(&dialog, {[&] {
                                    // Measured inside the step, once the dialog is running, so the
                                    // rectangle belongs to the list as shown. Row 3 is theme "f",
                                    // while "a" in row 0 is still selected, so the click has a
                                    // visible effect.
                                    const wxRect icon = [&] {
                                        wxRect r;
                                        dialog.themeList()->GetItemRect(3, r, wxLIST_RECT_ICON);
                                        return r;
                                    }();
                                    const wxPoint at(icon.GetLeft() + icon.GetWidth() / 2,
                                                     icon.GetTop() + icon.GetHeight() / 2);
                                    // The list's rows live in its one child window.
                                    wxWindow* rows = dialog.themeList()->GetChildren().front();
                                    testsupport::sendMouse(rows, wxEVT_LEFT_DOWN, at);
                                    testsupport::sendMouse(rows, wxEVT_LEFT_UP, at);
                                },
                                [&] {
                                    EXPECT_EQ(dialog.theme().string(), "f");
                                    EXPECT_EQ(dialog.themeLabel()->GetLabel().utf8_string(), "h0 d-");
                                    shot(&dialog, "notebook-settings");
                                    press(&dialog, wxID_OK);
                                }});
    EXPECT_EQ(run.run(), wxID_OK);
    EXPECT_EQ(dialog.name().string(), "Kitchen");
    EXPECT_EQ(dialog.theme().string(), "f");
    EXPECT_EQ(dialog.accent().string(), "blue");

    // The patterned swatch is the picture tiled from the top-left corner,
    // as python3-pil tiles the cached file; the list icon is its top-left
    // quarter.
    const wxImage swatch = dialog.themeSample()->GetBitmap().ConvertToImage();
    // The byte comparison below reads 72 * 72 * 3 = 15552 bytes from the image, so the width is
    // asserted first.
    ASSERT_EQ(swatch.GetWidth(), 72);
    // The cache names the file after the pattern's path with each slash turned into a dash:
    // "/backgrounds/f.png" becomes "-backgrounds-f.png".
    const std::filesystem::path cached = dir.path() / "theme-cache" / "-backgrounds-f.png";
    ASSERT_TRUE(std::filesystem::exists(cached));
    const auto tiled = testsupport::run_python(
        "import sys\n"
        "from PIL import Image\n"
        "src = Image.open(sys.argv[1]).convert('RGB')\n"
        "out = Image.new('RGB', (72, 72))\n"
        "for y in range(0, 72, src.height):\n"
        "    for x in range(0, 72, src.width):\n"
        "        out.paste(src, (x, y))\n"
        "sys.stdout.write(out.tobytes().hex())\n",
        {cached.string()});
    ASSERT_EQ(tiled.exit_code, 0) << tiled.err;
    // Both sides hold three bytes per pixel, row by row without padding, so the hex strings
    // compare directly. The explicit length matters because a black channel is a zero byte.
    const std::string mine = testsupport::hex(std::string(reinterpret_cast<const char*>(swatch.GetData()), 72 * 72 * 3));
    EXPECT_EQ(mine, tiled.out);
}

TEST_F(GuiNotebookSettings, WithoutThemesTheListsAreEmptyAndTheLabelsEmptyKeys)
{
    // Reset on its own first, so the old client is destroyed before the new one is constructed; a
    // single reset(new ...) would have both alive for a moment.
    svc.reset();
    svc.reset(new zuzedozav_t(constants::oauthInfo));
    notebooksettings_t dialog(nullptr, notebooksettings_t::ID_DIALOG, "Notebook Settings", wxDefaultPosition,
                              wxSize(400, 300), cStyle);
    EXPECT_EQ(dialog.themeList()->GetItemCount(), 0);
    EXPECT_EQ(dialog.themeLabel()->GetLabel(), "()");
    EXPECT_EQ(dialog.accentLabel()->GetLabel(), "()");
    EXPECT_TRUE(dialog.theme().empty());
    // A picture smaller than the swatch repeats; a larger one shows its corner.
    wxImage small(5, 7);
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 7; ++y)
            small.SetRGB(x, y, 40 * x, 30 * y, 99);
    // Red encodes the source column and green the source row, at most 160 and 180, so each tiled
    // pixel tells which source pixel it came from.
    const wxImage tiled = notebooksettings_t::makeSwatch(small).ConvertToImage();
    // The points sit on both sides of the tile seams and at the swatch's far edge. Column 71 is 71
    // % 5 = 1, so red must be 40; row 71 is 71 % 7 = 1, so green must be 30.
    for (int x : {0, 4, 5, 9, 71})
        for (int y : {0, 6, 7, 13, 71}) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            EXPECT_EQ(tiled.GetRed(x, y), 40 * (x % 5));
            EXPECT_EQ(tiled.GetGreen(x, y), 30 * (y % 7));
        }
    // The overload for a plain colour; a pixel near the far corner shows that the fill reaches
    // across the swatch.
    const wxImage colour = notebooksettings_t::makeSwatch(wxColour(1, 2, 3)).ConvertToImage();
    EXPECT_EQ(colour.GetBlue(70, 70), 3);
}

}  // namespace
}  // namespace dialogstest
