// Two devices, one account: a seeded run of random edits of every command
// kind on two profiles against one stand-in, then the three copies compared.
//
// Each device is a child process (the program-wide objects are one per
// process) with its own profile, database and access token, forked before
// the test runs any other thread. The parent holds the seed, drives both
// children over pipes and keeps the model. An edit goes the editor's road:
// the type object is loaded when the "editor opens", other steps (rounds on
// either device, the other device's edits) may come between, and on "OK"
// the user's fields are stored through the type object onto the item as
// stored now. Edits: the item's name, a note's text, the flag, the tags,
// the notebook, checklist entries added, renamed, ticked, deleted and
// moved, new items and their deletion.
//
// Every edit writes values of its own (a token) and names the properties it
// set; the child reports its change records, and after each round which of
// them were uploaded (acknowledged, in upload order) or refused. After final
// rounds on both devices until nothing moves:
//   divergence: a property that differs between the stand-in and a device;
//   lost: an acknowledged value that is not in the stand-in's copy, though
//     no later acknowledged edit (upload order) set the same property (a
//     tag or notebook list is one property: it is sent whole; an edit of it
//     merged by value onto the stored copy wants the values it added there
//     and none of those it took out);
//   applied twice: an entry that stands twice in its list.
// A seed also fails when an edit recorded nothing though the item does not
// hold it, when the service refused a record (a sound service refuses none
// of these), or when the final rounds never end quiet.
//
// BRINDLE_CONVERGE_SEEDS=N runs N seeds from BRINDLE_CONVERGE_FIRST (default
// 1) in NetConvergeRun.Seeds, BRINDLE_CONVERGE_STEPS steps each (default 200):
// tools/brindle.sh converge N [STEPS]. A failing seed replays with N=1 and
// FIRST set to it; BRINDLE_CONVERGE_VERBOSE=1 adds the stand-in's copies of
// the items named and the records that touched them.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "config.h"
#include "constants.h"
#include "globals.h"
#include "localdb.h"
#include "standin.h"
#include "testca.h"
#include "testsupport.h"
#include "velmora/comms/connector.h"
#include "velmora/iter.h"
#include "zuzedozav/block.h"
#include "zuzedozav/service/zuzedozav.h"
#include "zuzedozav/typedata/basetype.h"

namespace typedatatest {
namespace {

using clock_type = std::chrono::steady_clock;
using velmora::json_t;
using velmora::u8string;
using flat_t = std::map<std::string, std::string>;

json_t parseJson(std::string const& text) {
    json_t j(velmora::json::Null);
    std::istringstream in(text);
    in >> j;
    return j;
}

json_t str(std::string const& text) {
    return json_t(u8string(text));
}

std::vector<std::string> split(std::string const& line, char by = '\t') {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = line.find(by, start)) != std::string::npos; start = end + 1)
        out.push_back(line.substr(start, end - start));
    out.push_back(line.substr(start));
    return out;
}

// A list of plain values (tags, notebooks) merges by value: an edit's effect
// on it is the values it added and those it took out, "added;removed", each
// comma-joined.
bool plainList(std::string const& prop) {
    return prop == "tags" || prop == "workbooks";
}

std::string listEffect(std::set<std::string> const& was, std::set<std::string> const& now) {
    std::string added, removed;
    for (std::string const& v : now)
        if (!was.count(v)) added += (added.empty() ? "" : ",") + v;
    for (std::string const& v : was)
        if (!now.count(v)) removed += (removed.empty() ? "" : ",") + v;
    return added + ";" + removed;
}

// Whether the comma-joined list `have` holds what `effect` added and none of
// what it took out.
bool holdsListEffect(std::string const& have, std::string const& effect) {
    std::vector<std::string> const values = split(have, ',');
    std::set<std::string> const held(values.begin(), values.end());
    std::size_t const semicolon = effect.find(';');
    if (semicolon == std::string::npos) return false;
    for (std::string const& v : split(effect.substr(0, semicolon), ','))
        if (!v.empty() && !held.count(v)) return false;
    for (std::string const& v : split(effect.substr(semicolon + 1), ','))
        if (!v.empty() && held.count(v)) return false;
    return true;
}

// Values travel on one line between tabs.
std::string escape(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

std::string idOf(std::string const& text) {
    return zuzedozav::uuid_t(text).value();
}

bool compared(zuzedozav::block_t const& b) {
    std::string const type = b.type().rawstr();
    return type == "Note" || type == "GeneralList";
}

// One item as properties: "item|entry|property" -> value text. A deleted
// or missing item is only "id||present" = "0"; an entry that is not there
// has no keys.
void flatten(std::string const& id, zuzedozav::block_t const& b, flat_t& out) {
    std::string const at = id + "|";
    if (b.isNull() || b.isDeleted()) {
        out[at + "|present"] = "0";
        return;
    }
    out[at + "|present"] = "1";
    out[at + "|name"] = escape(b.name().native());
    out[at + "|flagged"] = b.prop("flagged").asBool(false) ? "true" : "false";
    if (b.type().rawstr() == "Note") out[at + "|text"] = escape(b.prop("text").asString().native());
    std::vector<std::string> tags, books;
    for (auto i = velmora::makeiter(b.prop("tags")); i; ++i)
        if (i->isString()) tags.push_back(i->asString().native());
    json_t const& wb = b.workbooks();
    if (wb.isString()) books.push_back(idOf(wb.asString().native()));
    for (auto i = velmora::makeiter(wb); wb.isArray() && i; ++i)
        if (i->isString()) books.push_back(idOf(i->asString().native()));
    std::sort(tags.begin(), tags.end());
    std::sort(books.begin(), books.end());
    std::string joined;
    for (std::string const& t : tags) joined += (joined.empty() ? "" : ",") + t;
    out[at + "|tags"] = escape(joined);
    joined.clear();
    for (std::string const& t : books) joined += (joined.empty() ? "" : ",") + t;
    out[at + "|workbooks"] = joined;
    if (b.type().rawstr() != "GeneralList") return;
    std::string order;
    json_t const list = b.prop("items");
    for (auto i = velmora::makeiter(list); list.isArray() && i; ++i) {
        zuzedozav::block_t const entry(*i, false);
        std::string const eid = entry.uuid().value();
        order += (order.empty() ? "" : ",") + eid;
        std::string const key = at + eid + "|";
        // A second entry of one identifier shows in the order and as "2".
        out[key + "present"] = out.count(key + "present") ? "2" : "1";
        out[key + "name"] = escape(entry.name().native());
        out[key + "complete"] = entry.prop("complete").asBool(false) ? "true" : "false";
    }
    out[at + "|entries"] = order;
}

// --- the device: a child process answering the parent's lines -------------

struct device_args_t {
    std::string profile, key, secret;
    std::vector<std::string> notebooks;
    int in = -1, out = -1;
};

void reply(int out, std::string const& line) {
    std::string const text = line + "\n";
    if (::write(out, text.data(), text.size()) != static_cast<ssize_t>(text.size())) ::_exit(3);
}

std::string newId(std::mt19937& random) {
    static char const* const hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) id += '-';
        id += i == 12 ? '4' : i == 16 ? hex[8 + random() % 4] : hex[random() % 16];
    }
    return id;
}

class device_t {
public:
    explicit device_t(device_args_t const& a) : mArgs(a) {
        paths::userdata = a.profile;
        std::filesystem::create_directories(a.profile);
        globals::initService();
        velmora::comms::set_online(true);
        db.reset(new localdb::database_t());
        cfg.reset(new config_t(std::filesystem::path(a.profile) / "profile.cfg"));
        cfg->readDb();
        svc.reset(new zuzedozav_t(constants::oauthInfo, oauth::token_t(a.key, a.secret)));
        svc->callTimeout(std::chrono::seconds(10));
        // As the sync thread does first: the account's shard, for new identifiers.
        zuzedozav::status_t status = zuzedozav::status_none;
        std::string error;
        if (!svc->_requestUserInfo(&status, error)) throw std::runtime_error("no user information: " + error);
    }
    ~device_t() {
        mSlots.clear();
        svc.reset();
        cfg.reset();
        db.reset();
        globals::deinitService();
    }

    std::string answer(std::vector<std::string> const& w) {
        std::string const& verb = w[0];
        if (verb == "open" && w.size() == 3) {
            zuzedozav::typedata::object_t object = zuzedozav::typedata::load(zuzedozav::uuid_t(w[2]));
            if (!object) return "none";
            mSlots[w[1]] = object;
            return "opened";
        }
        if (verb == "ok" && w.size() == 5)
            return ok(w[1], std::stoi(w[2]), static_cast<unsigned>(std::stoul(w[3])), w[4]);
        if (verb == "new" && w.size() == 4)
            return made(std::stoi(w[1]), static_cast<unsigned>(std::stoul(w[2])), w[3]);
        if (verb == "delete" && w.size() == 2) return erase(w[1]);
        if (verb == "round") return round();
        if (verb == "dump") {
            flat_t flat;
            for (std::size_t n = 1; n < w.size(); ++n)
                flatten(w[n], zuzedozav::block_t(zuzedozav::uuid_t(w[n]), zuzedozav::override::local), flat);
            std::string line = "dump";
            for (auto const& [k, v] : flat) line += "\t" + k + "=" + v;
            return line;
        }
        return "error\tunknown line " + verb;
    }

private:
    // The records queued since the last look, remembered until a round
    // takes them; their keys, comma-joined.
    std::string queued() {
        std::string keys;
        long long const last = db->lastChange();
        for (long long k = mLastKey + 1; k <= last; ++k)
            if (auto text = db->change(k)) {
                mPending[k] = text->native();
                keys += (keys.empty() ? "" : ",") + std::to_string(k);
            }
        mLastKey = std::max(mLastKey, last);
        return keys;
    }

    // "ack", the records' keys, what was done, the effects. Without a
    // record the keys are "=" when the stored copy holds every effect
    // already (the other device made the same change first) or no longer
    // holds the entry edited (the other device deleted it: the edit is
    // dropped), else "-".
    std::string acked(std::string const& what, std::string const& effects) {
        std::string keys = queued();
        if (keys.empty()) {
            keys = "=";
            std::vector<std::string> const each = split(effects);
            flat_t now;
            for (std::size_t n = 1; n < each.size(); ++n) {
                std::size_t const eq = each[n].find('=');
                std::string const key = each[n].substr(0, eq);
                std::string const item = key.substr(0, key.find('|'));
                if (!now.count(item + "||present"))
                    flatten(item, zuzedozav::block_t(zuzedozav::uuid_t(item), zuzedozav::override::local),
                            now);
                auto const found = now.find(key);
                std::string const have = found == now.end() ? "0" : found->second;
                std::string const prop = key.substr(key.rfind('|') + 1), want = each[n].substr(eq + 1);
                std::string const entry = key.substr(item.size() + 1, key.rfind('|') - item.size() - 1);
                if (!entry.empty() && prop != "present" && !now.count(item + "|" + entry + "|present")) continue;
                if (prop != "order" && !(plainList(prop) ? holdsListEffect(have, want) : have == want)) keys = "-";
            }
        }
        return "ack\t" + keys + "\t" + what + effects;
    }

    static std::string effect(std::string const& item, std::string const& entry, std::string const& prop,
                              std::string const& value) {
        return "\t" + item + "|" + entry + "|" + prop + "=" + escape(value);
    }

    // OK on the editor of `slot`: one change of `kind` to the fields as the
    // editor opened them.
    std::string ok(std::string const& slot, int kind, unsigned seed, std::string const& token) {
        auto const found = mSlots.find(slot);
        if (found == mSlots.end()) return "skip\tno editor";
        zuzedozav::typedata::object_t const object = found->second;
        mSlots.erase(found);
        std::mt19937 random(seed);
        zuzedozav::block_t edited = object->block().dupe();
        std::string const id = edited.uuid().value();
        bool const list = edited.type().rawstr() == "GeneralList";
        std::vector<json_t> entries;
        json_t const old = edited.prop("items");
        for (auto i = velmora::makeiter(old); old.isArray() && i; ++i) entries.push_back(*i);
        if (!list && kind >= 5) kind = 1;
        if (list && kind == 1) kind = 7;
        if (list && kind >= 6 && entries.empty()) kind = 5;
        if (list && kind == 9 && entries.size() < 2) kind = 6;
        std::string effects;
        std::string addedName;
        switch (kind) {
            case 0:
                edited.name(u8string("n-" + token));
                effects = effect(id, "", "name", "n-" + token);
                break;
            case 1:
                edited.prop("text") = str("<p>t-" + token + "</p>");
                effects = effect(id, "", "text", "<p>t-" + token + "</p>");
                break;
            case 2: {
                bool const flag = !edited.prop("flagged").asBool(false);
                edited.prop("flagged") = json_t(flag);
                effects = effect(id, "", "flagged", flag ? "true" : "false");
                break;
            }
            case 3: {
                static char const* const names[] = {"home", "work", "later", "ideas", "travel"};
                std::set<std::string> was;
                for (auto i = velmora::makeiter(edited.prop("tags")); i; ++i)
                    if (i->isString()) was.insert(i->asString().native());
                std::vector<std::string> tags;
                for (char const* n : names)
                    if (random() % 3 == 0) tags.push_back(n);
                tags.push_back("t-" + token);
                json_t array(velmora::json::EmptyArray);
                for (std::string const& t : tags) array.push_back(str(t));
                edited.tags() = array;
                effects = effect(id, "", "tags", listEffect(was, std::set<std::string>(tags.begin(), tags.end())));
                break;
            }
            case 4: {
                // Into another notebook (or a second one when there is one only).
                std::set<std::string> now;
                json_t const& wb = edited.workbooks();
                for (auto i = velmora::makeiter(wb); wb.isArray() && i; ++i)
                    if (i->isString()) now.insert(idOf(i->asString().native()));
                std::vector<std::string> other;
                for (std::string const& n : mArgs.notebooks)
                    if (!now.count(n)) other.push_back(n);
                std::set<std::string> books;
                if (other.empty()) {
                    if (now.size() < 2) return "skip\tno other notebook";
                    books.insert(*now.begin());
                } else {
                    books.insert(other[random() % other.size()]);
                }
                json_t array(velmora::json::EmptyArray);
                for (std::string const& b : books) array.push_back(str(b));
                edited.workbooks(array);
                effects = effect(id, "", "workbooks", listEffect(now, books));
                break;
            }
            case 5: {
                json_t e(velmora::json::EmptyObject);
                e["type"] = str("/Type(CheckListItem)/");
                e["name"] = str("e-" + token);
                e["properties"] = json_t(velmora::json::EmptyObject);
                entries.insert(entries.begin() + static_cast<long>(random() % (entries.size() + 1)), e);
                addedName = "e-" + token;
                break;
            }
            case 6:
            case 7:
            case 8:
            case 9: {
                std::size_t const at = random() % entries.size();
                std::string const eid = zuzedozav::block_t(entries[at], false).uuid().value();
                if (kind == 6) {
                    entries[at]["name"] = str("e-" + token);
                    effects = effect(id, eid, "name", "e-" + token);
                } else if (kind == 7) {
                    json_t props = entries[at]["properties"];
                    if (!props.isObject()) props = json_t(velmora::json::EmptyObject);
                    bool const done = !props["complete"].asBool(false);
                    props["complete"] = json_t(done);
                    entries[at]["properties"] = props;
                    effects = effect(id, eid, "complete", done ? "true" : "false");
                } else if (kind == 8) {
                    entries.erase(entries.begin() + static_cast<long>(at));
                    effects = effect(id, eid, "present", "0") + effect(id, "", "order", "");
                } else {
                    json_t const moved = entries[at];
                    entries.erase(entries.begin() + static_cast<long>(at));
                    std::size_t to = random() % entries.size();
                    if (to >= at) ++to;
                    entries.insert(entries.begin() + static_cast<long>(to), moved);
                    std::string const prev =
                        to == 0 ? "^" : zuzedozav::block_t(entries[to - 1], false).uuid().value();
                    effects = effect(id, "", "order", eid + " after " + prev);
                }
                break;
            }
            default:
                return "skip\tno such kind";
        }
        if (list && kind >= 5) {
            json_t array(velmora::json::EmptyArray);
            for (json_t const& e : entries) array.push_back(e);
            edited.prop("items") = array;
        }
        if (!object->_storeEdited(edited)) return "skip\tgone";
        if (!addedName.empty()) {
            // The new entry's identifier, made by the store.
            zuzedozav::block_t const stored(zuzedozav::uuid_t(id), zuzedozav::override::local);
            json_t const now = stored.prop("items");
            std::string eid;
            for (auto i = velmora::makeiter(now); now.isArray() && i; ++i) {
                zuzedozav::block_t const entry(*i, false);
                if (entry.name().native() == addedName) eid = entry.uuid().value();
            }
            if (eid.empty()) return "error\tthe added entry " + addedName + " is not stored";
            effects = effect(id, eid, "present", "1") + effect(id, eid, "name", addedName) +
                      effect(id, eid, "complete", "false") + effect(id, "", "order", "");
        }
        static char const* const kinds[] = {"rename",       "text",      "flag",         "tags",
                                            "notebook",     "entry add", "entry rename", "entry tick",
                                            "entry delete", "entry move"};
        return acked(kinds[kind], effects);
    }

    // A new note or checklist, filed in a notebook.
    std::string made(int kind, unsigned seed, std::string const& token) {
        std::mt19937 random(seed);
        std::string const id = idOf(newId(random));
        bool const list = kind % 2 == 1;
        std::string effects;
        {
            zuzedozav::block_t item{zuzedozav::type_t(list ? zuzedozav::type::clst : zuzedozav::type::note),
                                    zuzedozav::uuid_t(id), true};
            item.name(u8string("n-" + token));
            effects += effect(id, "", "present", "1") + effect(id, "", "name", "n-" + token);
            if (!mArgs.notebooks.empty()) {
                json_t books(velmora::json::EmptyArray);
                std::string const book = mArgs.notebooks[random() % mArgs.notebooks.size()];
                books.push_back(str(book));
                item.workbooks(books);
                effects += effect(id, "", "workbooks", book + ";");
            }
            if (list) {
                std::string const eid = idOf(newId(random));
                json_t e(velmora::json::EmptyObject);
                e["uuid"] = str(zuzedozav::uuid_t(eid).str());
                e["type"] = str("/Type(CheckListItem)/");
                e["name"] = str("e-" + token);
                e["properties"] = json_t(velmora::json::EmptyObject);
                json_t array(velmora::json::EmptyArray);
                array.push_back(e);
                item.prop("items") = array;
                effects += effect(id, eid, "present", "1") + effect(id, eid, "name", "e-" + token);
            } else {
                item.prop("rich") = json_t(true);
                item.prop("text") = str("<p>t-" + token + "</p>");
                effects += effect(id, "", "text", "<p>t-" + token + "</p>");
            }
        }  // released: stored and queued
        return acked("new item", effects);
    }

    std::string erase(std::string const& id) {
        {
            zuzedozav::block_t item{zuzedozav::uuid_t(id), zuzedozav::override::local};
            if (item.isNull()) return "skip\tnot stored";
            item.startTracking();
            item.eraseItem();
        }
        return acked("delete item", effect(id, "", "present", "0"));
    }

    // One sync round: its result, the records it uploaded and those it set
    // aside (keys, oldest first), and how many stay queued.
    std::string round() {
        queued();
        std::multiset<std::string> asideBefore;
        for (auto const& row : db->setAside("change")) asideBefore.insert(row.text.native());
        zuzedozav::status_t status = zuzedozav::status_none;
        std::string error;
        bool const done = svc->round(&status, error);
        std::multiset<std::string> aside;
        for (auto const& row : db->setAside("change")) aside.insert(row.text.native());
        for (std::string const& t : asideBefore) aside.erase(aside.find(t));
        std::string uploaded, refused;
        for (auto i = mPending.begin(); i != mPending.end();) {
            if (db->change(i->first)) {
                ++i;
                continue;
            }
            auto const a = aside.find(i->second);
            std::string& into = a != aside.end() ? refused : uploaded;
            if (a != aside.end()) aside.erase(a);
            into += (into.empty() ? "" : ",") + std::to_string(i->first);
            i = mPending.erase(i);
        }
        return "round\t" + std::string(done ? "1" : "0") + "\t" + (uploaded.empty() ? "-" : uploaded) + "\t" +
               (refused.empty() ? "-" : refused) + "\t" + std::to_string(mPending.size()) + "\t" +
               escape(error);
    }

    device_args_t mArgs;
    std::map<std::string, zuzedozav::typedata::object_t> mSlots;
    std::map<long long, std::string> mPending;
    long long mLastKey = 0;
};

[[noreturn]] void runDevice(device_args_t const& a) {
    try {
        device_t device(a);
        FILE* in = ::fdopen(a.in, "r");
        std::string line;
        for (int c; (c = std::fgetc(in)) != EOF;) {
            if (c != '\n') {
                line += static_cast<char>(c);
                continue;
            }
            if (line == "quit") break;
            std::string answer;
            try {
                answer = device.answer(split(line));
            } catch (std::exception const& e) {
                answer = std::string("error\t") + escape(e.what());
            }
            reply(a.out, answer);
            line.clear();
        }
    } catch (std::exception const& e) {
        reply(a.out, std::string("error\t") + escape(e.what()));
    }
    ::_exit(0);
}

// --- the parent's side -----------------------------------------------------

class child_t {
public:
    child_t(device_args_t a) {
        int down[2], up[2];
        if (::pipe(down) != 0 || ::pipe(up) != 0) throw std::runtime_error("no pipe");
        mPid = ::fork();
        if (mPid < 0) throw std::runtime_error("no fork");
        if (mPid == 0) {
            ::close(down[1]);
            ::close(up[0]);
            a.in = down[0];
            a.out = up[1];
            runDevice(a);
        }
        ::close(down[0]);
        ::close(up[1]);
        mTo = down[1];
        mFrom = up[0];
    }
    ~child_t() {
        std::string const quit = "quit\n";
        (void)!::write(mTo, quit.data(), quit.size());
        ::close(mTo);
        int status = 0;
        for (int i = 0; i < 300 && ::waitpid(mPid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (::waitpid(mPid, &status, WNOHANG) == 0) {
            ::kill(mPid, SIGKILL);
            ::waitpid(mPid, &status, 0);
        }
        ::close(mFrom);
    }
    child_t(child_t const&) = delete;
    child_t& operator=(child_t const&) = delete;

    // One line out, one answer back (within a minute); throws on an error.
    std::vector<std::string> ask(std::string const& line) {
        std::string const text = line + "\n";
        if (::write(mTo, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            throw std::runtime_error("the device is gone");
        auto const deadline = clock_type::now() + std::chrono::seconds(60);
        std::size_t end;
        while ((end = mBuffer.find('\n')) == std::string::npos) {
            auto const left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now()).count();
            pollfd p{mFrom, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
                throw std::runtime_error("no answer to: " + line);
            char chunk[65536];
            ssize_t const n = ::read(mFrom, chunk, sizeof chunk);
            if (n <= 0) throw std::runtime_error("the device ended, asked: " + line);
            mBuffer.append(chunk, static_cast<std::size_t>(n));
        }
        std::string const answer = mBuffer.substr(0, end);
        mBuffer.erase(0, end + 1);
        std::vector<std::string> w = split(answer);
        if (w[0] == "error") throw std::runtime_error("device: " + answer + " (asked: " + line + ")");
        return w;
    }

private:
    pid_t mPid = -1;
    int mTo = -1, mFrom = -1;
    std::string mBuffer;
};

struct effect_t {
    std::string key;  // "item|entry|property"
    std::string value;
};

struct edit_t {
    int device = 0;
    int step = 0;
    std::string what;
    std::vector<effect_t> effects;
    std::set<long long> keys;  // its records, until uploaded
    bool recorded = false;
    bool already = false;  // no record: the item held the change already
    bool refused = false;
    long long order = -1;  // upload order once every record is uploaded
    // The uploads its device had downloaded when the editor opened.
    long long known = 0;
};

struct outcome_t {
    std::size_t edits = 0, acknowledged = 0, already = 0, refused = 0, unrecorded = 0, divergences = 0,
                lost = 0, twice = 0;
    bool settled = false;  // the final rounds ended quiet on both devices
    std::map<std::string, std::size_t> lostByKind;
    std::vector<std::string> samples;
};

std::string itemOf(std::string const& key) {
    return key.substr(0, key.find('|'));
}

std::string propOf(std::string const& key) {
    return key.substr(key.rfind('|') + 1);
}

std::string entryOf(std::string const& key) {
    std::size_t const a = key.find('|');
    return key.substr(a + 1, key.rfind('|') - a - 1);
}

outcome_t converge(unsigned seed, int steps) {
    outcome_t result;
    std::mt19937 random(seed);
    testsupport::temp_dir_t dir;
    testsupport::standin_t service({"--items", "40", "--seed", std::to_string(seed)});
    ::setenv("BRINDLE_SERVICE", service.origin().c_str(), 1);
    ::setenv("BRINDLE_SERVICE_CA", testsupport::test_ca().ca_cert.c_str(), 1);

    std::vector<std::string> candidates;  // items the editors open
    device_args_t args;
    json_t const generated = parseJson(service.control("GET", "account"))["items"];
    for (json_t const& item : generated) {
        zuzedozav::block_t const b(item);
        if (b.type().rawstr() == "Workbook" && !b.isDeleted()) args.notebooks.push_back(b.uuid().value());
        if (compared(b) && !b.isDeleted()) candidates.push_back(b.uuid().value());
    }
    std::vector<std::string> madeItems;

    std::vector<std::unique_ptr<child_t>> devices;
    for (int d = 0; d < 2; ++d) {
        json_t const token = parseJson(service.control("POST", "access-token"));
        args.profile = (dir / ("device" + std::to_string(d))).string();
        args.key = token["key"].asString().native();
        args.secret = token["secret"].asString().native();
        devices.push_back(std::make_unique<child_t>(args));
    }

    std::vector<edit_t> edits;
    std::map<std::pair<int, long long>, std::size_t> byKey;
    long long uploads = 0;
    long long known[2] = {0, 0};                            // the uploads each device has downloaded
    std::map<std::pair<int, std::string>, long long> open;  // (device, slot): known at opening

    auto const acknowledge = [&](int d, int step, std::vector<std::string> const& w, long long seen = 0) {
        if (w[0] != "ack") return;
        edit_t e;
        e.known = seen;
        e.device = d;
        e.step = step;
        e.what = w[2];
        for (std::size_t n = 3; n < w.size(); ++n) {
            std::size_t const eq = w[n].find('=');
            e.effects.push_back({w[n].substr(0, eq), w[n].substr(eq + 1)});
        }
        if (w[1] == "=") e.already = true;
        if (w[1] != "-" && w[1] != "=")
            for (std::string const& k : split(w[1], ',')) e.keys.insert(std::stoll(k));
        e.recorded = !e.keys.empty();
        for (long long k : e.keys) byKey[{d, k}] = edits.size();
        edits.push_back(e);
    };
    auto const round = [&](int d) {
        std::vector<std::string> const w = devices[d]->ask("round");
        for (int part : {2, 3}) {
            if (w[part] == "-") continue;
            for (std::string const& k : split(w[part], ',')) {
                auto const found = byKey.find({d, std::stoll(k)});
                if (found == byKey.end()) continue;
                edit_t& e = edits[found->second];
                e.keys.erase(std::stoll(k));
                if (part == 3) e.refused = true;
                if (e.keys.empty() && !e.refused) e.order = ++uploads;
            }
        }
        // A round uploads, then downloads all there is.
        if (w[1] == "1") known[d] = uploads;
        // Quiet: a clean round that uploaded nothing and left nothing queued.
        return w[1] == "1" && w[2] == "-" && w[3] == "-" && w[4] == "0";
    };

    for (int d = 0; d < 2; ++d) round(d);
    for (int step = 0; step < steps; ++step) {
        int const d = static_cast<int>(random() % 2);
        unsigned const r = random() % 100;
        std::string const token = "s" + std::to_string(step);
        std::string const slot = std::to_string(random() % 2);
        if (r < 22 || (r < 52 && !open.count({d, slot}))) {
            std::string const& id = random() % 4 == 0 && !madeItems.empty()
                                        ? madeItems[random() % madeItems.size()]
                                        : candidates[random() % candidates.size()];
            if (devices[d]->ask("open\t" + slot + "\t" + id)[0] == "opened") open[{d, slot}] = known[d];
        } else if (r < 52) {
            int const kind = static_cast<int>(random() % 10);
            unsigned const sub = static_cast<unsigned>(random());
            long long const seen = open[{d, slot}];
            open.erase({d, slot});
            acknowledge(d, step,
                        devices[d]->ask("ok\t" + slot + "\t" + std::to_string(kind) + "\t" +
                                        std::to_string(sub) + "\t" + token),
                        seen);
        } else if (r < 77) {
            round(d);
        } else if (r < 87) {
            int const kind = static_cast<int>(random() % 2);
            std::vector<std::string> const w = devices[d]->ask("new\t" + std::to_string(kind) + "\t" +
                                                               std::to_string(random()) + "\t" + token);
            acknowledge(d, step, w);
            if (w[0] == "ack" && w.size() > 3) madeItems.push_back(itemOf(w[3]));
        } else if (r < 92 && !madeItems.empty()) {
            std::string const id = madeItems[random() % madeItems.size()];
            acknowledge(d, step, devices[d]->ask("delete\t" + id));
        } else {
            round(d);
        }
    }
    // Final rounds, both devices in turn, until a pass where nothing moves.
    bool quiet = false;
    for (int pass = 0; pass < 12 && !quiet; ++pass) {
        bool const a = round(0);
        bool const b = round(1);
        quiet = a && b;
    }
    result.settled = quiet;
    if (!quiet)
        result.samples.push_back("the devices never synced quietly: records stay queued or rounds fail");

    // The three copies.
    std::set<std::string> ids(candidates.begin(), candidates.end());
    ids.insert(madeItems.begin(), madeItems.end());
    flat_t copies[3];
    std::map<std::string, json_t> served;
    json_t const account = parseJson(service.control("GET", "account"))["items"];
    for (json_t const& item : account) {
        zuzedozav::block_t const b(item);
        if (compared(b)) served.emplace(b.uuid().value(), item);
        if (compared(b)) ids.insert(b.uuid().value());
    }
    std::string line = "dump";
    for (std::string const& id : ids) {
        line += "\t" + id;
        auto const s = served.find(id);
        flatten(id,
                s == served.end() ? zuzedozav::block_t(json_t(velmora::json::Null))
                                  : zuzedozav::block_t(s->second),
                copies[0]);
    }
    for (int d = 0; d < 2; ++d) {
        std::vector<std::string> const w = devices[d]->ask(line);
        for (std::size_t n = 1; n < w.size(); ++n) {
            std::size_t const eq = w[n].find('=');
            copies[1 + d][w[n].substr(0, eq)] = w[n].substr(eq + 1);
        }
    }
    devices.clear();
    auto const value = [](flat_t const& f, std::string const& key) {
        auto const found = f.find(key);
        return found == f.end() ? std::string("(none)") : found->second;
    };
    std::set<std::string> keys;
    for (flat_t const& f : copies)
        for (auto const& [k, v] : f) keys.insert(k);
    for (std::string const& k : keys) {
        std::string const s = value(copies[0], k), a = value(copies[1], k), b = value(copies[2], k);
        if (s == a && s == b) continue;
        ++result.divergences;
        if (result.samples.size() < 12)
            result.samples.push_back("divergence " + k + ": stand-in " + s + ", device A " + a +
                                     ", device B " + b);
    }
    // Applied twice: an entry twice in its list, or an entry's token twice.
    for (auto const& [k, v] : copies[0]) {
        if (propOf(k) == "present" && v == "2") {
            ++result.twice;
            if (result.samples.size() < 24) result.samples.push_back("applied twice: entry " + k);
        }
    }
    std::map<std::string, int> names;
    for (auto const& [k, v] : copies[0])
        if (!entryOf(k).empty() && propOf(k) == "name" && v.rfind("e-", 0) == 0) ++names[itemOf(k) + " " + v];
    for (auto const& [n, times] : names)
        if (times > 1) {
            ++result.twice;
            if (result.samples.size() < 24) result.samples.push_back("applied twice: entry named " + n);
        }

    // Lost: the last acknowledged value of each property.
    std::map<std::string, std::size_t> last;
    for (std::size_t n = 0; n < edits.size(); ++n) {
        edit_t const& e = edits[n];
        ++result.edits;
        if (e.already) ++result.already;
        if (!e.recorded && !e.already) {
            ++result.unrecorded;
            std::string what;
            for (effect_t const& f : e.effects) what += " " + f.key + "=" + f.value;
            result.samples.push_back("recorded nothing (" + e.what + ", step " + std::to_string(e.step) +
                                     ", device " + (e.device ? "B" : "A") + "):" + what);
        }
        if (e.refused) {
            ++result.refused;
            std::string what;
            for (effect_t const& f : e.effects) what += " " + f.key + "=" + f.value;
            result.samples.push_back("refused and set aside (" + e.what + ", step " + std::to_string(e.step) +
                                     ", device " + (e.device ? "B" : "A") + "):" + what);
        }
        if (e.order < 0) continue;
        ++result.acknowledged;
        for (effect_t const& f : e.effects) {
            auto const found = last.find(f.key);
            if (found == last.end() || edits[found->second].order < e.order) last[f.key] = n;
        }
    }
    auto const expected = [&](std::string const& key, std::string const& otherwise) {
        auto const found = last.find(key);
        if (found == last.end()) return otherwise;
        for (effect_t const& f : edits[found->second].effects)
            if (f.key == key) return f.value;
        return otherwise;
    };
    std::set<std::size_t> lostEdits;
    for (auto const& [key, n] : last) {
        edit_t const& e = edits[n];
        std::string const item = itemOf(key), entry = entryOf(key), prop = propOf(key);
        std::string const want = expected(key, "");
        // A move is looked for in the list's order.
        std::string const have = value(copies[0], prop == "order" ? item + "||entries" : key);
        bool missing = false;
        if (prop == "present" && entry.empty()) {
            missing = want != (have == "(none)" ? "0" : have);
        } else if (expected(item + "||present", "1") == "0" || value(copies[0], item + "||present") != "1") {
            // The item was deleted: a lost creation shows as its presence.
            continue;
        } else if (prop == "present") {
            missing = want != (have == "(none)" ? "0" : have);
        } else if (!entry.empty() && expected(item + "|" + entry + "|present", "1") == "0") {
            continue;  // the entry was deleted
        } else if (prop == "order") {
            if (want.empty()) continue;
            // The moved entry stands after the one it was put behind, when
            // that one is still there.
            std::vector<std::string> const w = split(want, ' ');
            std::vector<std::string> const order = split(value(copies[0], item + "||entries"), ',');
            auto const moved = std::find(order.begin(), order.end(), w[0]);
            auto const before = std::find(order.begin(), order.end(), w[2]);
            if (expected(item + "|" + w[0] + "|present", "1") == "0") continue;
            // A move goes by position: when the other device changed the
            // list after what the editor showed and before the move went up,
            // the place it lands at is the service's to choose.
            bool stale = false;
            for (edit_t const& other : edits)
                if (other.device != e.device && other.order > e.known && other.order < e.order)
                    for (effect_t const& f : other.effects) stale = stale || f.key == item + "||order";
            if (stale) continue;
            missing = moved == order.end() || (w[2] != "^" && before != order.end() && before > moved);
        } else if (plainList(prop)) {
            missing = !holdsListEffect(have, want);
        } else {
            missing = want != have;
        }
        if (!missing) continue;
        if (lostEdits.insert(n).second) {
            ++result.lost;
            ++result.lostByKind[e.what];
        }
        if (result.samples.size() < 36)
            result.samples.push_back("lost (" + e.what + ", step " + std::to_string(e.step) + ", device " +
                                     (e.device ? "B" : "A") + ", upload " + std::to_string(e.order) + ") " +
                                     key + ": wanted " + want + ", stand-in has " + have);
    }
    if (std::getenv("BRINDLE_CONVERGE_VERBOSE") &&
        (result.lost || result.divergences || result.twice || result.unrecorded || result.refused)) {
        // The stand-in's copies of the items named, and the records that touched them.
        std::set<std::string> named;
        std::regex const anId("[0-9a-z]{8}-[0-9a-z]{4}-[0-9a-z]{4}-[0-9a-z]{4}-[0-9a-z]{12}");
        for (std::string const& sample : result.samples) {
            for (std::sregex_iterator m(sample.begin(), sample.end(), anId), end; m != end; ++m)
                named.insert(m->str());
        }
        json_t const requests = parseJson(service.control("GET", "requests"))["requests"];
        for (std::string const& id : named) {
            auto const s = served.find(id);
            if (s != served.end()) {
                std::ostringstream text;
                text << s->second;
                result.samples.push_back("stand-in's " + id + ": " + text.str());
            }
            for (json_t const& request : requests) {
                std::string const body = request["body"].asString().native();
                if (request["path"].asString().native() == "/api/users/me/commands" &&
                    body.find(id) != std::string::npos)
                    result.samples.push_back("  record (" + std::to_string(request["status"].asInteger()) +
                                             "): " + body);
            }
        }
    }
    return result;
}

void report(unsigned seed, int steps, outcome_t const& r) {
    std::string kinds;
    for (auto const& [k, n] : r.lostByKind)
        kinds += (kinds.empty() ? " " : ", ") + k + "=" + std::to_string(n);
    std::printf(
        "converge: seed %u, %d steps, %zu edits (%zu acknowledged, %zu in effect already, %zu refused, %zu "
        "recorded nothing): %zu divergences, %zu lost, %zu applied twice%s%s\n",
        seed, steps, r.edits, r.acknowledged, r.already, r.refused, r.unrecorded, r.divergences, r.lost,
        r.twice, kinds.empty() ? "" : "; lost by kind:", kinds.c_str());
    for (std::string const& s : r.samples) std::printf("  seed %u: %s\n", seed, s.c_str());
    if (r.divergences || r.lost || r.twice || r.unrecorded || r.refused || !r.settled)
        std::printf(
            "  replay: BRINDLE_CONVERGE_FIRST=%u BRINDLE_CONVERGE_SEEDS=1 BRINDLE_CONVERGE_STEPS=%d "
            "BRINDLE_CONVERGE_VERBOSE=1 build/debug/tests/bin/converge_tests "
            "--gtest_filter='NetConvergeRun.*'\n",
            seed, steps);
    std::fflush(stdout);
}

int envInt(char const* name, int otherwise) {
    char const* v = std::getenv(name);
    return v && *v ? std::atoi(v) : otherwise;
}

class NetConverge : public ::testing::TestWithParam<unsigned> {
protected:
    void SetUp() override { ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1); }
};

TEST_P(NetConverge, TwoDevicesAgreeAndKeepEveryAcknowledgedEdit) {
    int const steps = 200;
    outcome_t const r = converge(GetParam(), steps);
    report(GetParam(), steps, r);
    EXPECT_EQ(r.divergences, 0u);
    EXPECT_EQ(r.lost, 0u);
    EXPECT_EQ(r.twice, 0u);
    EXPECT_GT(r.acknowledged, 0u);
    EXPECT_EQ(r.unrecorded, 0u);
    EXPECT_TRUE(r.settled);
    // A sound service refuses none of these records.
    EXPECT_EQ(r.refused, 0u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, NetConverge, ::testing::Values(1u, 2u, 3u, 4u));

// The long run of tools/brindle.sh converge; skipped without its variable.
TEST(NetConvergeRun, Seeds) {
    int const count = envInt("BRINDLE_CONVERGE_SEEDS", 0);
    if (count <= 0) GTEST_SKIP() << "BRINDLE_CONVERGE_SEEDS is not set";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    int const steps = std::max(1, envInt("BRINDLE_CONVERGE_STEPS", 200));
    unsigned const first = static_cast<unsigned>(envInt("BRINDLE_CONVERGE_FIRST", 1));
    std::size_t divergences = 0, lost = 0, twice = 0, unrecorded = 0, refused = 0, unsettled = 0, failing = 0;
    std::map<std::string, std::size_t> kinds;
    std::string failed;
    for (unsigned seed = first; seed < first + static_cast<unsigned>(count); ++seed) {
        outcome_t const r = converge(seed, steps);
        report(seed, steps, r);
        divergences += r.divergences;
        lost += r.lost;
        twice += r.twice;
        unrecorded += r.unrecorded;
        refused += r.refused;
        unsettled += r.settled ? 0 : 1;
        for (auto const& [k, n] : r.lostByKind) kinds[k] += n;
        if (r.divergences || r.lost || r.twice || r.unrecorded || r.refused || !r.settled) {
            ++failing;
            failed += " " + std::to_string(seed);
        }
    }
    std::string byKind;
    for (auto const& [k, n] : kinds) byKind += (byKind.empty() ? " " : ", ") + k + "=" + std::to_string(n);
    std::printf(
        "converge: %d seeds from %u x %d steps: %zu divergences, %zu lost, %zu applied twice, %zu recorded "
        "nothing, %zu refused, %zu never quiet; %zu seeds failed%s%s%s\n",
        count, first, steps, divergences, lost, twice, unrecorded, refused, unsettled, failing,
        failed.empty() ? "" : ":", failed.c_str(),
        byKind.empty() ? "" : (std::string("; lost by kind:") + byKind).c_str());
    EXPECT_EQ(divergences, 0u);
    EXPECT_EQ(lost, 0u);
    EXPECT_EQ(twice, 0u);
    EXPECT_EQ(unrecorded, 0u);
    EXPECT_EQ(refused, 0u);
    EXPECT_EQ(unsettled, 0u);
}

}  // namespace
}  // namespace typedatatest
