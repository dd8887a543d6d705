// The TLS start and its certificate checks.
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include "hostname.h"
#include "operation.h"
#include "session_state.h"
#include "velmora/comms/error.h"
#include "velmora/comms/log.h"
#include "velmora/comms/session.h"
#include "velmora/comms/session_error.h"
#include "velmora/number.h"

namespace velmora {
namespace comms {
namespace detail {
namespace {

// The handshake failed because the certificate was refused; the checks
// report that with their own codes and texts.
bool refused_certificate(session_state_t& state, const boost::system::error_code& error) {
    return error && state.mCertificate && SSL_get_verify_result(state.mStream->native_handle()) != X509_V_OK;
}

class ssl_handshake_coroutine : public session_coroutine {
public:
    ssl_handshake_coroutine(std::shared_ptr<session_state_t> state, callback_t callback)
        : session_coroutine(state, std::move(callback)) {}

    void operator()() override { step(boost::system::error_code()); }

    void step(const boost::system::error_code& error) {
        velmora::coroutine_ref ref(this);
        switch (ref) {
            case 0:
                ref = 1;
                _arm(mState->mTimeouts.handshake);
                mState->mStream->async_handshake(boost::asio::ssl::stream_base::client,
                                                 wrapper<ssl_handshake_coroutine>(this));
                return;
            case 1:
                _disarm();
                if (_timed_out(error)) return _timeout("SSL handshake: ");
                if (!error) {
                    mState->mHandshakeDone = true;
                    return;
                }
                // A refused certificate is reported by the checks that follow.
                if (refused_certificate(*mState, error))
                    return _quietError("certificate refused: " + error.message(), error, true);
                return fatalError("fatal SSL error during SSL handshake: " + error.message(), error);
        }
    }
};

// Prepares the TLS stream for a client handshake with `host`: SNI for names;
// without an override OpenSSL itself refuses a certificate that does not
// verify or does not name the host, so nothing passes the handshake. With
// one, the handshake goes on and the checks afterwards ask it.
void prepare(session_state_t& state, bool strict) {
    SSL* ssl = state.mStream->native_handle();
    const std::string host = strip_brackets(state.mHost);
    const bool ip = is_ip_literal(host);
    if (!ip && !host.empty()) SSL_set_tlsext_host_name(ssl, host.c_str());
    SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // A host with extra trust verifies against its own store; every other
    // host (null) against the shared context's.
    SSL_set0_verify_cert_store(ssl, host_store(host));
    if (strict) {
        if (ip)
            X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str());
        else
            SSL_set1_host(ssl, host.c_str());
    }
    // The leaf certificate is kept even when the handshake refuses it, so
    // that the caller can see what was refused.
    session_state_t* raw = &state;
    state.mStream->set_verify_mode(boost::asio::ssl::verify_peer);
    state.mStream->set_verify_callback(
        [raw, strict](bool preverified, boost::asio::ssl::verify_context& context) {
            X509_STORE_CTX* store = context.native_handle();
            if (X509_STORE_CTX_get_error_depth(store) == 0 || !raw->mCertificate) {
                if (X509* leaf = X509_STORE_CTX_get0_cert(store)) {
                    X509_up_ref(leaf);
                    raw->mCertificate.reset(leaf);
                }
            }
            return strict ? preverified : true;
        });
}

void refuse(session_state_t& state) {
    // No close-notify to a refused peer; the socket simply goes.
    try {
        close(state, {});
    } catch (const std::exception&) {
    }
    state.mSsl = false;
}

// The check step: the handshake's outcome, then the three checks in order.
void check(const std::shared_ptr<session_state_t>& state, const ssl::override_t& override,
           const callback_t& completion, boost::system::error_code error) {
    if (error && !refused_certificate(*state, error)) {
        state->mCertificate.reset();
        if (completion) completion(error);
        return;
    }
    state->mSsl = true;
    SSL* ssl = state->mStream->native_handle();
    if (X509* peer = SSL_get1_peer_certificate(ssl)) state->mCertificate.reset(peer);
    const ssl::certificate& cert = state->mCertificate;
    auto accepted = [&](ssl::error_type kind) { return override && override(kind, cert); };

    if (!cert) {
        if (accepted(ssl::no_certificate)) {
            if (completion) completion({});
            return;
        }
        refuse(*state);
        log().error << "SSL: no certificate" << std::endl;
        if (completion) {
            state->noteFailure(error::ssl_no_certificate, "fatal_session_error: no ssl certificate");
            return completion(error::ssl_no_certificate);
        }
        throw fatal_session_error("no ssl certificate", "fatal_session_error: ");
    }
    if (!cert.domain_name_match(state->mHost) && !accepted(ssl::hostname_mismatch)) {
        refuse(*state);
        log().error << "SSL: host name mismatch" << std::endl;
        log().error << "  " << state->mHost << std::endl;
        log().error << "  " << cert.fully_qualified_domain_name() << std::endl;
        if (completion) {
            state->noteFailure(error::ssl_hostname_mismatch, "overridable_ssl_error: host name mismatch");
            return completion(error::ssl_hostname_mismatch);
        }
        throw overridable_ssl_error("host name mismatch", "overridable_ssl_error: ");
    }
    long result = SSL_get_verify_result(ssl);
    // OpenSSL's own host check answers for the host check above.
    if (result == X509_V_ERR_HOSTNAME_MISMATCH || result == X509_V_ERR_IP_ADDRESS_MISMATCH)
        result = X509_V_OK;
    if (result != X509_V_OK && !accepted(ssl::verification_failure)) {
        refuse(*state);
        log().error << "SSL: general SSL verification failure " << result << std::endl;
        if (completion) {
            state->noteFailure(
                error::ssl_verification_failure,
                "overridable_ssl_error: general SSL verification failure " + velmora::str(result));
            return completion(error::ssl_verification_failure);
        }
        throw overridable_ssl_error("general SSL verification failure " + velmora::str(result),
                                    "overridable_ssl_error: ");
    }
    if (completion) completion({});
}

}  // namespace
}  // namespace detail

void session_t::ssl_start(ssl::override_t override, callback_t completion) {
    auto state = mState;
    state->mCertificate.reset();
    state->mBodyComplete = false;
    state->mHandshakeDone = false;
    detail::prepare(*state, !override);
    if (completion) {
        // The checks run as the handshake's completion, on its thread.
        detail::run(new detail::ssl_handshake_coroutine(
                        state,
                        [state, override, completion](boost::system::error_code error) {
                            detail::check(state, override, completion, error);
                        }),
                    state->mStrand);
        return;
    }
    auto handle = detail::run_nothrow(new detail::ssl_handshake_coroutine(state, {}), state->mStrand);
    const boost::system::error_code error = handle.cast().error();
    if (error && !detail::refused_certificate(*state, error)) {
        state->mCertificate.reset();
        handle.throwOnError();
    }
    detail::check(state, override, {}, error);
}

}  // namespace comms
}  // namespace velmora
