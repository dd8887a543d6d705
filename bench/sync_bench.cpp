// The first full sync of a generated account from the stand-in service on
// loopback (10,000 items unless a size is given: 1k, 10k, 100k or a count),
// then the upload of 100 queued edits, each against a peer measured the
// same way. Connection (TLS handshake) counts come from the stand-in's
// request record; run under `strace -f -e trace=access,fsync,fdatasync` for
// the fsync counts: the phases are marked in the trace.
//   sync_bench [size [turns]]
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "benchsize.h"
#include "config.h"
#include "constants.h"
#include "globals.h"
#include "localdb.h"
#include "standin.h"
#include "testca.h"
#include "testsupport.h"
#include "velmora/comms/connector.h"
#include "velmora/json.h"
#include "zuzedozav/service/zuzedozav.h"

namespace {

using clock_type = std::chrono::steady_clock;

velmora::json_t parse(const std::string& text) {
    std::istringstream in(text);
    velmora::json_t value = velmora::json::NoValue;
    in >> value;
    return value;
}

// A mark in a system-call trace between the phases (strace -e trace=access,...).
void phase(const char* name) { ::access((std::string("/sync-bench: ") + name).c_str(), F_OK); }

double seconds(clock_type::duration d) { return std::chrono::duration<double>(d).count(); }

std::size_t requests(const testsupport::standin_t& service) {
    const std::size_t n = parse(service.control("GET", "requests"))["requests"].size();
    service.control("POST", "clear");
    return n;
}


}  // namespace

int main(int argc, char** argv) {
    // A size may be given; benchmark options meant for the others are not.
    const int items = argc > 1 && argv[1][0] != '-' ? benchsize::itemCount(argv[1]) : 10000;
    if (items <= 0) {
        std::cerr << "usage: sync_bench [size [turns]]: a size of items such as 1k, 10k, 100k or 2500" << std::endl;
        return 2;
    }
    const int turns = argc > 2 && argv[2][0] != '-' ? std::max(1, std::atoi(argv[2])) : 3;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    testsupport::temp_dir_t scratch;
    testsupport::standin_t service({"--items", std::to_string(items)});
    const velmora::json_t token = parse(service.control("POST", "access-token"));
    const std::string key = token["key"].asString().string(), secret = token["secret"].asString().string();

    // The first full sync. The peer (sync_peer.py) fetches the very pages
    // the client fetches, one signed HTTPS connection a page as the client
    // makes them, from the same stand-in, and writes each page's rows with
    // python3's sqlite3 in a commit of its own as the page arrives, in a
    // log-mode file synced as the client's is: the client also commits page
    // by page, so that a sync cut short keeps what it took in, and one
    // commit for the whole account would rate a sync that keeps nothing
    // until its end. It is the least work that takes the account in that
    // way, with no item model, notebook tables, tags or summaries, in a
    // plain interpreter, so that what the client spends beyond it is its
    // own cost. Rated as a speed, items per second over the items the
    // account served: a ratio above 1 is the client faster.
    // The peer and the client, in turns: on a busy machine the load moves
    // between runs, so each pair is rated on its own and the median pair is
    // the figure.
    ::setenv("BRINDLE_SERVICE", service.origin().c_str(), 1);
    ::setenv("BRINDLE_SERVICE_CA", testsupport::test_ca().ca_cert.c_str(), 1);
    globals::initService();
    velmora::comms::set_online(true);
    struct pair_t {
        double peerItems = 0, peerFetch = 0, peerStore = 0, took = 0, ratio = 0;
        std::size_t peerRequests = 0, ourRequests = 0;
    };
    std::vector<pair_t> pairs;
    const velmora::json_t all = parse(service.control("GET", "account"))["items"];
    const double served = double(all.size());
    unsigned long stored = 0;
    for (int turn = 0; turn < turns; ++turn) {
        pair_t p;
        const auto peer = testsupport::run_process(
            {"/usr/bin/python3", (testsupport::source_dir() / "bench" / "sync_peer.py").string(), service.origin(),
             testsupport::test_ca().ca_cert.string(), testsupport::standin_t::consumerKey(),
             testsupport::standin_t::consumerSecret(), key, secret,
             (scratch.path() / ("peer" + std::to_string(turn) + ".sqlite")).string()},
            {}, std::chrono::minutes(10));
        if (peer.exit_code != 0) {
            std::cerr << "the python3 client failed: " << peer.err << std::endl;
            return 1;
        }
        std::istringstream figures(peer.out);
        figures >> p.peerItems >> p.peerFetch >> p.peerStore;
        p.peerRequests = requests(service);
        if (served != p.peerItems) std::cerr << "the peer fetched " << p.peerItems << " of " << served << " items\n";

        // The client: a first round into a fresh profile.
        svc.reset();
        cfg.reset();
        db.reset();
        paths::userdata = (scratch.path() / ("profile" + std::to_string(turn))).string();
        std::filesystem::create_directories(paths::userdata.string());
        db.reset(new localdb::database_t());
        cfg.reset(new config_t(paths::userdata / "profile.cfg"));
        cfg->readDb();
        svc.reset(new zuzedozav_t(constants::oauthInfo, oauth::token_t(key, secret)));
        zuzedozav::status_t status = zuzedozav::status_none;
        std::string error;
        phase("first round");
        const auto began = clock_type::now();
        const bool ok = svc->round(&status, error);
        phase("first round done");
        p.took = seconds(clock_type::now() - began);
        p.ourRequests = requests(service);
        if (!ok) {
            std::cerr << "the round failed: " << error << std::endl;
            return 1;
        }
        stored = db->getTypeCounts(zuzedozav::type::everything);
        // Both sides are rated by the items the account served, deleted ones
        // included: the peer stores every row it fetched, the client handles
        // each of them too.
        p.ratio = (served / p.took) / (p.peerItems / (p.peerFetch + p.peerStore));
        pairs.push_back(p);
    }
    zuzedozav::status_t status = zuzedozav::status_none;
    std::string error;

    // 100 queued edits of stored items, uploaded in one round. The peer
    // sends the requests that round made again (sync_peer.py --replay),
    // each signed afresh on a connection of its own, as the client sends
    // them, and reads each reply: the network and the service's share of
    // the round with none of the client's queue, records or stores, so what
    // the client takes beyond it is its own. Rated as a time, the client's
    // over the peer's: a ratio below 1 is the client faster.
    int queued = 0;
    for (const velmora::json_t& item : all) {
        if (queued == 100) break;
        if (!item["deleted"].isNull() && item["deleted"].asBool()) continue;
        std::ostringstream row;
        row << "[[\"set\"," << item["uuid"] << ",\"name\",\"edit " << queued << "\"]]";
        db->appendChange(row.str());
        ++queued;
    }
    phase("upload");
    const auto upBegan = clock_type::now();
    const bool upOk = svc->round(&status, error);
    phase("upload done");
    const double upTook = seconds(clock_type::now() - upBegan);
    // The peer sends the very requests of that round again, each signed on a
    // connection of its own.
    const std::string recorded = service.control("GET", "requests");
    const std::size_t upRequests = requests(service);
    const std::filesystem::path replayFile = scratch.path() / "upload.json";
    {
        std::ofstream out(replayFile);
        out << recorded;
    }
    const auto replay = testsupport::run_process(
        {"/usr/bin/python3", (testsupport::source_dir() / "bench" / "sync_peer.py").string(), "--replay",
         service.origin(), testsupport::test_ca().ca_cert.string(), testsupport::standin_t::consumerKey(),
         testsupport::standin_t::consumerSecret(), key, secret, replayFile.string()},
        {}, std::chrono::minutes(10));
    if (replay.exit_code != 0) {
        std::cerr << "the python3 replay failed: " << replay.err << std::endl;
        return 1;
    }
    double replayTook = 0, replayed = 0;
    std::istringstream(replay.out) >> replayed >> replayTook;
    requests(service);

    std::cout << "first full sync of " << items << " generated items (" << served << " served, " << stored
              << " visible stored), " << turns << " turns\n";
    for (const pair_t& p : pairs)
        std::cout << "  brindle: " << p.took << " s, " << served / p.took << " items/s, " << p.ourRequests
                  << " connections; python3 + sqlite3: fetch " << p.peerFetch << " s, store " << p.peerStore << " s, "
                  << p.peerItems / (p.peerFetch + p.peerStore) << " items/s, " << p.peerRequests
                  << " connections; speed ratio " << p.ratio << "\n";
    std::vector<double> ratios;
    for (const pair_t& p : pairs) ratios.push_back(p.ratio);
    std::sort(ratios.begin(), ratios.end());
    std::cout << "  speed ratio (brindle items/s / python3 items/s; > 1: brindle faster), median: "
              << ratios[ratios.size() / 2] << "\n"
              << "upload of " << queued << " queued edits: " << (upOk ? "" : "FAILED: " + error + ", ") << upTook
              << " s, " << 1000.0 * upTook / queued << " ms per row, " << upRequests << " connections\n"
              << "  python3 sending the same " << replayed << " requests: " << replayTook << " s, "
              << 1000.0 * replayTook / queued
              << " ms per row; time ratio (brindle s / python3 s; < 1: brindle faster): " << upTook / replayTook
              << std::endl;

    svc.reset();
    cfg.reset();
    db.reset();
    globals::deinitService();
    return 0;
}
