// The SOCKS client steps of a connection attempt: SOCKS4 and SOCKS4a, and
// SOCKS5 (RFC 1928) with username/password (RFC 1929). The target's name is
// always sent for the proxy to resolve.
#include <stdexcept>

#include <boost/asio/error.hpp>
#include <boost/make_shared.hpp>

#include "velmora/comms/async.h"
#include "velmora/comms/error.h"
#include "velmora/comms/http_error.h"
#include "velmora/comms/log.h"

namespace velmora {
namespace comms {

namespace {

// The longest value that the one-byte length prefix of a SOCKS5 field can describe. The steps
// compare against it before they build a request, and putField checks it again.
constexpr std::size_t cMaxField = 255;

unsigned short getPort(const url_t& url, const std::string& service, unsigned short fallback) {
    if (url.port()) return *url.port();
    return serviceToPort(service, fallback).value_or(fallback);
}

// SOCKS carries ports in network byte order, so the high byte goes first whatever the host's own
// order: 443 becomes 1, 187.
void putPort(std::vector<char>& out, unsigned short port) {
    out.push_back(static_cast<char>(port >> 8));
    out.push_back(static_cast<char>(port & 0xFF));
}

// Writes a length byte followed by the raw bytes, with no terminator; an empty field is a single
// 0. Without the check a length of 256 would be cut to 0 by the cast, and the proxy would misread
// everything after it.
void putField(std::vector<char>& out, const std::string& field) {
    if (field.size() > cMaxField) throw std::length_error("SOCKS field longer than 255 bytes");
    out.push_back(static_cast<char>(field.size()));
    out.insert(out.end(), field.begin(), field.end());
}

// Plain char may be signed, so a received 0xFF could compare as -1, and a length of 200 could turn
// into a negative number. The index is not checked; callers test the buffer's size first.
unsigned char byte(const async_t::bytes_t& bytes, std::size_t at) {
    return static_cast<unsigned char>((*bytes)[at]);
}

}  // namespace

// Layout: version 4, command 1 (connect), port, four address bytes, user, 0, and for anything but
// an IPv4 literal the host's text and another 0. For example.com on port 80 without a user that is
// 8 + 1 + 11 + 1 = 21 bytes. An IPv6 literal also takes the text form, as the address field has
// room for four bytes only.
async_t::bytes_t async_t::_build_socks4_initial_request(const url_t& target, unsigned short port,
                                                        const std::string& user) {
    auto out = boost::make_shared<std::vector<char>>();
    out->push_back(4);
    out->push_back(1);
    putPort(*out, port);
    const ipaddress_t address = target.hostAsIp();
    const bool literal4 = address.version() == 4;
    if (literal4) {
        const std::string bytes = address.binary();
        out->insert(out->end(), bytes.begin(), bytes.end());
    } else {
        // SOCKS4a: an address 0.0.0.x tells the proxy a name follows.
        out->insert(out->end(), {0, 0, 0, 1});
    }
    out->insert(out->end(), user.begin(), user.end());
    // The terminator is needed even when the user is empty, since the proxy finds the end of the
    // user, and the start of a name, by it.
    out->push_back(0);
    if (!literal4) {
        const std::string host = target.host(false);
        out->insert(out->end(), host.begin(), host.end());
        out->push_back(0);
    }
    return out;
}

// Version, number of methods, then the methods: 0 is no authentication, 2 is username/password.
// The count must match the methods listed, because the proxy reads that many bytes.
async_t::bytes_t async_t::_build_socks5_initial_request(bool offerUserPassword) {
    if (offerUserPassword) return boost::make_shared<std::vector<char>>(std::vector<char>{5, 2, 0, 2});
    return boost::make_shared<std::vector<char>>(std::vector<char>{5, 1, 0});
}

// The leading 1 is the version of the username/password exchange, not of SOCKS. "bob" and "pw"
// give 1, 3, b, o, b, 2, p, w. A field over 255 bytes throws, so the caller checks both lengths
// beforehand.
async_t::bytes_t async_t::_build_socks5_username_password(const std::string& user, const std::string& password) {
    auto out = boost::make_shared<std::vector<char>>();
    out->push_back(1);
    putField(*out, user);
    putField(*out, password);
    return out;
}

// Version 5, command 1 (connect), a reserved 0, then the address type: 1 for IPv4, 4 for IPv6, 3
// for a name. Only the name has a length prefix, as the type fixes the size of the others.
// example.com on port 443 takes 4 + 1 + 11 + 2 = 18 bytes.
async_t::bytes_t async_t::_build_socks5_connect_request(const url_t& target, unsigned short port) {
    auto out = boost::make_shared<std::vector<char>>(std::vector<char>{5, 1, 0});
    const ipaddress_t address = target.hostAsIp();
    if (address.version() == 4 || address.version() == 6) {
        out->push_back(address.version() == 4 ? 1 : 4);
        const std::string bytes = address.binary();
        out->insert(out->end(), bytes.begin(), bytes.end());
    } else {
        out->push_back(3);
        putField(*out, target.host(false));
    }
    putPort(*out, port);
    return out;
}

// Ends the current proxy attempt with a code in the SOCKS category. Codes taken from a proxy's
// reply are single bytes, so they stay below 256 and cannot collide with the codes from 257 up
// that the steps assign themselves.
void async_t::_socks_error(const ptr& self, int code, const char* which) {
    const boost::system::error_code error(code, velmora::socks::error::socks_category);
    log().debug << "  " << which << " error: " << error << std::endl;
    dowork(self, step::next, error);
}

// Each call runs one step: it starts at most one connect, send or receive, names the step that its
// completion enters, and returns. What must survive between calls is therefore kept in members,
// such as mSession, mSocksBuffer and mSocksExpected.
void async_t::_socks_step(const ptr& self, int s) {
    // A receive that meets the end of the stream completes without its
    // bytes; the step then finds the reply short.
    auto receive = [this, &self](int next, std::size_t count) {
        // Dropping the previous reply first keeps a receive that delivers nothing from leaving old
        // bytes for the next step to parse.
        mSocksBuffer.reset();
        mSocksExpected = count;
        mSession->receiveBinary(
            [self, next](boost::system::error_code error) {
                // End of stream is cleared so that the next step runs and reports a malformed
                // reply (257) from its size check; other errors are passed on unchanged.
                if (error == boost::asio::error::eof) error.clear();
                dowork(self, next, error);
            },
            mSocksBuffer, count);
    };
    auto sendBytes = [this, &self](const bytes_t& bytes, int next) {
        mSession->sendBinary(bytes->data(), bytes->size(), _resume(self, next));
    };
    const unsigned short proxyPort = mProxy.port() ? *mProxy.port() : cDefaultSocksPort;

    switch (s) {
        case step::socks:
            // The fallback is pushed before SOCKS5 starts, so it is already in place when a SOCKS5
            // step leaves through step::next with an error. A successful SOCKS5 attempt leaves
            // through _finish instead.
            mReturnSteps.push_back(step::socks_fallback);
            return dowork(self, step::socks5, {});

        case step::socks_fallback:
            return dowork(self, step::socks4, {});

        case step::socks4:
            log().debug << "attempting to contact SOCKS4 proxy " << mProxy.host(false) << ", port " << proxyPort
                        << std::endl;
            // A new session, because a connection on which SOCKS5 was already spoken cannot be
            // reused for a SOCKS4 header.
            mSession = _newSession();
            return mSession->_connect(mProxy.host(false), proxyPort, _resume(self, step::socks4_connected));

        case step::socks4_connected:
            log().debug << "  connected to SOCKS4 server, sending initial header" << std::endl;
            return sendBytes(_build_socks4_initial_request(mUrl, getPort(mUrl, mService, 80),
                                                           mProxy.user().value_or(std::string())),
                             step::socks4_sent);

        case step::socks4_sent:
            log().debug << "  initial SOCKS4 header sent, waiting for reply" << std::endl;
            return receive(step::socks4_reply, 8);

        case step::socks4_reply:
            // A SOCKS4 reply has a fixed 8 bytes: a 0, the status, and six bytes that are not used
            // here. Status 0x5A means granted; any other, such as 0x5B, becomes the error code
            // itself.
            if (!mSocksBuffer || mSocksBuffer->size() < 8) return _socks_error(self, 257, "SOCKS4");
            if (byte(mSocksBuffer, 0) != 0) return _socks_error(self, 257, "SOCKS4");
            if (byte(mSocksBuffer, 1) != 0x5A) return _socks_error(self, byte(mSocksBuffer, 1), "SOCKS4");
            // The session was connected under the proxy's host. It is given the target's before
            // being handed over, because a later TLS start must use the target's name for SNI and
            // the certificate check.
            mSession->_resetHost(mUrl.host(false));
            return _finish(mSession, {});

        case step::socks5:
            log().debug << "attempting to contact SOCKS5 proxy " << mProxy.host(false) << ", port " << proxyPort
                        << std::endl;
            mSession = _newSession();
            return mSession->_connect(mProxy.host(false), proxyPort, _resume(self, step::socks5_connected));

        case step::socks5_connected:
            log().debug << "  connection to SOCKS5 proxy successful, sending initial header" << std::endl;
            // Username/password is offered only when the proxy URL has both parts; a user without
            // a password gets the greeting with method 0 alone.
            return sendBytes(_build_socks5_initial_request(mProxy.user() && mProxy.password()),
                             step::socks5_greeted);

        case step::socks5_greeted:
            log().debug << "  initial SOCKS5 header sent, waiting for reply" << std::endl;
            return receive(step::socks5_method, 2);

        case step::socks5_method: {
            if (!mSocksBuffer || mSocksBuffer->size() < 2 || byte(mSocksBuffer, 0) != 5)
                return _socks_error(self, 257, "SOCKS5");
            const unsigned char method = byte(mSocksBuffer, 1);
            // 0xFF is the proxy's answer that none of the offered methods is acceptable.
            if (method == 0xFF) return _socks_error(self, 258, "SOCKS5");
            if (method != 2) return dowork(self, step::socks5_request, {});
            // The proxy chose a method that the greeting did not offer.
            if (!mProxy.user() || !mProxy.password()) return _socks_error(self, 257, "SOCKS5");
            // Checked here so that an oversized credential ends the attempt with an error code;
            // putField would throw from inside a completion handler.
            if (mProxy.user()->size() > cMaxField || mProxy.password()->size() > cMaxField)
                return dowork(self, step::next, error::make_error_code(error::proxy_field_too_long));
            log().debug << "  sending SOCKS5 username/password" << std::endl;
            return sendBytes(_build_socks5_username_password(*mProxy.user(), *mProxy.password()),
                             step::socks5_auth_sent);
        }

        case step::socks5_auth_sent:
            log().debug << "  SOCKS5 username/password send, waiting for reply" << std::endl;
            return receive(step::socks5_auth_reply, 2);

        case step::socks5_auth_reply:
            log().debug << "  received SOCKS5 username/password reply" << std::endl;
            if (!mSocksBuffer || mSocksBuffer->size() < 2) return _socks_error(self, 257, "SOCKS5");
            // The second byte is the status, and any value but 0 means that the credentials were
            // refused.
            if (byte(mSocksBuffer, 1) != 0) return _socks_error(self, 259, "SOCKS5");
            return dowork(self, step::socks5_request, {});

        case step::socks5_request: {
            const unsigned short port = getPort(mUrl, mService, 80);
            log().debug << "  sending SOCKS5 connection request for " << mUrl.host(false) << ", port " << port
                        << std::endl;
            // Version 0 marks a host that is not an IP literal. Only such a host is sent as a
            // length-prefixed field, so the limit does not concern addresses.
            if (mUrl.hostAsIp().version() == 0 && mUrl.host(false).size() > cMaxField)
                return dowork(self, step::next, error::make_error_code(error::proxy_field_too_long));
            return sendBytes(_build_socks5_connect_request(mUrl, port), step::socks5_request_sent);
        }

        case step::socks5_request_sent:
            log().debug << "  SOCKS5 connection request sent, waiting for initial part of reply" << std::endl;
            // The reply's total length depends on its address type, so only the fixed head is read
            // first: version, status, reserved byte and type.
            return receive(step::socks5_reply_head, 4);

        case step::socks5_reply_head:
            log().debug << "  received initial SOCKS5 connection reply" << std::endl;
            if (!mSocksBuffer || mSocksBuffer->size() < 4 || byte(mSocksBuffer, 0) != 5)
                return _socks_error(self, 257, "SOCKS5");
            // A refusal is reported with the proxy's own status, for instance 5 for a refused
            // connection.
            if (byte(mSocksBuffer, 1) != 0) return _socks_error(self, byte(mSocksBuffer, 1), "SOCKS5");
            switch (byte(mSocksBuffer, 3)) {
                case 1:
                    log().debug << "  SOCKS5: fetching remainder (IPv4)" << std::endl;
                    // Four address bytes plus two for the port; the IPv6 case below needs 16 + 2 =
                    // 18.
                    return receive(step::socks5_reply_address, 6);
                case 4:
                    log().debug << "  SOCKS5: fetching remainder (IPv6)" << std::endl;
                    return receive(step::socks5_reply_address, 18);
                case 3:
                    log().debug << "  SOCKS5: fetching remainder (URL)" << std::endl;
                    return receive(step::socks5_reply_name_length, 1);
                default:
                    return _socks_error(self, 260, "SOCKS5");
            }

        case step::socks5_reply_address: {
            log().debug << "  SOCKS5: received IP address reply" << std::endl;
            if (!mSocksBuffer || mSocksBuffer->size() < mSocksExpected) return _socks_error(self, 257, "SOCKS5");
            // The buffer still includes the two port bytes, which is why the port can be read back
            // from the address on the next line.
            const ipaddress_t address(mSocksBuffer->data(), mSocksBuffer->size());
            mSocksAddress = url_t(address, address.port());
            mSocksUseCurrent = address.isZero();
            return dowork(self, step::socks5_established, {});
        }

        case step::socks5_reply_name_length:
            log().debug << "  SOCKS5: received URL address size reply" << std::endl;
            if (!mSocksBuffer || mSocksBuffer->size() < 1) return _socks_error(self, 257, "SOCKS5");
            // The length byte counts the name alone, and the port's two bytes follow it: a length
            // of 11 asks for 13 bytes.
            return receive(step::socks5_reply_name, std::size_t(byte(mSocksBuffer, 0)) + 2);

        case step::socks5_reply_name: {
            log().debug << "  SOCKS5: received URL address text reply" << std::endl;
            if (!mSocksBuffer || mSocksBuffer->size() < mSocksExpected) return _socks_error(self, 257, "SOCKS5");
            // Cuts off the port. The size check above guarantees the two bytes, since
            // mSocksExpected is the name's length plus 2; a length of 0 leaves an empty text.
            const std::string text(mSocksBuffer->begin(), mSocksBuffer->end() - 2);
            mSocksAddress = url_t(ipaddress_t(text), boost::none);
            mSocksUseCurrent = false;
            return dowork(self, step::socks5_established, {});
        }

        case step::socks5_established:
            // The bound address is the proxy's side of the tunnel; the
            // target's bytes flow over this connection whatever it says.
            log().debug << "  SOCKS5 tunnel established (proxy bound " << mSocksAddress.host(false) << ")"
                        << std::endl;
            mSession->_resetHost(mUrl.host(false));
            return _finish(mSession, {});

        case step::socks5_reconnected:
            return _finish(mSession, {});
    }
}

}  // namespace comms
}  // namespace velmora
