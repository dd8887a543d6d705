// The first full sync of a 10,000-item account from the stand-in service on
// loopback, against the limit measured the same way: the same pages fetched
// by a python3 client and the same rows written by python3's sqlite3 in one
// transaction. Then the upload of 100 queued edits, per row. Connection
// (TLS handshake) counts come from the stand-in's request record; run under
// `strace -f -e trace=access,fsync,fdatasync` for the fsync counts: the
// phases are marked in the trace.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "config.h"
#include "constants.h"
#include "globals.h"
#include "localdb.h"
#include "standin.h"
#include "testca.h"
#include "testsupport.h"
#include "velmora/comms/connector.h"
#include "velmora/json.h"
#include "zuzedozav/zuzedozav.h"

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
    // An item count may be given; benchmark options meant for the others are not.
    const int items = argc > 1 && argv[1][0] != '-' ? std::atoi(argv[1]) : 10000;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    testsupport::temp_dir_t scratch;
    testsupport::standin_t service({"--items", std::to_string(items)});
    const velmora::json_t token = parse(service.control("POST", "access-token"));
    const std::string key = token["key"].asString().string(), secret = token["secret"].asString().string();

    // The limit.
    const auto peer = testsupport::run_process(
        {"/usr/bin/python3", (testsupport::source_dir() / "bench" / "sync_peer.py").string(), service.origin(),
         testsupport::test_ca().ca_cert.string(), testsupport::standin_t::consumerKey(),
         testsupport::standin_t::consumerSecret(), key, secret, (scratch.path() / "peer.sqlite").string()},
        {}, std::chrono::minutes(10));
    if (peer.exit_code != 0) {
        std::cerr << "the python3 client failed: " << peer.err << std::endl;
        return 1;
    }
    std::istringstream figures(peer.out);
    double peerItems = 0, peerFetch = 0, peerStore = 0;
    figures >> peerItems >> peerFetch >> peerStore;
    const std::size_t peerRequests = requests(service);

    // The client: a first round into a fresh profile.
    ::setenv("BRINDLE_SERVICE", service.origin().c_str(), 1);
    ::setenv("BRINDLE_SERVICE_CA", testsupport::test_ca().ca_cert.c_str(), 1);
    globals::initService();
    velmora::comms::set_online(true);
    paths::userdata = (scratch.path() / "profile").string();
    std::filesystem::create_directories(paths::userdata.string());
    db.reset(new localdb::database_t());
    cfg.reset(new config_t(scratch.path() / "profile" / "profile.cfg"));
    cfg->readDb();
    svc.reset(new zuzedozav_t(constants::oauthInfo, oauth::token_t(key, secret)));
    zuzedozav::status_t status = zuzedozav::status_none;
    std::string error;
    phase("first round");
    const auto began = clock_type::now();
    const bool ok = svc->round(&status, error);
    phase("first round done");
    const double took = seconds(clock_type::now() - began);
    const std::size_t ourRequests = requests(service);
    if (!ok) {
        std::cerr << "the round failed: " << error << std::endl;
        return 1;
    }
    const unsigned long stored = db->getTypeCounts(zuzedozav::type::everything);
    // Both sides are rated by the items the account served, deleted ones
    // included: the peer stores every row it fetched, the client handles
    // each of them too.
    const velmora::json_t all = parse(service.control("GET", "account"))["items"];
    const double served = double(all.size());
    if (served != peerItems) std::cerr << "the peer fetched " << peerItems << " of " << served << " items\n";

    // 100 queued edits of stored items, uploaded in one round.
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
    const std::size_t upRequests = requests(service);

    std::cout << "first full sync of " << items << " generated items (" << served << " served, " << stored
              << " visible stored)\n"
              << "  brindle: " << took << " s, " << served / took << " items/s, " << ourRequests
              << " connections\n"
              << "  python3 + sqlite3: fetch " << peerFetch << " s, store " << peerStore << " s, "
              << peerItems / (peerFetch + peerStore) << " items/s, " << peerRequests << " connections\n"
              << "  ratio (brindle / limit): " << (served / took) / (peerItems / (peerFetch + peerStore)) << "\n"
              << "upload of " << queued << " queued edits: " << (upOk ? "" : "FAILED: " + error + ", ") << upTook
              << " s, " << 1000.0 * upTook / queued << " ms per row, " << upRequests << " connections"
              << std::endl;

    svc.reset();
    cfg.reset();
    db.reset();
    globals::deinitService();
    return 0;
}
