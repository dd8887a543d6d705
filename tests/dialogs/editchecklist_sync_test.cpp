// A checklist edit end to end: the stand-in's generated list (its entries in
// the service's own form) reordered in the real panel and one entry removed,
// confirmed, uploaded by a sync round; the stand-in records moves and one
// deletion, never deletions and creations of the moved entries, and holds the
// same entries in the same order as the local copy the next download brings.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "config.h"
#include "constants.h"
#include "dialogs/editchecklist.h"
#include "standin_frames_fixture.h"
#include "standin.h"
#include "taskmanager.h"
#include "testca.h"
#include "velmora/comms/connector.h"
#include "zuzedozav/block.h"
#include "zuzedozav/status.h"
#include "zuzedozav/service/zuzedozav.h"

using namespace itemframes;
using namespace zuzedozav;
using namespace zuzedozav::typedata;

namespace {

class GuiChecklistSync : public standin_frames_test {
protected:
    // The keys whose values differ between two items by python3's json
    // (top-level, or "properties/" + key); empty when equal.
    std::string differences(std::string const& a, std::string const& b) {
        auto r = testsupport::run_python(
            "import json, sys\n"
            "a, b = (json.loads(l) for l in sys.stdin.read().split('\\n')[:2])\n"
            "keys = sorted(k for k in set(a) | set(b) if k != 'properties' and a.get(k) != b.get(k))\n"
            "pa, pb = a.get('properties') or {}, b.get('properties') or {}\n"
            "keys += sorted('properties/' + k for k in set(pa) | set(pb) if pa.get(k, ()) != pb.get(k, ()))\n"
            "print(' '.join(keys), end='')\n",
            {}, a + "\n" + b + "\n");
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r.out;
    }
    // The first live generated list with three entries or more, as the
    // stand-in serves it (JSON text; empty when there is none).
    std::string firstLongList() {
        auto const found = testsupport::run_python(
            "import json, sys\n"
            "for i in json.loads(sys.stdin.read())['items']:\n"
            "    if i['type'] == '/Type(GeneralList)/' and not i['deleted'] and len(i['properties']['items']) >= 3:\n"
            "        print(json.dumps(i), end='')\n"
            "        break\n",
            {}, service->control("GET", "account"));
        EXPECT_EQ(found.exit_code, 0) << found.err;
        return found.out;
    }
    // The identifiers of the item's entries, in order, as python3 reads them.
    std::string entryIds(std::string const& itemJson) {
        auto r = testsupport::run_python(
            "import json, sys\n"
            "print(' '.join(e['uuid'] for e in json.loads(sys.argv[1])['properties'].get('items') or []), end='')\n",
            {itemJson});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r.out;
    }

};

TEST_F(GuiChecklistSync, MovesAndARemovalReachTheServiceInOrder) {
    std::string const listJson = firstLongList();
    ASSERT_FALSE(listJson.empty());
    std::string const wire = parse(listJson)["uuid"].asString().native();
    std::string const before = entryIds(listJson);

    object_t o = load(uuid_t(wire));
    ASSERT_TRUE(o);
    editframe_t* editor = o->edit(wxPoint(20, 20), nullptr);
    o.reset();
    ASSERT_TRUE(editor);
    testsupport::pump();
    auto* panel = dynamic_cast<editchecklist_t*>(editor->getContent());
    ASSERT_TRUE(panel);
    // The last entry to the top, then the (new) second one removed.
    int const last = static_cast<int>(panel->rows().size()) - 1;
    for (int row = last; row > 0; --row) {
        wxWindow* text = panel->rows()[row].text;
        text->SetFocus();
        wxFocusEvent in(wxEVT_SET_FOCUS);
        in.SetEventObject(text);
        text->GetEventHandler()->ProcessEvent(in);
        testsupport::pumpUntil([&] { return panel->selected() == row; }, std::chrono::seconds(2));
        testsupport::sendKey(text, WXK_UP, wxMOD_CONTROL);
    }
    prompt->expect("Confirm delete", wxYES);
    click(panel->rows()[1].deleteButton);
    std::string expected;
    {
        std::vector<std::string> ids;
        for (std::size_t at = 0; at <= before.size();) {
            std::size_t const end = std::min(before.find(' ', at), before.size());
            ids.push_back(before.substr(at, end - at));
            at = end + 1;
        }
        ids.insert(ids.begin(), ids.back());
        ids.pop_back();
        ids.erase(ids.begin() + 1);
        for (std::string const& id : ids) expected += (expected.empty() ? "" : " ") + id;
    }

    std::size_t const sentBefore = count_of(received(), "\n");
    click(editor->okButton());
    ASSERT_TRUE(round());
    std::string lines;
    for (std::string const& command : sentSince(sentBefore)) lines += command + "\n";
    // Moves and the removed entry's deletion; nothing created or removed.
    EXPECT_EQ(count_of(lines, "[\"delete\""), 1u) << lines;
    EXPECT_EQ(count_of(lines, "[\"remove\""), 0u) << lines;
    EXPECT_EQ(count_of(lines, "[\"create\""), 0u) << lines;
    EXPECT_EQ(count_of(lines, "[\"add\""), 0u) << lines;
    EXPECT_GE(count_of(lines, "[\"move\""), 1u) << lines;
    EXPECT_EQ(count_of(lines, "\n"), count_of(lines, "[\"move\"") + count_of(lines, "[\"remove\"") +
                                         count_of(lines, "[\"delete\""))
        << lines;

    std::string const after = standinItem("GeneralList", wire);
    EXPECT_EQ(entryIds(after), expected);
    block_t const local(uuid_t(wire), override::local);
    ASSERT_FALSE(local.isNull());
    EXPECT_EQ(entryIds(local.str()), expected);
    EXPECT_EQ(differences(local.str(), after), "");
}

// An editor open over another device's change of the list: that device
// adds an entry, renames one and deletes another, a sync round brings it,
// and the user ticks an entry and presses OK. The upload is the tick alone;
// the service keeps the other device's entries, each once.
TEST_F(GuiChecklistSync, ATickOverAnotherDevicesEntriesSendsTheTickAlone) {
    std::string const listJson = firstLongList();
    ASSERT_FALSE(listJson.empty());
    velmora::json_t const list = parse(listJson);
    std::string const wire = list["uuid"].asString().native();
    velmora::json_t const entries = list["properties"]["items"];
    auto idOf = [&](int n) { return entries[velmora::json_t::size_type(n)]["uuid"].asString().native(); };
    bool const wasDone = entries[0]["properties"]["complete"].asBool(false);

    object_t o = load(uuid_t(wire));
    ASSERT_TRUE(o);
    editframe_t* editor = o->edit(wxPoint(20, 20), nullptr);
    o.reset();
    ASSERT_TRUE(editor);
    testsupport::pump();
    auto* panel = dynamic_cast<editchecklist_t*>(editor->getContent());
    ASSERT_TRUE(panel);

    std::string const added = "/UUID(ab3f0000-0000-4000-8000-000000000001)/";
    service->control("POST", "change",
                     R"({"commands": [["create", "CheckListItem", ")" + added + R"("], ["set", ")" + added +
                         R"(", "name", "added elsewhere"], ["add", ")" + wire + R"(", "items", ")" + added +
                         R"("], ["set", ")" + idOf(1) + R"(", "name", "renamed elsewhere"], ["delete", ")" +
                         idOf(2) + R"("]]})");
    ASSERT_TRUE(round());

    panel->realize(0);
    wxCheckBox* check = panel->rows()[0].check;
    ASSERT_TRUE(check);
    ASSERT_EQ(check->GetValue(), wasDone);
    check->SetValue(!wasDone);
    wxCommandEvent ticked(wxEVT_CHECKBOX, check->GetId());
    ticked.SetEventObject(check);
    ticked.SetInt(!wasDone);
    check->GetEventHandler()->ProcessEvent(ticked);

    std::size_t const sentBefore = count_of(received(), "\n");
    click(editor->okButton());
    ASSERT_TRUE(round());
    std::vector<std::string> const sent = sentSince(sentBefore);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], wasDone ? R"(["remove", ")" + idOf(0) + R"(", "complete", true])"
                               : R"(["set", ")" + idOf(0) + R"(", "complete", true])");

    // The ids as before, less the deleted one, and the new one at the end.
    std::string expected;
    for (velmora::json_t::size_type n = 0; n < entries.size(); ++n)
        if (n != 2) expected += idOf(int(n)) + " ";
    expected += added;
    std::string const after = standinItem("GeneralList", wire);
    EXPECT_EQ(entryIds(after), expected);
    velmora::json_t const served = parse(after)["properties"]["items"];
    EXPECT_EQ(served[0]["properties"]["complete"].asBool(false), !wasDone);
    EXPECT_EQ(served[1]["name"].asString().native(), "renamed elsewhere");
    EXPECT_EQ(served[served.size() - 1]["name"].asString().native(), "added elsewhere");
    block_t const local(uuid_t(wire), override::local);
    ASSERT_FALSE(local.isNull());
    EXPECT_EQ(differences(local.str(), after), "");
}

}  // namespace
