/*
 * Sets up GnuTLS sessions over sockets that the caller has already connected, and identifies the
 * host by a fingerprint instead of an authority's signature. The host first gets a key and
 * certificate on disk, loads them as credentials, and gives those to its server sessions. Both
 * ends then call Handshake until it stops returning 0, and exchange data with Read and Write. The
 * client takes PeerFingerprint after the handshake and passes it to CheckPinnedCertificate, which
 * compares it with a text file of known hosts. Fingerprints are compared as text, so both sides of
 * the comparison must come from Sha256Hex.
 */
#include "platform/net/tls.h"

#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>
#include <gnutls/x509.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace net {

namespace {

// The flag lets one call through even when several threads arrive together. The public functions
// that create GnuTLS objects call this first; the helpers below rely on their callers having done
// so.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { gnutls_global_init(); });
}

// Two digits per byte, high half first: 0xA7 becomes "a7". The lower case matters because pins are
// compared as exact text.
std::string Hex(const unsigned char* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Gives 64 characters for the 32-byte digest, or an empty string when hashing fails.
std::string Sha256Hex(const gnutls_datum_t& der) {
    unsigned char digest[32];
    if (gnutls_hash_fast(GNUTLS_DIG_SHA256, der.data, der.size, digest) != 0) return {};
    return Hex(digest, sizeof digest);
}

// Leaves out alone when the file cannot be opened. An empty file counts as read and gives an empty
// string.
bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

bool WriteFile(const std::string& path, const gnutls_datum_t& data, mode_t mode) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // The mode is set before the data is written, not after, so that a private key does not sit in
    // the file under the default mode meanwhile. It also applies to a file that already existed.
    chmod(path.c_str(), mode);
    const bool ok = std::fwrite(data.data, 1, data.size, f) == data.size;
    // fclose writes out what is still buffered, so its result counts too. It stands first in the
    // expression so that the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}

// The certificate of a PEM file as DER, for its fingerprint.
std::string FingerprintOfPem(const std::string& pem) {
    // The PEM text is decoded to DER before hashing because GnuTLS hands over a peer's certificate
    // as DER. The same certificate therefore gives the same fingerprint here and in
    // PeerFingerprint. Text that cannot be parsed gives an empty string.
    gnutls_x509_crt_t crt;
    if (gnutls_x509_crt_init(&crt) != 0) return {};
    gnutls_datum_t in{reinterpret_cast<unsigned char*>(const_cast<char*>(pem.data())), static_cast<unsigned>(pem.size())};
    std::string fp;
    gnutls_datum_t der{};
    if (gnutls_x509_crt_import(crt, &in, GNUTLS_X509_FMT_PEM) == 0 &&
        gnutls_x509_crt_export2(crt, GNUTLS_X509_FMT_DER, &der) == 0) {
        fp = Sha256Hex(der);
        gnutls_free(der.data);
    }
    gnutls_x509_crt_deinit(crt);
    return fp;
}

// The objects are created first, then one chain of calls runs in which a failure stops the rest,
// and the cleanup at the end serves both outcomes. That is why keyPem and crtPem start out zeroed:
// a null data pointer there means the export was not reached.
bool MakeCertificate(const std::string& certFile, const std::string& keyFile, std::string* error) {
    gnutls_x509_privkey_t key;
    gnutls_x509_crt_t crt;
    if (gnutls_x509_privkey_init(&key) != 0) return false;
    if (gnutls_x509_crt_init(&crt) != 0) {
        gnutls_x509_privkey_deinit(key);
        return false;
    }
    bool ok = false;
    gnutls_datum_t keyPem{}, crtPem{};
    unsigned char serial[16];
    const time_t now = std::time(nullptr);
    static const char kName[] = "skyren_host";
    if (gnutls_x509_privkey_generate(key, GNUTLS_PK_ECDSA, GNUTLS_CURVE_TO_BITS(GNUTLS_ECC_CURVE_SECP256R1), 0) == 0 &&
        gnutls_rnd(GNUTLS_RND_NONCE, serial, sizeof serial) == 0) {
        // A serial number is a signed integer in DER, so the top bit is cleared to keep it
        // positive: a first byte of 0xC3 becomes 0x43.
        serial[0] &= 0x7F;
        // Signing must come after the other fields are set, since the signature covers them; crt
        // is passed as its own issuer, which makes it self-signed. The start lies an hour back so
        // that a peer whose clock is a little slow does not see a certificate from the future. The
        // end is 20 * 365 = 7300 days ahead. The name's length leaves out the terminating zero.
        ok = gnutls_x509_crt_set_version(crt, 3) == 0 && gnutls_x509_crt_set_serial(crt, serial, sizeof serial) == 0 &&
             gnutls_x509_crt_set_activation_time(crt, now - 3600) == 0 &&
             gnutls_x509_crt_set_expiration_time(crt, now + 20L * 365 * 24 * 3600) == 0 &&
             gnutls_x509_crt_set_dn_by_oid(crt, GNUTLS_OID_X520_COMMON_NAME, 0, kName, sizeof kName - 1) == 0 &&
             gnutls_x509_crt_set_key(crt, key) == 0 &&
             gnutls_x509_crt_sign2(crt, crt, key, GNUTLS_DIG_SHA256, 0) == 0 &&
             gnutls_x509_privkey_export2(key, GNUTLS_X509_FMT_PEM, &keyPem) == 0 &&
             gnutls_x509_crt_export2(crt, GNUTLS_X509_FMT_PEM, &crtPem) == 0;
    }
    if (ok) {
        // The key goes first, and the certificate file is left untouched when the key cannot be
        // written.
        ok = WriteFile(keyFile, keyPem, 0600) && WriteFile(certFile, crtPem, 0644);
        if (!ok && error) *error = "cannot write " + certFile + " or " + keyFile;
    } else if (error) {
        *error = "cannot make a certificate";
    }
    // The key text is wiped before it is freed. gnutls_memset is used because a compiler may drop
    // a plain memset on memory that is about to be released.
    if (keyPem.data) {
        gnutls_memset(keyPem.data, 0, keyPem.size);
        gnutls_free(keyPem.data);
    }
    if (crtPem.data) gnutls_free(crtPem.data);
    gnutls_x509_crt_deinit(crt);
    gnutls_x509_privkey_deinit(key);
    return ok;
}

}  // namespace

bool LoadOrMakeHostCertificate(const std::string& certFile, const std::string& keyFile, std::string* error) {
    GlobalInit();
    std::string pem;
    // pem only serves to test that both files can be read. A pair that is present but does not
    // load gives false and is not replaced, because clients that pinned the old certificate would
    // see a new one as Changed. When either file is missing, both are written anew.
    if (ReadFile(certFile, pem) && ReadFile(keyFile, pem)) {
        auto creds = TlsCredentials::Load(certFile, keyFile, error);
        return creds != nullptr;
    }
    return MakeCertificate(certFile, keyFile, error);
}

// ---- credentials ----

TlsCredentials::~TlsCredentials() {
    if (m_credentials) gnutls_certificate_free_credentials(static_cast<gnutls_certificate_credentials_t>(m_credentials));
}

std::unique_ptr<TlsCredentials> TlsCredentials::Load(const std::string& certFile, const std::string& keyFile,
                                                     std::string* error) {
    GlobalInit();
    std::unique_ptr<TlsCredentials> c(new TlsCredentials);
    gnutls_certificate_credentials_t cred;
    if (gnutls_certificate_allocate_credentials(&cred) != 0) return nullptr;
    // Handed to the object at once, so that the early return below frees it through the
    // destructor.
    c->m_credentials = cred;
    const int r = gnutls_certificate_set_x509_key_file(cred, certFile.c_str(), keyFile.c_str(), GNUTLS_X509_FMT_PEM);
    std::string pem;
    if (r < 0 || !ReadFile(certFile, pem)) {
        if (error) *error = std::string("cannot read the host's certificate: ") + gnutls_strerror(r);
        return nullptr;
    }
    c->m_fingerprint = FingerprintOfPem(pem);
    return c;
}

// ---- sessions ----

TlsSession::~TlsSession() {
    // The session goes before the credentials, because it still refers to them.
    if (m_session) gnutls_deinit(static_cast<gnutls_session_t>(m_session));
    if (m_clientCredentials)
        gnutls_certificate_free_credentials(static_cast<gnutls_certificate_credentials_t>(m_clientCredentials));
}

std::unique_ptr<TlsSession> TlsSession::Client(int fd, std::string* error) {
    GlobalInit();
    std::unique_ptr<TlsSession> t(new TlsSession);
    gnutls_session_t s;
    gnutls_certificate_credentials_t cred;
    if (gnutls_certificate_allocate_credentials(&cred) != 0) return nullptr;
    // Each handle is stored in the object as soon as it exists, so a later failure releases what
    // was made so far. This set holds no certificate: the client presents none.
    t->m_clientCredentials = cred;
    if (gnutls_init(&s, GNUTLS_CLIENT | GNUTLS_NONBLOCK) != 0) return nullptr;
    t->m_session = s;
    // The certificate is checked against its pin after the handshake, not against an
    // authority.
    if (gnutls_set_default_priority(s) != 0 || gnutls_credentials_set(s, GNUTLS_CRD_CERTIFICATE, cred) != 0) {
        if (error) *error = "cannot set up TLS";
        return nullptr;
    }
    gnutls_transport_set_int(s, fd);
    gnutls_handshake_set_timeout(s, GNUTLS_DEFAULT_HANDSHAKE_TIMEOUT);
    return t;
}

std::unique_ptr<TlsSession> TlsSession::Server(int fd, const TlsCredentials& credentials, std::string* error) {
    GlobalInit();
    std::unique_ptr<TlsSession> t(new TlsSession);
    gnutls_session_t s;
    if (gnutls_init(&s, GNUTLS_SERVER | GNUTLS_NONBLOCK) != 0) return nullptr;
    t->m_session = s;
    // The session keeps a reference to the credentials, not a copy, so the TlsCredentials object
    // must outlive the sessions made from it.
    if (gnutls_set_default_priority(s) != 0 ||
        gnutls_credentials_set(s, GNUTLS_CRD_CERTIFICATE,
                               static_cast<gnutls_certificate_credentials_t>(credentials.Handle())) != 0) {
        if (error) *error = "cannot set up TLS";
        return nullptr;
    }
    // The server asks for no client certificate, so PeerFingerprint has nothing to report on this
    // side.
    gnutls_certificate_server_set_request(s, GNUTLS_CERT_IGNORE);
    gnutls_transport_set_int(s, fd);
    return t;
}

int TlsSession::Handshake(std::string* error) {
    // Once done, further calls return at once without touching the session. A result of 1 says
    // nothing about who the peer is; the client still has to check the fingerprint.
    if (m_done) return 1;
    const int r = gnutls_handshake(static_cast<gnutls_session_t>(m_session));
    if (r == GNUTLS_E_SUCCESS) {
        m_done = true;
        return 1;
    }
    // Non-fatal results, such as a warning alert, also ask for another call instead of ending the
    // session.
    if (r == GNUTLS_E_AGAIN || r == GNUTLS_E_INTERRUPTED || !gnutls_error_is_fatal(r)) return 0;
    if (error) *error = std::string("TLS handshake failed: ") + gnutls_strerror(r);
    return -1;
}

long TlsSession::Read(char* buffer, size_t size) {
    const ssize_t r = gnutls_record_recv(static_cast<gnutls_session_t>(m_session), buffer, size);
    if (r >= 0) return static_cast<long>(r);
    if (r == GNUTLS_E_AGAIN || r == GNUTLS_E_INTERRUPTED) return -1;
    // A connection dropped without the TLS closing message is reported like an orderly close, so
    // the caller cannot tell the two apart.
    if (r == GNUTLS_E_PREMATURE_TERMINATION) return 0;
    return -2;
}

long TlsSession::Write(const char* data, size_t size) {
    const ssize_t r = gnutls_record_send(static_cast<gnutls_session_t>(m_session), data, size);
    // The count can be smaller than size, since one call sends at most one record; the caller
    // sends the rest itself.
    if (r >= 0) return static_cast<long>(r);
    if (r == GNUTLS_E_AGAIN || r == GNUTLS_E_INTERRUPTED) return -1;
    return -2;
}

bool TlsSession::WantsWrite() const { return gnutls_record_get_direction(static_cast<gnutls_session_t>(m_session)) == 1; }

std::string TlsSession::PeerFingerprint() const {
    unsigned n = 0;
    const gnutls_datum_t* certs = gnutls_certificate_get_peers(static_cast<gnutls_session_t>(m_session), &n);
    if (!certs || n == 0) return {};
    // The first entry is the peer's own certificate; others that follow belong to its chain.
    return Sha256Hex(certs[0]);
}

// ---- pins ----

PinCheck CheckPinnedCertificate(const std::string& pinFile, const std::string& hostAndPort,
                                const std::string& fingerprint) {
    // A missing file simply yields no lines, so the host is treated as new and the file is created
    // below.
    std::ifstream in(pinFile);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string host, fp;
        // Lines with fewer than two words are skipped. The host must match character for
        // character, so one machine reached under two names has two pins.
        if (!(words >> host >> fp) || host != hostAndPort) continue;
        // The first line for the host decides. A changed fingerprint is not written back, so the
        // answer stays Changed until the file itself is altered.
        return fp == fingerprint ? PinCheck::Known : PinCheck::Changed;
    }
    in.close();
    std::FILE* f = std::fopen(pinFile.c_str(), "ab");
    if (!f) return PinCheck::Unwritable;
    const std::string entry = hostAndPort + " " + fingerprint + "\n";
    const bool ok = std::fwrite(entry.data(), 1, entry.size(), f) == entry.size();
    // New is returned only after the entry has been written and the file closed without error;
    // otherwise the host would be taken as new again next time.
    return std::fclose(f) == 0 && ok ? PinCheck::New : PinCheck::Unwritable;
}

}  // namespace net
