#include "velmora/comms/ipaddress.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "python_peer.h"
#include "testsupport.h"

namespace {

using namespace velmora::comms;
using testsupport::hex;

// Text readings: what ipaddress_t holds, its compressed text and its port.
TEST(IpAddress, ReadsText) {
    const struct {
        const char* text;
        int version;
        const char* compressed;
        int port;  // -1: none
    } cases[] = {
        {"192.168.0.1:8080", 4, "192.168.0.1", 8080},
        {"192.168.0.1", 4, "192.168.0.1", -1},
        {"[10.0.0.1]", 4, "10.0.0.1", -1},
        {"0.0.0.0", 4, "0.0.0.0", -1},
        {"255.255.255.255", 4, "255.255.255.255", -1},
        // Strict dotted quad: no skipped characters, no leading zeros.
        {"a1.b2.c3.d4", 0, "", -1},
        {"1.2.3.4:abc", 0, "", -1},
        {"010.0.0.1", 0, "", -1},
        {"1.2.3", 0, "", -1},
        {"1.2.3.4.5", 0, "", -1},
        {"1..2.3", 0, "", -1},
        {"1.2.3.256", 0, "", -1},
        {"1.2.3.4.", 0, "", -1},
        {"+1.2.3.4", 0, "", -1},
        {" 1.2.3.4", 0, "", -1},
        // Embedded quads make IPv6 addresses.
        {"::ffff:1.2.3.4", 6, "::ffff:102:304", -1},
        {"::1.2.3.4", 6, "::102:304", -1},
        {"::1", 6, "::1", -1},
        {"::", 6, "::", -1},
        {"[fe80::1]:443", 6, "fe80::1", 443},
        {"[::1]", 6, "::1", -1},
        {"[::1]:", 0, "", -1},
        {"[::1]:70000", 0, "", -1},
        {"2001:DB8:0:0:1:0:0:1", 6, "2001:db8::1:0:0:1", -1},
        {"1:0:0:2:0:3:0:0", 6, "1::2:0:3:0:0", -1},
        {"1:0:2:3:4:5:6:7", 6, "1:0:2:3:4:5:6:7", -1},
        {"1:2:3:4:5:6:7::", 6, "1:2:3:4:5:6:7:0", -1},
        {"0000:0000:0000:0000:0000:0000:0000:0001", 6, "::1", -1},
        // RFC 4291: these are no addresses.
        {"fe80::1%1", 0, "", -1},
        {"1:2:3:4:5:6:7", 0, "", -1},
        {"1::2::3", 0, "", -1},
        {"1:2:3:4:5:6:7:8::", 0, "", -1},
        {"1::2:3:4:5:6:7:8", 0, "", -1},
        {":1:2:3:4:5:6:7", 0, "", -1},
        {"1:2:3:4:5:6:7:", 0, "", -1},
        {"00001::", 0, "", -1},
        {":::", 0, "", -1},
        {"::ffff:01.2.3.4", 0, "", -1},
        {"1.2.3.4::", 0, "", -1},
        {"", 0, "", -1},
        {"[]", 0, "", -1},
        {"host", 0, "", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ipaddress_t a(c.text);
        EXPECT_EQ(a.version(), c.version);
        EXPECT_EQ(bool(a), c.version != 0);
        EXPECT_EQ(a.string(addressform::compressed, 0), c.compressed);
        EXPECT_EQ(a.port() ? int(*a.port()) : -1, c.port);
    }
}

TEST(IpAddress, PortArgumentAndTextPort) {
    EXPECT_EQ(*ipaddress_t(std::string("1.2.3.4"), 80).port(), 80);
    EXPECT_EQ(*ipaddress_t(std::string("1.2.3.4:81"), 80).port(), 81);
    EXPECT_EQ(*ipaddress_t(std::string("[::1]"), 80).port(), 80);
    EXPECT_EQ(*ipaddress_t(std::string("[::1]:82"), 80).port(), 82);
    EXPECT_FALSE(ipaddress_t(std::string("host"), 80).port());
}

TEST(IpAddress, Ipv6Forms) {
    const ipv6address_t one("::1");
    EXPECT_EQ(one.string(addressform::compressed, 0), "::1");
    EXPECT_EQ(one.string(addressform::expanded, 0), "0:0:0:0:0:0:0:1");
    EXPECT_EQ(one.string(addressform::compressed, 4), "0.0.0.1");
    EXPECT_EQ(one.string(addressform::compressed, 6), "::1");
    EXPECT_EQ(one.string(addressform::compressed, 5), "");
    EXPECT_EQ(one.string(static_cast<addressform::type_t>(9), 0), "::1");

    const ipv6address_t mapped("::ffff:1.2.3.4");
    EXPECT_EQ(mapped.string(addressform::mixed, 0), "::ffff:1.2.3.4");
    EXPECT_EQ(mapped.string(addressform::compressed, 0), "::ffff:102:304");
    EXPECT_TRUE(mapped.valid(4));
    EXPECT_EQ(mapped.string(addressform::compressed, 4), "1.2.3.4");
    EXPECT_EQ(ipv6address_t("1:2:3:4:5:6:7:8").string(addressform::mixed, 0), "1:2:3:4:5:6:0.7.0.8");
    EXPECT_EQ(ipv6address_t("1::8").string(addressform::mixed, 0), "1::0.0.0.8");
    EXPECT_EQ(ipv6address_t("::").string(addressform::mixed, 0), "::0.0.0.0");

    EXPECT_FALSE(ipv6address_t("1::8").valid(4));
    EXPECT_FALSE(ipv6address_t("::fffe:1.2.3.4").valid(4));
    EXPECT_EQ(ipv6address_t("::fffe:1.2.3.4").string(addressform::compressed, 4), "");
    EXPECT_FALSE(ipv4address_t("1.2.3.4").valid(6));
}

TEST(IpAddress, ZeroTest) {
    EXPECT_TRUE(ipaddress_t("::").isZero());
    EXPECT_TRUE(ipaddress_t(std::string("::"), 0).isZero());
    EXPECT_FALSE(ipaddress_t(std::string("::"), 80).isZero());
    EXPECT_TRUE(ipaddress_t("0.0.0.0").isZero());
    EXPECT_FALSE(ipaddress_t("0.0.0.1").isZero());
    EXPECT_FALSE(ipaddress_t("nothing").isZero());
}

TEST(IpAddress, NetworkBytes) {
    const std::string six("\xC0\xA8\x00\x01\x1F\x90", 6);
    const ipaddress_t a(six.data(), six.size());
    EXPECT_EQ(a.version(), 4);
    EXPECT_EQ(a.string(), "192.168.0.1");
    EXPECT_EQ(*a.port(), 8080);
    EXPECT_EQ(hex(a.binary()), "c0a80001");
    EXPECT_EQ(hex(a.binaryPort()), "1f90");

    const ipaddress_t b(six.data(), 4);
    EXPECT_FALSE(b.port());
    EXPECT_EQ(b.binaryPort(), "");

    std::string eighteen(18, '\0');
    eighteen[15] = 1;
    eighteen[16] = 0x01;
    eighteen[17] = 0xBB;
    const ipaddress_t c(eighteen.data(), eighteen.size());
    EXPECT_EQ(c.version(), 6);
    EXPECT_EQ(c.string(), "::1");
    EXPECT_EQ(*c.port(), 443);
    EXPECT_EQ(hex(c.binary()), "00000000000000000000000000000001");
    EXPECT_EQ(ipaddress_t(eighteen.data(), 16).string(), "::1");

    for (std::size_t size : {0u, 3u, 5u, 7u, 15u, 17u, 19u}) {
        SCOPED_TRACE(size);
        const ipaddress_t bad(eighteen.data(), size);
        EXPECT_FALSE(bad);
        EXPECT_EQ(bad.version(), 0);
        EXPECT_EQ(bad.string(), "");
        EXPECT_EQ(bad.binary(), "");
        EXPECT_FALSE(bad.isZero());
        EXPECT_FALSE(bad.port());
    }
}

TEST(IpAddress, HolderSharesAndKeeps) {
    ipaddress_t a("1.2.3.4");
    const ipaddress_t copy = a;
    a.port(99);
    EXPECT_EQ(*copy.port(), 99);  // copies share the held address

    // A failed reading keeps what was held.
    EXPECT_FALSE(a.reset("not an address"));
    EXPECT_EQ(a.string(), "1.2.3.4");

    EXPECT_TRUE(a.reset("::2"));
    EXPECT_EQ(a.version(), 6);
    EXPECT_EQ(copy.version(), 4);

    const auto d = a.dupe();
    EXPECT_EQ(d->version(), 6);
    EXPECT_EQ(d->string(), "::2");
    const auto empty = ipaddress_t().dupe();
    EXPECT_EQ(empty->version(), 4);
    EXPECT_FALSE(empty->valid(0));

    ipaddress_t nothing;
    nothing.port(5);
    EXPECT_FALSE(nothing.port());
}

// Random texts near the address grammar.
std::string random_address_text(std::mt19937& gen)
{
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen); };
    const std::string hexdigits = "0123456789abcdefABCDEF";
    auto number = [&]() {
        std::string s = std::to_string(pick(4) == 0 ? pick(400) : pick(256));
        if (pick(15) == 0)
            s = "0" + s;
        return s;
    };
    auto quad = [&]() {
        const int parts = pick(8) == 0 ? 3 + pick(3) : 4;
        std::string s;
        for (int i = 0; i < parts; ++i)
            s += (i ? "." : "") + number();
        return s;
    };
    std::string text;
    if (pick(3) == 0) {
        text = quad();
    } else {
        const int groups = pick(10);
        std::vector<std::string> parts;
        for (int i = 0; i < groups; ++i) {
            std::string g;
            const int digits = pick(12) == 0 ? 5 : 1 + pick(4);
            for (int k = 0; k < digits; ++k)
                g += hexdigits[pick(int(hexdigits.size()))];
            if (pick(4) == 0)
                g = "0";
            parts.push_back(g);
        }
        if (pick(6) == 0)
            parts.push_back(quad());
        const int gaps = pick(3) == 0 ? 0 : (pick(10) == 0 ? 2 : 1);
        for (int i = 0; i < gaps; ++i)
            parts.insert(parts.begin() + pick(int(parts.size()) + 1), "");
        for (std::size_t i = 0; i < parts.size(); ++i)
            text += (i ? ":" : "") + parts[i];
        if (text.empty() || pick(8) == 0)
            text += "::";
    }
    const std::string noise = ".:0123456789afAFgx% ";
    if (pick(8) == 0)
        text.insert(text.begin() + pick(int(text.size()) + 1), noise[pick(int(noise.size()))]);
    if (pick(12) == 0 && !text.empty())
        text.erase(text.begin() + pick(int(text.size())));
    if (pick(10) == 0)
        text += ":" + std::to_string(pick(70000));
    return text;
}

// python3's ipaddress as the peer for every text: whether it reads, the
// version, the RFC 5952 compressed text and the packed bytes. Departures:
// a port after the address, which python does not read, and zone suffixes
// ("%..."), which we do not.
TEST(IpAddress, AgreesWithPythonOnRandomTexts) {
    std::mt19937 gen(5952);
    std::vector<std::string> texts;
    for (int i = 0; i < 10000; ++i)
        texts.push_back(random_address_text(gen));
    std::vector<std::string> requests = texts;
    for (const auto& t : texts)
        requests.push_back(t.substr(0, t.find(':')));
    const auto answers = commstest::python_answers(
        "import ipaddress\n"
        "for t in requests:\n"
        "    try:\n"
        "        a = ipaddress.ip_address(t)\n"
        "        answers.append('%d %s %s' % (a.version, a.compressed, a.packed.hex()))\n"
        "    except ValueError:\n"
        "        answers.append('ERR')\n",
        requests);
    int valid4 = 0, valid6 = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& t = texts[i];
        SCOPED_TRACE("text: " + t);
        const ipaddress_t ours(t);
        std::string mine = "ERR";
        if (ours)
            mine = std::to_string(ours.version()) + " " + ours.string(addressform::compressed, 0) + " " +
                   hex(ours.binary());
        if (t.find('%') != std::string::npos) {
            EXPECT_EQ(mine, "ERR");  // zones are not read
        } else if (ours && ours.version() == 4 && ours.port()) {
            EXPECT_EQ(answers[i], "ERR");  // python reads no port
            EXPECT_EQ(answers[texts.size() + i], mine);
        } else {
            EXPECT_EQ(answers[i], mine);
        }
        valid4 += ours.version() == 4;
        valid6 += ours.version() == 6;
    }
    // The generator must reach both kinds and the failures often.
    EXPECT_GT(valid4, 1000);
    EXPECT_GT(valid6, 1000);
    EXPECT_LT(valid4 + valid6, 9000);
}

}  // namespace
