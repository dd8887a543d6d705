// The OpenSSL functions this program calls, each opening the library at its
// first call instead of at program load: TLS and signing are needed only
// once the program talks to the service, and loading OpenSSL costs the
// windowed start-up a few milliseconds before its first frame. Every
// definition below must match the library's own declaration, which the
// headers give, so a changed prototype fails the build. The definitions are
// hidden: they serve this program's code only, never the libraries it loads.
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "velmora/dynlib.h"

namespace {

// Built on the first call, which is when the library gets opened, and kept until the program ends.
// C++ lets one thread build a local static while others wait, so two threads making their first
// TLS call together share one handle.
velmora::os::dynlib_t& _ssl() {
    // The soname carries OpenSSL's major version, which has to be the one whose headers are
    // included above, because the prototypes are checked against those headers and not against the
    // loaded library.
    static velmora::os::dynlib_t library("libssl.so.3");
    return library;
}

// Kept apart from _ssl(), so a caller that needs only HMAC or RAND_bytes does not go through the
// libssl handle. A function has to be looked up in the library that exports it, and BIO, ERR, EVP
// and X509 calls belong to this one even when TLS code makes them.
velmora::os::dynlib_t& _crypto() {
    static velmora::os::dynlib_t library("libcrypto.so.3");
    return library;
}

// The named function; a library that cannot be had ends the program, as the
// loader would have at start.
void* _need(velmora::os::dynlib_t& library, const char* soname, const char* name) {
    // The normal path: each wrapper asks once and keeps the address.
    if (void* f = library.symbol(name)) return f;
    // An empty error text is taken to mean that the library opened but has no such function;
    // otherwise the text tells why it failed.
    const std::string& why = library.error();
    std::fprintf(stderr, "Brindle: cannot use %s from %s: %s\n", name, soname,
                 why.empty() ? "the library lacks it" : why.c_str());
    // The wrappers have no way to report a failed lookup to their callers and would otherwise call
    // a null pointer. abort() does not return, which is also why no return value is needed here,
    // and it skips exit handlers and static destructors.
    std::abort();
}

}  // namespace

// Defines one forwarding function. `params` and `args` bring their own parentheses, so their
// commas do not split the macro arguments, and `params` serves both the definition and the pointer
// type. SSL_CALL(int, SSL_connect, (SSL * ssl), (ssl)) thus becomes int SSL_connect(SSL* ssl),
// whose first call looks up "SSL_connect" and which then returns f(ssl). `library` is passed
// uncalled and runs only inside the static's initializer, which is what delays the opening.
// Returning f's result also works for void functions.
#define BRINDLE_OPENSSL_CALL(library, soname, ret, name, params, args)                           \
    extern "C" __attribute__((visibility("hidden"))) ret name params {                          \
        using fn_t = ret(*) params;                                                             \
        static const fn_t f = reinterpret_cast<fn_t>(_need(library(), soname, #name));          \
        return f args;                                                                          \
    }
// For functions exported by libssl; the soname here is used only in the failure message and has to
// agree with the one _ssl() opens. An OpenSSL name that is itself a macro needs the function
// behind it in the list: SSL_CTX_set_mode, for one, expands to SSL_CTX_ctrl. Functions with
// variable arguments cannot be forwarded this way.
#define SSL_CALL(ret, name, params, args) BRINDLE_OPENSSL_CALL(_ssl, "libssl.so.3", ret, name, params, args)
// For functions exported by libcrypto, under the same rules. The typed stack calls end here as
// well: sk_GENERAL_NAME_num comes down to OPENSSL_sk_num and sk_GENERAL_NAME_value to
// OPENSSL_sk_value, so the untyped names are the ones to list.
#define CRYPTO_CALL(ret, name, params, args) BRINDLE_OPENSSL_CALL(_crypto, "libcrypto.so.3", ret, name, params, args)

// -- libssl
SSL_CALL(long, SSL_CTX_ctrl, (SSL_CTX * ctx, int cmd, long larg, void* parg), (ctx, cmd, larg, parg))
SSL_CALL(void, SSL_CTX_free, (SSL_CTX * ctx), (ctx))
SSL_CALL(X509_STORE*, SSL_CTX_get_cert_store, (const SSL_CTX* ctx), (ctx))
SSL_CALL(void*, SSL_CTX_get_default_passwd_cb_userdata, (SSL_CTX * ctx), (ctx))
SSL_CALL(void*, SSL_CTX_get_ex_data, (const SSL_CTX* ctx, int idx), (ctx, idx))
SSL_CALL(int, SSL_CTX_load_verify_file, (SSL_CTX * ctx, const char* file), (ctx, file))
SSL_CALL(SSL_CTX*, SSL_CTX_new, (const SSL_METHOD* method), (method))
SSL_CALL(int, SSL_CTX_set_cipher_list, (SSL_CTX * ctx, const char* str), (ctx, str))
SSL_CALL(void, SSL_CTX_set_default_passwd_cb_userdata, (SSL_CTX * ctx, void* u), (ctx, u))
SSL_CALL(int, SSL_CTX_set_ex_data, (SSL_CTX * ctx, int idx, void* data), (ctx, idx, data))
SSL_CALL(uint64_t, SSL_CTX_set_options, (SSL_CTX * ctx, uint64_t op), (ctx, op))
SSL_CALL(int, SSL_accept, (SSL * ssl), (ssl))
SSL_CALL(int, SSL_connect, (SSL * ssl), (ssl))
SSL_CALL(long, SSL_ctrl, (SSL * ssl, int cmd, long larg, void* parg), (ssl, cmd, larg, parg))
SSL_CALL(void, SSL_free, (SSL * ssl), (ssl))
SSL_CALL(X509_VERIFY_PARAM*, SSL_get0_param, (SSL * ssl), (ssl))
SSL_CALL(X509*, SSL_get1_peer_certificate, (const SSL* s), (s))
SSL_CALL(int, SSL_get_error, (const SSL* s, int ret_code), (s, ret_code))
SSL_CALL(void*, SSL_get_ex_data, (const SSL* ssl, int idx), (ssl, idx))
SSL_CALL(int, SSL_get_ex_data_X509_STORE_CTX_idx, (void), ())
SSL_CALL(int, SSL_get_shutdown, (const SSL* ssl), (ssl))
SSL_CALL(SSL_verify_cb, SSL_get_verify_callback, (const SSL* s), (s))
SSL_CALL(int, SSL_get_verify_mode, (const SSL* s), (s))
SSL_CALL(long, SSL_get_verify_result, (const SSL* ssl), (ssl))
SSL_CALL(SSL*, SSL_new, (SSL_CTX * ctx), (ctx))
SSL_CALL(int, SSL_read, (SSL * ssl, void* buf, int num), (ssl, buf, num))
SSL_CALL(int, SSL_set1_host, (SSL * s, const char* hostname), (s, hostname))
SSL_CALL(void, SSL_set_bio, (SSL * s, BIO* rbio, BIO* wbio), (s, rbio, wbio))
SSL_CALL(int, SSL_set_ex_data, (SSL * ssl, int idx, void* data), (ssl, idx, data))
SSL_CALL(void, SSL_set_hostflags, (SSL * s, unsigned int flags), (s, flags))
SSL_CALL(void, SSL_set_verify, (SSL * s, int mode, SSL_verify_cb callback), (s, mode, callback))
SSL_CALL(int, SSL_shutdown, (SSL * s), (s))
SSL_CALL(int, SSL_write, (SSL * ssl, const void* buf, int num), (ssl, buf, num))
SSL_CALL(const SSL_METHOD*, TLS_client_method, (void), ())
SSL_CALL(const SSL_METHOD*, TLS_method, (void), ())
SSL_CALL(const SSL_METHOD*, TLS_server_method, (void), ())

// -- libcrypto
CRYPTO_CALL(const unsigned char*, ASN1_STRING_get0_data, (const ASN1_STRING* x), (x))
CRYPTO_CALL(int, ASN1_STRING_length, (const ASN1_STRING* x), (x))
CRYPTO_CALL(long, BIO_ctrl, (BIO * bp, int cmd, long larg, void* parg), (bp, cmd, larg, parg))
CRYPTO_CALL(size_t, BIO_ctrl_pending, (BIO * b), (b))
CRYPTO_CALL(int, BIO_free, (BIO * a), (a))
CRYPTO_CALL(BIO*, BIO_new, (const BIO_METHOD* type), (type))
CRYPTO_CALL(int, BIO_new_bio_pair, (BIO * *bio1, size_t writebuf1, BIO** bio2, size_t writebuf2),
            (bio1, writebuf1, bio2, writebuf2))
CRYPTO_CALL(int, BIO_read, (BIO * b, void* data, int dlen), (b, data, dlen))
CRYPTO_CALL(const BIO_METHOD*, BIO_s_mem, (void), ())
CRYPTO_CALL(int, BIO_write, (BIO * b, const void* data, int dlen), (b, data, dlen))
CRYPTO_CALL(void, ERR_clear_error, (void), ())
CRYPTO_CALL(unsigned long, ERR_get_error, (void), ())
CRYPTO_CALL(const char*, ERR_lib_error_string, (unsigned long e), (e))
CRYPTO_CALL(const char*, ERR_reason_error_string, (unsigned long e), (e))
CRYPTO_CALL(const EVP_MD*, EVP_sha1, (void), ())
CRYPTO_CALL(void, GENERAL_NAMES_free, (GENERAL_NAMES * a), (a))
CRYPTO_CALL(unsigned char*, HMAC,
            (const EVP_MD* evp_md, const void* key, int key_len, const unsigned char* data, size_t data_len,
             unsigned char* md, unsigned int* md_len),
            (evp_md, key, key_len, data, data_len, md, md_len))
CRYPTO_CALL(int, OPENSSL_sk_num, (const OPENSSL_STACK* st), (st))
CRYPTO_CALL(void*, OPENSSL_sk_value, (const OPENSSL_STACK* st, int i), (st, i))
CRYPTO_CALL(int, RAND_bytes, (unsigned char* buf, int num), (buf, num))
CRYPTO_CALL(ASN1_STRING*, X509_NAME_ENTRY_get_data, (const X509_NAME_ENTRY* ne), (ne))
CRYPTO_CALL(X509_NAME_ENTRY*, X509_NAME_get_entry, (const X509_NAME* name, int loc), (name, loc))
CRYPTO_CALL(int, X509_NAME_get_index_by_NID, (const X509_NAME* name, int nid, int lastpos), (name, nid, lastpos))
CRYPTO_CALL(X509*, X509_OBJECT_get0_X509, (const X509_OBJECT* a), (a))
CRYPTO_CALL(X509*, X509_STORE_CTX_get0_cert, (const X509_STORE_CTX* ctx), (ctx))
CRYPTO_CALL(int, X509_STORE_CTX_get_error_depth, (const X509_STORE_CTX* ctx), (ctx))
CRYPTO_CALL(void*, X509_STORE_CTX_get_ex_data, (const X509_STORE_CTX* ctx, int idx), (ctx, idx))
CRYPTO_CALL(void, X509_STORE_free, (X509_STORE * v), (v))
CRYPTO_CALL(STACK_OF(X509_OBJECT) *, X509_STORE_get0_objects, (const X509_STORE* v), (v))
CRYPTO_CALL(int, X509_STORE_load_file, (X509_STORE * ctx, const char* file), (ctx, file))
CRYPTO_CALL(X509_STORE*, X509_STORE_new, (void), ())
CRYPTO_CALL(int, X509_STORE_up_ref, (X509_STORE * v), (v))
CRYPTO_CALL(int, X509_VERIFY_PARAM_set1_ip_asc, (X509_VERIFY_PARAM * param, const char* ipasc), (param, ipasc))
CRYPTO_CALL(int, X509_check_host, (X509 * x, const char* chk, size_t chklen, unsigned int flags, char** peername),
            (x, chk, chklen, flags, peername))
CRYPTO_CALL(int, X509_check_ip_asc, (X509 * x, const char* ipasc, unsigned int flags), (x, ipasc, flags))
CRYPTO_CALL(int, X509_check_purpose, (X509 * x, int id, int ca), (x, id, ca))
CRYPTO_CALL(int, X509_digest, (const X509* data, const EVP_MD* type, unsigned char* md, unsigned int* len),
            (data, type, md, len))
CRYPTO_CALL(void, X509_free, (X509 * a), (a))
CRYPTO_CALL(void*, X509_get_ext_d2i, (const X509* x, int nid, int* crit, int* idx), (x, nid, crit, idx))
CRYPTO_CALL(X509_NAME*, X509_get_subject_name, (const X509* a), (a))
CRYPTO_CALL(int, X509_print, (BIO * bp, X509* x), (bp, x))
CRYPTO_CALL(int, X509_up_ref, (X509 * x), (x))
