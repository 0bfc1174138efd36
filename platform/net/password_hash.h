// Stored passwords of the host: a salted PBKDF2-SHA256 hash in one readable word,
// "pbkdf2-sha256:<iterations>:<salt hex>:<hash hex>". The password itself is never stored.
#pragma once

#include <string>
#include <string_view>

namespace net {

// A new hash with a random salt; empty when the crypto library fails.
std::string HashPassword(std::string_view password);
// Whether the password matches a stored hash (compared in constant time).
bool VerifyPassword(std::string_view password, std::string_view stored);

}  // namespace net
