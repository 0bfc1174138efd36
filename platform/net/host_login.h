// What the game and the host agree on before the first host message: the log-in line the
// link sends on connecting, the greeting word and the handshake answer of the greeting.
//
// The handshake answer and the greeting word are settings with their value here, in one
// place; the host does not trust them: it knows a player only by the password it checks.
#pragma once

#include <string>
#include <string_view>

// The 27-character handshake answer: the host's greeting carries it, and the version
// message sends it back.
inline constexpr char kHostHandshakeAnswer[] = "SKYREN3D-HOST-HANDSHAKE-310";
static_assert(sizeof(kHostHandshakeAnswer) == 28, "the handshake answer is 27 characters");
// The word in front of the handshake answer in the greeting.
inline constexpr char kHostGreetingWord[] = "SKYREN3D";

// The link's first line to the host: "LOGIN <name> <password>\n". A name is 1 to 28
// printable characters without blanks; a password 1 to 128 characters without a line end.
bool IsValidLoginName(std::string_view name);
bool IsValidLoginPassword(std::string_view password);
std::string MakeLoginLine(std::string_view name, std::string_view password);
// Splits a received line (without its line end); false when it is not a log-in line.
bool ParseLoginLine(std::string_view line, std::string& name, std::string& password);
