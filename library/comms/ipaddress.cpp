/*
 * Reads, checks and prints IPv4 and IPv6 addresses with an optional port, from text or from raw
 * network-order bytes. Both kinds keep their parts in a vector that reaches its full size, four
 * bytes or eight groups, only after a good parse, so valid() rests on that size. ipaddress_t holds
 * one of the two through a pointer, tries IPv4 first and forwards its calls; with nothing held it
 * answers with empty values. Constructors report no error, so callers need valid() afterwards.
 */
#include "velmora/comms/ipaddress.h"

#include <algorithm>
#include <cctype>

#include "velmora/number.h"

namespace velmora::comms {

namespace {

bool _isdigit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits only, at least one, at most 65535.
port_t _readPort(const std::string& text)
{
    // Five digits cap the value at 99999, so the sum cannot overflow before the range test:
    // "65535" passes, "65536" does not, and "00080" reads as 80.
    if (text.empty() || text.size() > 5)
        return boost::none;
    unsigned long value = 0;
    for (char c : text) {
        if (!_isdigit(c))
            return boost::none;
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    if (value > 65535)
        return boost::none;
    return static_cast<unsigned short>(value);
}

std::string _stripBrackets(const std::string& text)
{
    if (text.size() > 2 && text.front() == '[' && text.back() == ']')
        return text.substr(1, text.size() - 2);
    return text;
}

// Strict dotted quad: four decimal numbers 0-255, no leading zeros, no signs
// and nothing else; "010.0.0.1" and "a1.b2.c3.d4" are not addresses.
bool _readDottedQuad(const std::string& text, std::vector<std::uint8_t>& out)
{
    // Collected aside and moved out at the end, so a failure leaves `out` as it was.
    std::vector<std::uint8_t> bytes;
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t end = std::min(text.find('.', pos), text.size());
        const std::string part = text.substr(pos, end - pos);
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0'))
            return false;
        unsigned value = 0;
        for (char c : part) {
            if (!_isdigit(c))
                return false;
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        if (value > 255)
            return false;
        bytes.push_back(static_cast<std::uint8_t>(value));
        // The first three numbers need a dot after them and the fourth must end the text: "1.2.3"
        // fails at the third number, "1.2.3.4.5" at the fourth.
        if (i < 3) {
            if (end >= text.size())
                return false;
            pos = end + 1;
        } else if (end != text.size()) {
            return false;
        }
    }
    out = std::move(bytes);
    return true;
}

// One to four hexadecimal digits.
bool _readGroup(const std::string& text, std::uint16_t& out)
{
    if (text.empty() || text.size() > 4)
        return false;
    unsigned value = 0;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
        value = value * 16 + velmora::hexdigitvalue(c);
    }
    out = static_cast<std::uint16_t>(value);
    return true;
}

// Groups of one side of "::" (or of the whole text without one); the last
// piece of the address may be a dotted quad, which gives two groups.
bool _readGroups(const std::string& text, bool holdsLast, std::vector<std::uint16_t>& out)
{
    // One side of "::" may be empty, as in "::1"; for a whole address the caller's count of eight
    // rejects it.
    if (text.empty())
        return true;
    std::size_t pos = 0;
    while (true) {
        const std::size_t end = std::min(text.find(':', pos), text.size());
        const std::string piece = text.substr(pos, end - pos);
        const bool last = end == text.size();
        if (last && holdsLast && piece.find('.') != std::string::npos) {
            std::vector<std::uint8_t> quad;
            if (!_readDottedQuad(piece, quad))
                return false;
            out.push_back(static_cast<std::uint16_t>(quad[0] << 8 | quad[1]));
            out.push_back(static_cast<std::uint16_t>(quad[2] << 8 | quad[3]));
        } else {
            std::uint16_t group = 0;
            if (!_readGroup(piece, group))
                return false;
            out.push_back(group);
        }
        if (last)
            return true;
        // After a trailing colon the next piece is empty, which _readGroup refuses, so "1:" fails.
        pos = end + 1;
    }
}

std::string _quad(std::uint16_t high, std::uint16_t low)
{
    return std::to_string(high >> 8) + "." + std::to_string(high & 0xFF) + "." + std::to_string(low >> 8) + "." +
           std::to_string(low & 0xFF);
}

std::string _hex(std::uint16_t group)
{
    static const char cDigits[] = "0123456789abcdef";
    std::string out;
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
        const unsigned d = (group >> shift) & 0xF;
        // Skips leading zeros but keeps the last digit: 0x00a0 gives "a0" and 0 gives "0".
        if (d != 0 || started || shift == 0) {
            out.push_back(cDigits[d]);
            started = true;
        }
    }
    return out;
}

// The groups joined by ":", the first of the longest runs of two or more
// zero groups written as "::".
std::string _compress(const std::uint16_t* groups, std::size_t count)
{
    std::size_t bestStart = 0, bestLength = 0;
    for (std::size_t i = 0; i < count;) {
        if (groups[i] != 0) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < count && groups[j] == 0)
            ++j;
        // Only a strictly longer run replaces the one found before. The groups
        // 2001:db8:0:0:1:0:0:1 have two runs of two, so the result is 2001:db8::1:0:0:1.
        if (j - i > bestLength) {
            bestStart = i;
            bestLength = j - i;
        }
        i = j;
    }
    if (bestLength < 2)
        bestLength = 0;
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (bestLength && i == bestStart) {
            out += "::";
            // Moves to the last group of the run; the loop's own step then leaves it.
            i += bestLength - 1;
            continue;
        }
        // The "::" already separates the group after it, and the first group has nothing before
        // it.
        if (!out.empty() && out.back() != ':')
            out += ':';
        out += _hex(groups[i]);
    }
    return out;
}

}  // namespace

std::string base_ipaddress_t::binaryPort() const
{
    const port_t p = port();
    if (!p)
        return {};
    // High byte first, network order: port 6881 is 0x1ae1 and gives the bytes 1a e1.
    return std::string{static_cast<char>(*p >> 8), static_cast<char>(*p & 0xFF)};
}

// ---- IPv4

ipv4address_t::ipv4address_t(const std::string& text, port_t port)
{
    reset(text, port);
}

ipv4address_t::ipv4address_t(const void* data, std::size_t size)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    // Four bytes are an address, six add the port in network order. With another size nothing is
    // read and the object stays invalid.
    if (size != 4 && size != 6)
        return;
    mBytes.assign(p, p + 4);
    if (size == 6)
        mPort = static_cast<unsigned short>(p[4] << 8 | p[5]);
}

bool ipv4address_t::reset(const std::string& text, port_t port)
{
    mBytes.clear();
    std::string address = text;
    mPort = port;
    const std::size_t colon = text.find(':');
    if (colon != std::string::npos) {
        // A port in the text replaces the argument, even port 0, since the test is whether one was
        // read. If it cannot be read, the colon stays in the address and the parse below fails.
        if (const port_t p = _readPort(text.substr(colon + 1))) {
            mPort = p;
            address = text.substr(0, colon);
        }
    }
    _readDottedQuad(_stripBrackets(address), mBytes);
    return valid(0);
}

bool ipv4address_t::valid(int version) const
{
    return (version == 0 || version == 4) && mBytes.size() == 4;
}

std::string ipv4address_t::string(addressform::type_t, int version) const
{
    if (!valid(version))
        return {};
    return std::to_string(mBytes[0]) + "." + std::to_string(mBytes[1]) + "." + std::to_string(mBytes[2]) + "." +
           std::to_string(mBytes[3]);
}

std::unique_ptr<base_ipaddress_t> ipv4address_t::dupe() const
{
    return std::make_unique<ipv4address_t>(*this);
}

std::string ipv4address_t::binary() const
{
    if (!valid(0))
        return {};
    return std::string(mBytes.begin(), mBytes.end());
}

bool ipv4address_t::isZero() const
{
    return valid(0) && std::all_of(mBytes.begin(), mBytes.end(), [](std::uint8_t b) { return b == 0; }) &&
           (!mPort || *mPort == 0);
}

// ---- IPv6

ipv6address_t::ipv6address_t(const std::string& text, port_t port)
{
    reset(text, port);
}

ipv6address_t::ipv6address_t(const void* data, std::size_t size)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    // Sixteen bytes are eight groups, high byte first; eighteen add the port.
    if (size != 16 && size != 18)
        return;
    for (std::size_t i = 0; i < 16; i += 2)
        mGroups.push_back(static_cast<std::uint16_t>(p[i] << 8 | p[i + 1]));
    if (size == 18)
        mPort = static_cast<unsigned short>(p[16] << 8 | p[17]);
}

bool ipv6address_t::reset(const std::string& text, port_t port)
{
    mGroups.clear();
    std::string address = text;
    mPort = port;
    const std::size_t bracket = text.find(']');
    // Only a colon right after "]" starts a port, because a bare colon separates groups:
    // "[::1]:443" has port 443, while in "::1:443" the 443 is the last group.
    if (bracket != std::string::npos && bracket + 1 < text.size() && text[bracket + 1] == ':') {
        if (const port_t p = _readPort(text.substr(bracket + 2))) {
            mPort = p;
            address = text.substr(0, bracket + 1);
        }
    }
    address = _stripBrackets(address);

    std::vector<std::uint16_t> head, tail;
    const std::size_t gap = address.find("::");
    if (gap == std::string::npos) {
        // Without "::" there must be eight groups, or six and a dotted quad, which counts for two.
        if (!_readGroups(address, true, head) || head.size() != 8)
            return false;
        mGroups = std::move(head);
        return true;
    }
    const std::string before = address.substr(0, gap);
    const std::string after = address.substr(gap + 2);
    // One "::" at most; it stands for one or more zero groups.
    if (after.find("::") != std::string::npos || !_readGroups(before, false, head) ||
        !_readGroups(after, true, tail) || head.size() + tail.size() > 7)
        return false;
    mGroups = head;
    // Zeros fill the gap up to where the tail starts: "fe80::1" has one group on each side, so the
    // list grows to 7 and the tail makes it 8.
    mGroups.resize(8 - tail.size(), 0);
    mGroups.insert(mGroups.end(), tail.begin(), tail.end());
    return true;
}

bool ipv6address_t::valid(int version) const
{
    if (mGroups.size() != 8)
        return false;
    if (version == 0 || version == 6)
        return true;
    if (version == 4)
        return std::all_of(mGroups.begin(), mGroups.begin() + 5, [](std::uint16_t g) { return g == 0; }) &&
               (mGroups[5] == 0 || mGroups[5] == 0xFFFF);
    return false;
}

std::string ipv6address_t::string(addressform::type_t form, int version) const
{
    if (version == 4)
        return valid(4) ? _quad(mGroups[6], mGroups[7]) : std::string();
    if (!valid(0) || (version != 0 && version != 6))
        return {};
    // Expanded writes all eight groups but does not pad them: 2001:db8:0:0:0:0:0:1.
    if (form == addressform::expanded) {
        std::string out;
        for (std::size_t i = 0; i < 8; ++i) {
            if (i)
                out += ':';
            out += _hex(mGroups[i]);
        }
        return out;
    }
    if (form == addressform::mixed) {
        std::string out = _compress(mGroups.data(), 6);
        if (out.size() < 2 || out.compare(out.size() - 2, 2, "::") != 0)
            out += ':';
        return out + _quad(mGroups[6], mGroups[7]);
    }
    return _compress(mGroups.data(), 8);
}

std::unique_ptr<base_ipaddress_t> ipv6address_t::dupe() const
{
    return std::make_unique<ipv6address_t>(*this);
}

std::string ipv6address_t::binary() const
{
    if (!valid(0))
        return {};
    // Uses the byte order that the raw-bytes constructor takes, so the address survives the round
    // trip; the port is left out.
    std::string out;
    for (std::uint16_t g : mGroups) {
        out.push_back(static_cast<char>(g >> 8));
        out.push_back(static_cast<char>(g & 0xFF));
    }
    return out;
}

bool ipv6address_t::isZero() const
{
    return valid(0) && std::all_of(mGroups.begin(), mGroups.end(), [](std::uint16_t g) { return g == 0; }) &&
           (!mPort || *mPort == 0);
}

// ---- either kind

ipaddress_t::ipaddress_t(const std::string& text, port_t port)
{
    reset(text, port);
}

ipaddress_t::ipaddress_t(const void* data, std::size_t size)
{
    // The byte count decides the kind, since the two accept different sizes; when neither fits,
    // mHeld stays null.
    if (ipv4address_t v4(data, size); v4.valid(0))
        mHeld = std::make_shared<ipv4address_t>(v4);
    else if (ipv6address_t v6(data, size); v6.valid(0))
        mHeld = std::make_shared<ipv6address_t>(v6);
}

bool ipaddress_t::reset(const std::string& text, port_t port)
{
    // Each try parses into a fresh object and mHeld changes only on success, so after false an
    // earlier address is still held.
    if (ipv4address_t v4(text, port); v4.valid(0)) {
        reset(v4);
        return true;
    }
    if (ipv6address_t v6(text, port); v6.valid(0)) {
        reset(v6);
        return true;
    }
    return false;
}

void ipaddress_t::reset(const ipv4address_t& address)
{
    mHeld = address.dupe();
}

void ipaddress_t::reset(const ipv6address_t& address)
{
    mHeld = address.dupe();
}

bool ipaddress_t::valid(int version) const
{
    return mHeld && mHeld->valid(version);
}

std::string ipaddress_t::string(addressform::type_t form, int version) const
{
    return mHeld ? mHeld->string(form, version) : std::string();
}

int ipaddress_t::version() const
{
    return mHeld ? mHeld->version() : 0;
}

std::unique_ptr<base_ipaddress_t> ipaddress_t::dupe() const
{
    // With nothing held the caller still gets an object and not null: an empty IPv4 address, whose
    // valid() is false.
    return mHeld ? mHeld->dupe() : std::make_unique<ipv4address_t>();
}

std::string ipaddress_t::binary() const
{
    return mHeld ? mHeld->binary() : std::string();
}

bool ipaddress_t::isZero() const
{
    return mHeld && mHeld->isZero();
}

port_t ipaddress_t::port() const
{
    return mHeld ? mHeld->port() : port_t();
}

void ipaddress_t::port(port_t p)
{
    // With nothing held the port is dropped, so the address has to be set first.
    if (mHeld)
        mHeld->port(p);
}

std::string ipaddress_t::binaryPort() const
{
    return mHeld ? mHeld->binaryPort() : std::string();
}

}  // namespace velmora::comms
