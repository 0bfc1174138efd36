/*
 * Builds, checks and splits the log-in line. The checks and the split depend on each other: a name
 * has no blank, so the first blank after the word ends it.
 */
#include "platform/net/host_login.h"

namespace {
constexpr std::string_view kLoginWord = "LOGIN ";
}

bool IsValidLoginName(std::string_view name) {
    if (name.empty() || name.size() > 28) return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // Leaves the codes 33 to 126.
        if (u <= 32 || u >= 127) return false;
    }
    return true;
}

bool IsValidLoginPassword(std::string_view password) {
    if (password.empty() || password.size() > 128) return false;
    for (const char c : password) {
        // Blanks are allowed: "LOGIN ann a b" parses to the password "a b".
        if (c == '\n' || c == '\r' || c == '\0') return false;
    }
    return true;
}

// Checks nothing itself; the caller validates both values first.
std::string MakeLoginLine(std::string_view name, std::string_view password) {
    std::string line(kLoginWord);
    line += name;
    line += ' ';
    line += password;
    line += '\n';
    return line;
}

bool ParseLoginLine(std::string_view line, std::string& name, std::string& password) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.substr(0, kLoginWord.size()) != kLoginWord) return false;
    line.remove_prefix(kLoginWord.size());
    const size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return false;
    const std::string_view n = line.substr(0, blank), p = line.substr(blank + 1);
    // On failure the output strings stay untouched.
    if (!IsValidLoginName(n) || !IsValidLoginPassword(p)) return false;
    name.assign(n);
    password.assign(p);
    return true;
}
