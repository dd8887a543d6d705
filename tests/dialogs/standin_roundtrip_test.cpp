// Items made by the program's item types go to the stand-in whole and come
// back the same: for every user type, a new item that the type writes with
// every property of the demo account's fullest item of that type (its
// sub-items new with it: dates, rules, checklist entries, contact entries,
// attachments) is one change record; after a sync round the stand-in's copy
// and the downloaded one equal what was written, by python3's json (the
// service adds an alarm's "nextFireTime"). Then entries added to a stored checklist
// and to a stored contact's list, each made in the record that adds it.
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "standin_frames_fixture.h"
#include "zuzedozav/block.h"
#include "zuzedozav/typedata/collections.h"
#include "zuzedozav/typedata/contacts.h"
#include "zuzedozav/typedata/notes.h"

using namespace itemframes;
using namespace zuzedozav;
using namespace zuzedozav::typedata;

namespace {

std::string text(velmora::json_t const& v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

class GuiStandinRoundTrip : public standin_frames_test {
protected:
    // "" when the stand-in's copy of `id` and the downloaded one both hold
    // the name and properties of `written` (JSON text); else what differs.
    std::string differences(uuid_t const& id, std::string const& written) {
        std::string const local = text(block_t(id, override::server).json());
        auto r = testsupport::run_python(
            "import json, sys\n"
            "written, local, served = (json.loads(l) for l in sys.stdin.read().split('\\n')[:3])\n"
            "def stored(v):\n"
            "    # The program keeps a sub-item's empty properties as null.\n"
            "    if isinstance(v, dict):\n"
            "        return {k: {} if k == 'properties' and x is None else stored(x) for k, x in v.items()}\n"
            "    return [stored(x) for x in v] if isinstance(v, list) else v\n"
            "want = {'name': written['name'], 'properties': stored(written['properties'])}\n"
            "for what, item in (('stand-in', served), ('downloaded', local)):\n"
            "    props = stored(dict(item.get('properties') or {}))\n"
            "    # What the service computes.\n"
            "    props.pop('nextFireTime', None)\n"
            "    got = {'name': item.get('name'), 'properties': props}\n"
            "    if got != want:\n"
            "        for k in sorted(set(want['properties']) | set(got['properties'] or {})):\n"
            "            a, b = want['properties'].get(k), (got['properties'] or {}).get(k)\n"
            "            if a != b:\n"
            "                print(what, k, json.dumps(a), '!=', json.dumps(b))\n"
            "        if got['name'] != want['name']:\n"
            "            print(what, 'name', got['name'])\n",
            {}, written + "\n" + local + "\n" + standinItem(block_t(id, override::server).type().rawstr(), id.str()) +
                "\n");
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r.out;
    }
    // The POST bodies the stand-in received so far.
    std::size_t bodies() { return parse(service->control("GET", "account"))["commands"].size(); }
};

}  // namespace

TEST_F(GuiStandinRoundTrip, EveryTypeMadeInOneRecordComesBackWhole) {
    // The demo account's fullest item of each type, naming this stand-in's files.
    auto const full = testsupport::run_python(
        "import json, sys\n"
        "sys.path.insert(0, sys.argv[1])\n"
        "import account\n"
        "best = {}\n"
        "for i in account.account_t(0, 1, demo=True, origin=sys.argv[2]).items.values():\n"
        "    if i['type'] in ('/Type(Workbook)/', '/Type(TrackingNumber)/') or i['deleted']:\n"
        "        continue\n"
        "    if len(i['properties']) > len(best.get(i['type'], {'properties': {}})['properties']):\n"
        "        best[i['type']] = i\n"
        "for i in best.values():\n"
        "    print(json.dumps(i))\n",
        {(testsupport::source_dir() / "tools/standin").string(), service->origin()});
    ASSERT_EQ(full.exit_code, 0) << full.err;
    std::size_t made = 0;
    for (std::size_t at = 0; at < full.out.size(); ++made) {
        std::size_t const end = full.out.find('\n', at);
        velmora::json_t const json = parse(full.out.substr(at, end - at));
        at = end + 1;
        block_t const source(json, false);
        SCOPED_TRACE(source.type().rawstr());
        object_t object = create(source.type(), source);
        ASSERT_TRUE(object);
        if (auto* p = dynamic_cast<product_t::data_t*>(&object->_data()))
            p->trackingNumber = trackingnumber_t(velmora::u8string("1Z999AA10123456784"));

        std::size_t const before = bodies();
        uuid_t id;
        std::string written;
        {
            block_t fresh(source.type(), true);
            object->writeblock(fresh);
            id = fresh.uuid();
            written = text(fresh.json());
        }
        ASSERT_TRUE(round());
        // One record for the item and its sub-items (and one for a product's
        // new TrackingNumber item).
        EXPECT_EQ(bodies() - before, source.type().code == type::prod ? 2u : 1u);
        EXPECT_EQ(differences(id, written), "") << written;
        if (source.type().code == type::prod) {
            object_t back = load(id);
            ASSERT_TRUE(back);
            EXPECT_EQ(dynamic_cast<product_t::data_t const&>(back->_data()).trackingNumber.number.native(),
                      "1Z999AA10123456784");
        }
    }
    EXPECT_EQ(made, 18u);
}

TEST_F(GuiStandinRoundTrip, EntriesAddedToStoredListsComeBackWhole) {
    struct list_t {
        type::type_t code;
        std::string properties;
        std::function<void(basedata_t&)> add;
    };
    std::vector<list_t> const lists = {
        {type::clst,
         R"({"items": [{"uuid": "/UUID(ab700000-0000-4000-8000-000000000001)/", "type": "/Type(CheckListItem)/",
                        "name": "Passport", "properties": {"complete": true}}]})",
         [](basedata_t& r) {
             auto& d = dynamic_cast<checklist_t::data_t&>(r);
             d.items.emplace_back(uuid_t(), velmora::u8string("Sunscreen"), false);
             d.items.emplace_back(uuid_t(), velmora::u8string("Adapter plug"), true);
         }},
        {type::cntc,
         R"({"company": "Northwind", "contactInfo": [{"uuid": "/UUID(ab700000-0000-4000-8000-000000000002)/",
             "type": "/Type(Phone)/", "properties": {"type": "Work Phone", "number": "+44 20 7946 0001"}}]})",
         [](basedata_t& r) {
             auto& d = dynamic_cast<person_t::data_t&>(r);
             d.items.push_back(parts::contactinfo_t::newphone());
             d.items.back().label = velmora::u8string("Mobile Phone");
             d.items.back().value = velmora::u8string("+44 7700 900123");
             d.items.push_back(parts::contactinfo_t::newemail());
             d.items.back().value = velmora::u8string("ana@northwind.example");
             d.items.push_back(parts::contactinfo_t::newaddr());
             d.items.back().value = velmora::u8string("22 Elm Row\nEdinburgh");
         }},
    };
    for (list_t const& l : lists) {
        SCOPED_TRACE(type_t(l.code).rawstr());
        // Stored on the service first, as a new item of the type.
        uuid_t id;
        {
            velmora::json_t j(velmora::json::EmptyObject);
            j["type"] = type_t(l.code).str();
            j["name"] = "A list";
            j["properties"] = parse(l.properties);
            object_t o = create(type_t(l.code), block_t(j, false));
            block_t fresh(type_t(l.code), true);
            o->writeblock(fresh);
            id = fresh.uuid();
        }
        ASSERT_TRUE(round());
        object_t stored = load(id);
        ASSERT_TRUE(stored);
        l.add(stored->_data());
        std::size_t const before = bodies();
        std::string written;
        {
            boost::shared_ptr<block_t> copy = block_t(id, override::local).dupeAndTrack();
            stored->writeblock(*copy);
            written = text(copy->json());
        }
        ASSERT_TRUE(round());
        EXPECT_EQ(bodies() - before, 1u);
        EXPECT_EQ(differences(id, written), "") << written;
        // Read back through the type: every entry with its text.
        object_t back = load(id);
        ASSERT_TRUE(back);
        if (auto const* c = dynamic_cast<checklist_t::data_t const*>(&back->_data())) {
            ASSERT_EQ(c->items.size(), 3u);
            EXPECT_EQ(c->items[1].name.native(), "Sunscreen");
            EXPECT_TRUE(c->items[2].complete);
        } else {
            auto const& p = dynamic_cast<person_t::data_t const&>(back->_data());
            ASSERT_EQ(p.items.size(), 4u);
            EXPECT_EQ(p.items[1].value.native(), "+44 7700 900123");
            EXPECT_EQ(p.items[2].value.native(), "ana@northwind.example");
            EXPECT_EQ(p.items[3].value.native(), "22 Elm Row\nEdinburgh");
        }
    }
}
