// TLS over the non-blocking sockets of the host link, with GnuTLS.
//
// The host makes its own certificate (a key pair and a self-signed certificate in two files)
// on its first start. The game does not trust a certificate authority: it pins the host's
// certificate on first use, keeping the SHA-256 of the certificate per host address and port
// in a small file, and refuses a host whose certificate has changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace net {

// The host's key and certificate files: read when both exist, else made anew (the key file
// readable by its owner only). False, with the reason, when neither works.
bool LoadOrMakeHostCertificate(const std::string& certFile, const std::string& keyFile, std::string* error);

class TlsCredentials;

// One TLS session over a connected non-blocking socket (which the caller owns and closes).
class TlsSession {
public:
    ~TlsSession();
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;

    static std::unique_ptr<TlsSession> Client(int fd, std::string* error);
    static std::unique_ptr<TlsSession> Server(int fd, const TlsCredentials& credentials, std::string* error);

    // One step of the handshake: 1 done, 0 call again when the socket is ready, -1 failed.
    int Handshake(std::string* error);
    bool HandshakeDone() const { return m_done; }
    // Bytes read; 0 the peer closed; -1 nothing yet; -2 failed.
    long Read(char* buffer, size_t size);
    // Bytes written; -1 nothing yet (call again with the same data); -2 failed.
    long Write(const char* data, size_t size);
    // Whether the last step that had to wait was waiting to write (else to read).
    bool WantsWrite() const;
    // The SHA-256 of the peer's certificate in hex ("" without one).
    std::string PeerFingerprint() const;

private:
    TlsSession() = default;
    void* m_session = nullptr;
    void* m_clientCredentials = nullptr;
    bool m_done = false;
};

// A server's certificate and key, loaded once for every session.
class TlsCredentials {
public:
    ~TlsCredentials();
    static std::unique_ptr<TlsCredentials> Load(const std::string& certFile, const std::string& keyFile,
                                                std::string* error);
    void* Handle() const { return m_credentials; }
    // The SHA-256 of the certificate in hex.
    const std::string& Fingerprint() const { return m_fingerprint; }

private:
    TlsCredentials() = default;
    void* m_credentials = nullptr;
    std::string m_fingerprint;
};

// The pinned certificates: one line "address:port fingerprint" per host.
enum class PinCheck { Known, New, Changed, Unwritable };
// Compares the fingerprint with the one kept for the host; a host seen for the first time
// is kept (New), or Unwritable when the file cannot take it.
PinCheck CheckPinnedCertificate(const std::string& pinFile, const std::string& hostAndPort,
                                const std::string& fingerprint);

}  // namespace net
