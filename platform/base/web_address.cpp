/*
 * Decides whether text counts as a web address and hands accepted ones to the desktop's opener.
 * OpenWebAddress runs the check before it starts a process, and true means that the opener
 * started, not that a page appeared.
 */
#include "platform/base/web_address.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <thread>

extern char** environ;

namespace platform {

namespace {

// The prefix must be given in lower case, as only the text is folded.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

bool DesktopOpen(const std::string& address) {
    std::string program = "xdg-open";
    std::string argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    // The opener hands the address on and ends; its exit is collected out of the way.
    std::thread([pid] {
        // An uncollected child would remain as a zombie, while waiting on the calling thread would
        // block it.
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace

bool IsWebAddress(const std::string& address) {
    size_t hostStart = 0;
    if (StartsWithNoCase(address, "http://")) hostStart = 7;
    else if (StartsWithNoCase(address, "https://")) hostStart = 8;
    else return false;
    if (address.size() <= hostStart || address[hostStart] == '/') return false;
    for (const char c : address) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= ' ' || u == 0x7f) return false;
    }
    return true;
}

bool OpenWebAddress(const std::string& address) {
    if (!IsWebAddress(address)) return false;
    return DesktopOpen(address);
}

}  // namespace platform
