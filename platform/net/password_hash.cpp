/*
 * Turns passwords into salted PBKDF2 strings and checks passwords against them. HashPassword
 * writes scheme, iteration count, salt and hash, separated by colons. VerifyPassword reads these
 * back, derives again with the stored salt and count, and compares the results.
 */
#include "platform/net/password_hash.h"

#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace net {

namespace {

// The count is stored with each hash, so changing it affects only new ones; changing kHashSize
// would make VerifyPassword reject the old ones.
constexpr unsigned kIterations = 60000;
constexpr size_t kSaltSize = 16;
constexpr size_t kHashSize = 32;
constexpr std::string_view kScheme = "pbkdf2-sha256";

std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Accepts only the lower-case digits Hex writes. For "a7", v becomes 10, is shifted to 160, and
// ends as 167.
bool Unhex(std::string_view text, std::vector<uint8_t>& out) {
    if (text.size() % 2 != 0) return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        int v = 0;
        for (size_t j = 0; j < 2; ++j) {
            const char c = text[i + j];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= c - '0';
            else if (c >= 'a' && c <= 'f') v |= c - 'a' + 10;
            else return false;
        }
        out.push_back(static_cast<uint8_t>(v));
    }
    return true;
}

bool Derive(std::string_view password, const std::vector<uint8_t>& salt, unsigned iterations,
            std::vector<uint8_t>& out) {
    out.assign(kHashSize, 0);
    // The GnuTLS struct takes non-const pointers, hence the casts.
    gnutls_datum_t key{reinterpret_cast<unsigned char*>(const_cast<char*>(password.data())),
                       static_cast<unsigned>(password.size())};
    gnutls_datum_t s{const_cast<unsigned char*>(salt.data()), static_cast<unsigned>(salt.size())};
    return gnutls_pbkdf2(GNUTLS_MAC_SHA256, &key, &s, iterations, out.data(), out.size()) == 0;
}

}  // namespace

std::string HashPassword(std::string_view password) {
    std::vector<uint8_t> salt(kSaltSize);
    // A failure gives an empty string, which VerifyPassword rejects for lack of four parts.
    if (gnutls_rnd(GNUTLS_RND_RANDOM, salt.data(), salt.size()) != 0) return {};
    std::vector<uint8_t> hash;
    if (!Derive(password, salt, kIterations, hash)) return {};
    return std::string(kScheme) + ":" + std::to_string(kIterations) + ":" + Hex(salt) + ":" + Hex(hash);
}

bool VerifyPassword(std::string_view password, std::string_view stored) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t colon = stored.find(':', start);
        // For the last part colon is npos, and substr cuts the oversized length to what remains.
        parts.push_back(stored.substr(start, colon - start));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    if (parts.size() != 4 || parts[0] != kScheme) return false;
    const std::string iterText(parts[1]);
    char* end = nullptr;
    const unsigned long iterations = std::strtoul(iterText.c_str(), &end, 10);
    // Refuses trailing characters and zero, and caps the work a stored string can demand.
    if (end == iterText.c_str() || *end != 0 || iterations == 0 || iterations > 10000000) return false;
    std::vector<uint8_t> salt, want, got;
    if (!Unhex(parts[2], salt) || !Unhex(parts[3], want) || want.size() != kHashSize) return false;
    if (!Derive(password, salt, static_cast<unsigned>(iterations), got)) return false;
    uint8_t diff = 0;
    // Goes through all bytes without stopping early, so the time does not show where the first
    // difference lies.
    for (size_t i = 0; i < kHashSize; ++i) diff |= static_cast<uint8_t>(got[i] ^ want[i]);
    return diff == 0;
}

}  // namespace net
