/*
 * Reads names, a fingerprint and a printed form from one X.509 certificate, and checks whether it
 * covers a host. The certificate sits in a shared pointer that frees it through OpenSSL. Without a
 * certificate the readers log and throw, while the host check just answers false. That check asks
 * OpenSSL directly and does not use the name from fully_qualified_domain_name.
 */
#include "velmora/comms/certificate.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "hostname.h"

#include "velmora/comms/log.h"
#include "velmora/comms/session_error.h"
#include "velmora/number.h"

namespace velmora {
namespace comms {
namespace ssl {

namespace {

[[noreturn]] void no_certificate() {
    log().error << "No SSL certificate" << std::endl;
    throw no_ssl_certificate("no further info", "no_ssl_certificate: ");
}

std::string first_dns_name(X509* cert) {
    std::string name;
    auto* names = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
    if (!names) return name;
    // Stops at the first DNS entry that is not empty. The name is copied by its length, since the
    // decoded list is freed before returning.
    for (int i = 0; i < sk_GENERAL_NAME_num(names) && name.empty(); ++i) {
        const GENERAL_NAME* entry = sk_GENERAL_NAME_value(names, i);
        if (entry->type != GEN_DNS) continue;
        const ASN1_IA5STRING* dns = entry->d.dNSName;
        name.assign(reinterpret_cast<const char*>(ASN1_STRING_get0_data(dns)),
                    static_cast<std::size_t>(ASN1_STRING_length(dns)));
    }
    GENERAL_NAMES_free(names);
    return name;
}

std::string common_name(X509* cert) {
    const X509_NAME* subject = X509_get_subject_name(cert);
    if (!subject) return {};
    // The search starts after index -1, at the beginning, so the first of several common names is
    // used.
    int index = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
    if (index < 0) return {};
    const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index));
    std::string name(reinterpret_cast<const char*>(ASN1_STRING_get0_data(data)),
                     static_cast<std::size_t>(ASN1_STRING_length(data)));
    if (name.size() > 255) name.resize(255);
    return name;
}

}  // namespace

certificate::certificate(x509_st* cert) {
    reset(cert);
}

// Takes over the caller's reference: X509_free runs when the last copy lets go, so the caller must
// not free it as well.
void certificate::reset(x509_st* cert) {
    if (cert)
        mCert.reset(cert, X509_free);
    else
        mCert.reset();
}

std::string certificate::fully_qualified_domain_name() const {
    if (!mCert) no_certificate();
    std::string name = first_dns_name(mCert.get());
    // The common name serves only when no DNS name is found.
    return name.empty() ? common_name(mCert.get()) : name;
}

bool certificate::domain_name_match(std::string host) const {
    // A leading dot would ask OpenSSL for any subdomain: no host has one.
    if (!mCert || host.empty() || host.front() == '.' || host.find('\0') != std::string::npos) return false;
    host = detail::strip_brackets(host);
    // Addresses are compared with the certificate's IP entries, not its DNS names. The call reads
    // up to a NUL, which is why hosts containing one were turned away above. OpenSSL may also
    // return negative values for errors, so only 1 counts as a match.
    if (detail::is_ip_literal(host)) return X509_check_ip_asc(mCert.get(), host.c_str(), 0) == 1;
    return X509_check_host(mCert.get(), host.data(), host.size(), X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS,
                           nullptr) == 1;
}

std::string certificate::id() const {
    if (!mCert) no_certificate();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // SHA-1 gives 20 bytes and so 40 hex digits; a failed digest gives an empty string instead of
    // an exception.
    if (X509_digest(mCert.get(), EVP_sha1(), digest, &length) != 1) return {};
    std::string hex;
    hex.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) hex += velmora::hexstr(digest[i], 2, false);
    return hex;
}

std::vector<std::string> certificate::view() const {
    if (!mCert) no_certificate();
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    std::vector<std::string> lines;
    if (!bio || X509_print(bio.get(), mCert.get()) != 1) return lines;
    char* data = nullptr;
    // data points into memory owned by the BIO, so the text is copied before it is split.
    long size = BIO_get_mem_data(bio.get(), &data);
    std::string text(data, size > 0 ? static_cast<std::size_t>(size) : 0);
    std::size_t start = 0;
    // A final newline adds no empty line: "a\nb\n" gives "a" and "b". Empty lines in between are
    // kept.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace ssl
}  // namespace comms
}  // namespace velmora
