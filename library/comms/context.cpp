#include <mutex>

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "session_state.h"
#include "velmora/comms/log.h"
#include "velmora/comms/session_error.h"
#include "velmora/folders.h"

namespace velmora {
namespace comms {
namespace detail {

namespace {
// Anonymous, NULL-encryption, export, weak, MD5, RC4 and 3DES suites are never offered.
constexpr const char* cipher_list = "ALL:!aNULL:!eNULL:!LOW:!EXP:!MD5:!RC4:!3DES:@STRENGTH";
}  // namespace

std::string ca_file() {
    return (velmora::os::path::resourcedata("") / "cert.pem").string();
}

std::shared_ptr<boost::asio::ssl::context> make_context(const std::string& ca_file, bool& loaded) {
    auto context = std::make_shared<boost::asio::ssl::context>(boost::asio::ssl::context::tls_client);
    SSL_CTX* native = context->native_handle();
    loaded = SSL_CTX_load_verify_file(native, ca_file.c_str()) == 1;
    if (loaded) {
        // OpenSSL fills each certificate's cached extension data on first
        // use; doing it here, before the context is shared, leaves sessions
        // on other threads only reading it.
        X509_STORE* store = SSL_CTX_get_cert_store(native);
        STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(store);
        for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i)
            if (X509* cert = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i)))
                X509_check_purpose(cert, -1, 0);
    }
    if (!loaded)
        log().error << "Failed to load certificate file. Program will not be able to contact SSL sites."
                    << std::endl;
    context->set_options(boost::asio::ssl::context::default_workarounds);
    SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
    if (SSL_CTX_set_cipher_list(native, cipher_list) != 1) {
        log().error << "fatal SSL error: no valid ciphers" << std::endl;
        throw fatal_session_error("fatal SSL error: no valid ciphers", "fatal_session_error: ");
    }
    return context;
}

std::shared_ptr<boost::asio::ssl::context> shared_context() {
    static std::mutex mutex;
    // Guarded by `mutex`: the context built from a CA file that loaded.
    static std::shared_ptr<boost::asio::ssl::context> cached;
    std::lock_guard<std::mutex> lock(mutex);
    if (cached) return cached;
    bool loaded = false;
    auto context = make_context(ca_file(), loaded);
    if (loaded) cached = context;
    return context;
}

}  // namespace detail
}  // namespace comms
}  // namespace velmora
