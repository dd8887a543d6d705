#include "velmora/comms/trust.h"

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include "hostname.h"
#include "session_state.h"
#include "velmora/textutil.h"

namespace velmora::comms {

namespace detail {
namespace {

struct store_free_t {
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
using store_ptr_t = std::unique_ptr<X509_STORE, store_free_t>;

std::mutex trustLock;
// Guarded by trustLock: the verification store of each host with extra trust.
std::map<std::string, store_ptr_t>& stores() {
    static std::map<std::string, store_ptr_t> table;
    return table;
}

std::string key(const std::string& host) {
    return velmora::tolower(strip_brackets(host));
}

}  // namespace

X509_STORE* host_store(const std::string& host) {
    std::lock_guard<std::mutex> guard(trustLock);
    const auto found = stores().find(key(host));
    if (found == stores().end()) return nullptr;
    X509_STORE_up_ref(found->second.get());
    return found->second.get();
}

}  // namespace detail

void ssl::trustForHost(const std::string& host, const std::string& caFile) {
    detail::store_ptr_t store(X509_STORE_new());
    if (!store) throw std::runtime_error("cannot make a certificate store");
    if (X509_STORE_load_file(store.get(), caFile.c_str()) != 1 ||
        sk_X509_OBJECT_num(X509_STORE_get0_objects(store.get())) == 0)
        throw std::runtime_error("no CA certificate in " + caFile);
    // The program's own CAs still count for this host; a missing bundle
    // leaves the extra ones alone.
    X509_STORE_load_file(store.get(), detail::ca_file().c_str());
    // Filled now, before handshakes on other threads read the certificates.
    STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(store.get());
    for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i)
        if (X509* cert = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i)))
            X509_check_purpose(cert, -1, 0);
    std::lock_guard<std::mutex> guard(detail::trustLock);
    detail::stores()[detail::key(host)] = std::move(store);
}

void ssl::clearHostTrust() {
    std::lock_guard<std::mutex> guard(detail::trustLock);
    detail::stores().clear();
}

}  // namespace velmora::comms
