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
#include <wx/textctrl.h>

#include "config.h"
#include "constants.h"
#include "dialogs/editchecklist.h"
#include "itemframes_fixture.h"
#include "standin.h"
#include "taskmanager.h"
#include "testca.h"
#include "velmora/comms/connector.h"
#include "zuzedozav/block.h"
#include "zuzedozav/status.h"
#include "zuzedozav/zuzedozav.h"

using namespace itemframes;
using namespace zuzedozav;
using namespace zuzedozav::typedata;

namespace {

class GuiChecklistSync : public frames_test {
protected:
    void SetUp() override {
        frames_test::SetUp();
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        paths::themecache = (profile->dir.path() / "theme-cache").string();
        std::filesystem::create_directories(profile->dir.path() / "theme-cache");
        cfg.reset(new config_t(profile->dir.path() / "profile" / "profile.cfg"));
        cfg->readDb();

        service = std::make_unique<testsupport::standin_t>(
            std::vector<std::string>{"--items", "72", "--system-data"});
        ::setenv("BRINDLE_SERVICE", service->origin().c_str(), 1);
        ::setenv("BRINDLE_SERVICE_CA", testsupport::test_ca().ca_cert.c_str(), 1);
        globals::initService();
        velmora::comms::set_online(true);
        velmora::json_t const t = parse(service->control("POST", "access-token"));
        svc.reset(new zuzedozav_t(::constants::oauthInfo,
                                  oauth::token_t(t["key"].asString().string(), t["secret"].asString().string())));
        svc->callTimeout(std::chrono::seconds(5));
        zuzedozav::status_t status = zuzedozav::status_none;
        std::string error;
        ASSERT_TRUE(svc->_requestUserInfo(&status, error)) << error;
        ASSERT_TRUE(round());
    }
    void TearDown() override {
        // The client is the change queue's sink: gone before the profile's
        // own sink is put back.
        svc.reset();
        testsupport::pumpUntil([] { return taskmanager.stopped(); }, std::chrono::seconds(20));
        globals::deinitService();
        velmora::comms::set_online(false);
        service.reset();
        cfg.reset();
        paths::themecache.clear();
        frames_test::TearDown();
    }

    bool round() {
        zuzedozav::status_t status = zuzedozav::status_none;
        std::string error;
        bool const ok = svc->round(&status, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    // The stand-in's copy of its first live item of `kind`, as JSON text.
    std::string standinItem(std::string const& kind, std::string const& wire = {}) {
        auto r = testsupport::run_python(
            "import json, sys\n"
            "kind, wire = sys.argv[1], sys.argv[2]\n"
            "for i in json.loads(sys.stdin.read())['items']:\n"
            "    if i['type'] == '/Type(%s)/' % kind and not i['deleted'] and (not wire or i['uuid'] == wire):\n"
            "        print(json.dumps(i), end='')\n"
            "        break\n",
            {kind, wire}, service->control("GET", "account"));
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r.out;
    }
    // The commands the stand-in received in POSTs, one line each as JSON.
    std::string received() {
        auto r = testsupport::run_python(
            "import json, sys\n"
            "for record in json.loads(sys.stdin.read())['commands']:\n"
            "    for c in record:\n"
            "        print(json.dumps(c))\n",
            {}, service->control("GET", "account"));
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r.out;
    }
    // The commands received after the first `skip`.
    std::vector<std::string> sentSince(std::size_t skip) {
        std::string const all = received();
        std::vector<std::string> sent;
        for (std::size_t at = 0, n = 0; at < all.size(); ++n) {
            std::size_t const end = all.find('\n', at);
            if (n >= skip) sent.push_back(all.substr(at, end - at));
            at = end + 1;
        }
        return sent;
    }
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
    // The identifiers of the item's entries, in order, as python3 reads them.
    std::string entryIds(std::string const& itemJson) {
        auto r = testsupport::run_python(
            "import json, sys\n"
            "print(' '.join(e['uuid'] for e in json.loads(sys.argv[1])['properties'].get('items') or []), end='')\n",
            {itemJson});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r.out;
    }

    std::unique_ptr<testsupport::standin_t> service;
};

TEST_F(GuiChecklistSync, MovesAndARemovalReachTheServiceInOrder) {
    // The first live generated list with three entries or more.
    auto const found = testsupport::run_python(
        "import json, sys\n"
        "for i in json.loads(sys.stdin.read())['items']:\n"
        "    if i['type'] == '/Type(GeneralList)/' and not i['deleted'] and len(i['properties']['items']) >= 3:\n"
        "        print(json.dumps(i), end='')\n"
        "        break\n",
        {}, service->control("GET", "account"));
    ASSERT_EQ(found.exit_code, 0) << found.err;
    ASSERT_FALSE(found.out.empty());
    std::string const wire = parse(found.out)["uuid"].asString().native();
    std::string const before = entryIds(found.out);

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

}  // namespace
