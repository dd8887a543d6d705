// Every property of every type, none forgotten by the reader, the writer or
// the equality: an item holding each property with a value other than the
// one a fresh record holds is read and written into an item of the same type
// that holds none of them, which must then hold them all (python3's json compares, sub-item
// identifiers aside, since writing into an item without the sub-item makes a
// new one); and for each property alone another value must make the records
// differ, unless the record does not compare that property. The table lists
// the properties independently of the types' own field tables, so a field
// dropped from one of them fails here.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport.h"
#include "typedata_fixture.h"
#include "zuzedozav/typedata/basetype.h"

using namespace zuzedozav;
using namespace zuzedozav::typedata;
using velmora::json_t;

using typedatatest::parse;

namespace {

struct property_t {
    char const* key;  // "name": the item's title, a top-level member
    std::string value;
    std::string other;
    bool compared = true;
};

struct typecase_t {
    type::type_t code;
    std::vector<property_t> own;
    // What the item written into already holds: names of other items,
    // which the writer updates rather than makes.
    std::string kept = "{}";
};

// A sub-item; `id` the last two hexadecimal digits of its identifier.
std::string sub(char const* type, std::string const& properties, char const* id, char const* name = nullptr) {
    std::string const named = name ? std::string(R"("name": ")") + name + "\", " : "";
    return std::string(R"({"uuid": "/UUID(ab300000-0000-4000-8000-0000000000)") + id + R"()/", )" + named +
           R"("type": "/Type()" + type + R"()/", "properties": )" + properties + "}";
}

std::string dated(char const* type, char const* ms, char const* id) {
    return sub(type, std::string(R"({"date": "/Date()") + ms + R"()/"})", id);
}

std::string repeating(char const* rule, char const* id) {
    return sub("Frequency", std::string(R"({"repeat": ")") + rule + R"("})", id);
}

property_t text(char const* key) {
    return {key, std::string("\"") + key + " one\"", std::string("\"") + key + " two\""};
}

property_t flag(char const* key) { return {key, "true", "false"}; }

property_t list(char const* key) {
    return {key, std::string("[\"") + key + "\", 1]", std::string("[\"") + key + "\", 2]"};
}

std::vector<property_t> const basicPart = {
    {"name", R"("Title")", R"("Another title")"},
    flag("flagged"),
    {"tags", R"(["a", "b"])", R"(["b", "a"])"},
    {"workbooks", R"(["/UUID(ab300000-0000-4000-8000-0000000000b1)/"])",
     R"(["/UUID(ab300000-0000-4000-8000-0000000000b2)/"])"},
    {"attachments", "[" + sub("Note", R"({"text": "x"})", "a2") + "]",
     "[" + sub("Note", R"({"text": "y"})", "a2") + "]"},
};

std::vector<property_t> const notePart = {flag("rich"), text("text")};

std::vector<property_t> const contactPart = {
    {"contactInfo", "[" + sub("Phone", R"({"type": "Work Phone", "number": "555"})", "c1") + "]",
     "[" + sub("Phone", R"({"type": "Work Phone", "number": "556"})", "c1") + "]"},
};

std::string const tnumOne = "/UUID(ab300000-0000-4000-8000-0000000000e1)/";
std::string const tnumTwo = "/UUID(ab300000-0000-4000-8000-0000000000e2)/";

std::vector<typecase_t> const types = {
    {type::alrm,
     {{"date", dated("DateTimeObject", "5000", "d1"), dated("DateTimeObject", "6000", "d1")},
      {"frequency", repeating("Daily", "f1"), repeating("Yearly", "f1")},
      text("notes"),
      flag("enabled")}},
    {type::book,
     {text("description"), text("author"), text("price"), text("publicationDate"), text("format"), text("cover"),
      text("level"), {"pages", "7", "8"}, list("genres")}},
    {type::bmrk, {text("url"), flag("hasDescription")}},
    {type::bizn, {text("neighborhood")}},
    {type::clst,
     {{"items", "[" + sub("CheckListItem", R"({"complete": true})", "c2", "milk") + "]",
       "[" + sub("CheckListItem", R"({"complete": true})", "c2", "eggs") + "]"}}},
    {type::evnt,
     {{"date", dated("DateObject", "5000", "d1"), dated("DateObject", "6000", "d1")},
      {"toDate", dated("DateObject", "7000", "d2"), dated("DateObject", "8000", "d2")},
      {"frequency", repeating("Daily", "f1"), repeating("Yearly", "f1")},
      text("where"), text("note"), flag("allDay"), flag("hasDescription")}},
    {type::file, {text("description"), {"url", R"("https://f.example/1")", R"("https://f.example/2")", false}}},
    {type::movi,
     {text("plot"), text("rating"), text("releaseDate"), list("awards"), list("cast"), list("directors"),
      list("producers"), list("writers")}},
    {type::note, {}},
    {type::cntc, {text("company"), text("title")}},
    {type::foto, {text("description"), {"url", R"("https://f.example/1")", R"("https://f.example/2")", false}}},
    {type::prod,
     {text("category"), text("description"), text("manufacturer"), text("model"), text("price"),
      {"trackingNumber", '"' + tnumOne + '"', '"' + tnumTwo + '"'}},
     R"({"trackingNumber": ")" + tnumOne + "\"}"},
    {type::rcpe,
     {text("servings"), text("course"), text("cuisine"), text("mainIngredient"), text("ingredientsText"),
      text("preparationText"), {"prepTime", "5", "6"}, {"cookTime", "7", "8"}, {"totalTime", "9", "10"},
      {"prepPeriod", R"("hour")", R"("min")"}, {"cookPeriod", R"("hour")", R"("min")"},
      {"totalPeriod", R"("hour")", R"("min")"}, flag("sourceAdapted")}},
    {type::rest, {text("neighborhood"), text("price"), text("menuUrl"), flag("hasNewMenuFile"), list("cuisines")}},
    {type::task,
     {flag("hasDueDate"), {"date", dated("DateObject", "5000", "d1"), dated("DateObject", "6000", "d1")},
      text("description"), flag("complete")}},
    {type::show,
     {text("plot"), text("rating"), text("season"), list("awards"), list("cast"), list("directors"),
      list("producers"), list("writers")}},
    {type::vdeo, {text("description"), {"url", R"("https://v.example/1")", R"("https://v.example/2")"}}},
    {type::wine,
     {text("label"), text("region"), text("varietal"), text("vineyard"), text("vintage"), text("wineType"),
      {"price", "12.5", "13.5"}}},
};

std::vector<property_t> propertiesOf(typecase_t const& c) {
    std::vector<property_t> all = basicPart;
    if (c.code == type::note || c.code == type::bmrk) all.insert(all.end(), notePart.begin(), notePart.end());
    if (c.code == type::bizn || c.code == type::rest || c.code == type::cntc)
        all.insert(all.end(), contactPart.begin(), contactPart.end());
    all.insert(all.end(), c.own.begin(), c.own.end());
    return all;
}

// An item of the type: the title and properties named, `change` given its other value.
block_t itemOf(type::type_t code, std::vector<property_t> const& properties, std::string const& change = "") {
    json_t j(velmora::json::EmptyObject);
    j["uuid"] = "/UUID(ab300000-0000-4000-8000-0000000000a1)/";
    j["type"] = type_t(code).str();
    j["properties"] = json_t(velmora::json::EmptyObject);
    for (property_t const& p : properties) {
        json_t const value = parse(p.key == change ? p.other : p.value);
        if (std::string(p.key) == "name")
            j["name"] = value;
        else
            j["properties"][p.key] = value;
    }
    return block_t(j, false);
}

// The title and the named properties where `written` differs from `stored`,
// identifiers of sub-items left out, by python3's json.
std::string differences(block_t const& stored, block_t const& written) {
    auto r = testsupport::run_python(
        "import json, sys\n"
        "def bare(v):\n"
        "    if isinstance(v, dict): return {k: bare(x) for k, x in v.items() if k != 'uuid'}\n"
        "    if isinstance(v, list): return [bare(x) for x in v]\n"
        "    return v\n"
        "a, b = (json.loads(l) for l in sys.stdin.read().split('\\n')[:2])\n"
        "pa, pb = a['properties'], b.get('properties') or {}\n"
        "keys = ['name'] if a.get('name') != b.get('name') else []\n"
        "keys += sorted(k for k in pa if bare(pa[k]) != bare(pb.get(k)))\n"
        "print(' '.join(keys), end='')\n",
        {}, stored.str() + "\n" + written.str() + "\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.out;
}

void storeTrackingNumber(std::string const& id, char const* number) {
    json_t j = parse(R"({"type": "/Type(TrackingNumber)/", "properties": {"number": ")" + std::string(number) + "\"}}");
    j["uuid"] = id;
    ASSERT_TRUE(db->addOrUpdate(block_t(j, false), override::server));
}

}  // namespace

TEST(TypeFields, EveryPropertyIsReadWrittenAndCompared) {
    typedatatest::profile_t profile;
    storeTrackingNumber(tnumOne, "1Z1");
    storeTrackingNumber(tnumTwo, "1Z2");
    for (typecase_t const& c : types) {
        SCOPED_TRACE(type_t(c.code).rawstr());
        std::vector<property_t> const properties = propertiesOf(c);
        block_t const stored = itemOf(c.code, properties);
        object_t const object = create(stored.type(), stored);
        ASSERT_TRUE(object);

        json_t target = stored.json();
        target["name"] = json_t(velmora::json::NoValue);
        target["properties"] = parse(c.kept);
        block_t written(target, false);
        object->writeblock(written);
        EXPECT_EQ(differences(stored, written), "");

        for (property_t const& p : properties) {
            SCOPED_TRACE(p.key);
            block_t const changed = itemOf(c.code, properties, p.key);
            object_t const other = create(changed.type(), changed);
            basedata_t const& a = object->_data();
            basedata_t const& b = other->_data();
            EXPECT_EQ(a == b, !p.compared);
            EXPECT_EQ(b == a, !p.compared);
        }
    }
}
