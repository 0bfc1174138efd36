/*
 * Compiles a text description of key bindings into one entry list per binding file, and writes
 * such a list in binary form. Key names are parsed first, because binding lines refer to keys by
 * name. Section lines then select which sets the following bindings go into, and one binding can
 * go into several sets. The first error ends the compilation with a message and empty sets. A
 * separate opener serves files from memory through temporary files.
 */
#include "testsupport/binding_source.h"

#include <cstdio>
#include <sstream>

namespace {

// Without a '#', find returns npos and substr keeps the whole line. Stripping '\r' makes files
// with CRLF line ends read the same.
std::string BindingSourceStrip(const std::string& line) {
    std::string s = line.substr(0, line.find('#'));
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

bool BindingSourceNumber(const std::string& s, int* v) {
    // Six digits at most, so std::stoi cannot overflow. Signs are refused by the digit check.
    if (s.empty() || s.size() > 6) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    *v = std::stoi(s);
    return true;
}

}  // namespace

// On failure the map is empty and *error is set. On success *error is left untouched, so a caller
// that tests it must pass it in empty. Names must be unique, but several names may share a code.
std::map<std::string, int> ParseKeyNames(const std::string& text, std::string* error) {
    std::map<std::string, int> names;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        const std::string s = BindingSourceStrip(line);
        if (s.empty()) continue;
        std::istringstream f(s);
        std::string code, name, extra;
        int v = 0;
        if (!(f >> code >> name) || (f >> extra) || !BindingSourceNumber(code, &v) || v < 1 || v > 168 ||
            names.count(name)) {
            *error = "line " + std::to_string(n) + ": expected a key code 1..168 and a new name";
            return {};
        }
        names[name] = v;
    }
    return names;
}

BindingSourceResult CompileBindingSource(const std::string& keyNames, const std::string& source) {
    BindingSourceResult r;
    const std::map<std::string, int> names = ParseKeyNames(keyNames, &r.error);
    if (!r.error.empty()) {
        r.error = "key names, " + r.error;
        return r;
    }
    std::array<bool, kBindingSets> into{};
    // Bindings before the first section line go into every set.
    into.fill(true);
    std::istringstream in(source);
    std::string line;
    int n = 0;
    // Clears the sets so that a caller never gets a partly compiled result. The message uses the
    // current value of n.
    auto fail = [&](const std::string& what) {
        r.error = "line " + std::to_string(n) + ": " + what;
        for (auto& s : r.sets) s.clear();
        return r;
    };
    while (std::getline(in, line)) {
        ++n;
        const std::string s = BindingSourceStrip(line);
        if (s.empty()) continue;
        if (s.front() == '[') {
            if (s.back() != ']') return fail("a section line ends with ']'");
            std::istringstream f(s.substr(1, s.size() - 2));
            std::string file;
            // A section replaces the previous selection rather than adding to it.
            into.fill(false);
            bool any = false;
            while (f >> file) {
                any = true;
                if (file == "all") {
                    into.fill(true);
                    continue;
                }
                bool known = false;
                for (int i = 0; i < kBindingSets; ++i)
                    if (file == kBindingFiles[static_cast<size_t>(i)]) into[static_cast<size_t>(i)] = known = true;
                if (!known) return fail("unknown binding file \"" + file + "\"");
            }
            if (!any) return fail("a section names its files");
            continue;
        }
        std::istringstream f(s);
        std::string key, cmd, word;
        if (!(f >> key >> cmd)) return fail("expected a key and a command");
        int code = 0;
        std::string rest = key;
        for (;;) {
            const size_t plus = rest.find('+');
            // A '+' in front ends the modifiers, so a key whose name starts with '+' can be bound:
            // "Ctrl++" is Ctrl with the key "+".
            if (plus == std::string::npos || plus == 0) break;
            const std::string m = rest.substr(0, plus);
            if (m == "Shift") code |= 0x100;
            else if (m == "Ctrl") code |= 0x200;
            else if (m == "Alt") code |= 0x400;
            else if (m == "HatShift") code |= 0x800;
            else return fail("unknown modifier \"" + m + "\"");
            rest = rest.substr(plus + 1);
        }
        const auto it = names.find(rest);
        if (it == names.end()) return fail("unknown key \"" + rest + "\"");
        // Key codes are at most 168 and fit the low byte, below the modifier bits. Shift and Ctrl
        // with key code 59 give 0x33B.
        code |= it->second;
        if ((code & 0x800) && it->second < 155) return fail("HatShift goes with the view switch keys only");
        int pilot = 0;
        if (!BindingSourceNumber(cmd, &pilot) || pilot < 1 || pilot > 127) return fail("a command is 1..127");
        bool held = false;
        int gunner = 0;
        while (f >> word) {
            if (word == "held") {
                held = true;
            } else if (word == "gunner") {
                std::string g;
                if (!(f >> g) || !BindingSourceNumber(g, &gunner) || gunner < 1 || gunner > 127)
                    return fail("gunner takes a command 1..127");
            } else {
                return fail("unexpected \"" + word + "\"");
            }
        }
        const int flag = held ? 0x80 : 0;
        KeyBindingEntry e;
        e.key = static_cast<uint16_t>(code);
        // Commands stop at 127 to leave bit 7 of each byte for the held flag. Pilot 5 and gunner
        // 7, held, give 0x8785; without a gunner the high byte stays 0 even when held.
        e.command = static_cast<uint16_t>((pilot | flag) | (gunner ? (gunner | flag) << 8 : 0));
        for (int i = 0; i < kBindingSets; ++i) {
            if (!into[static_cast<size_t>(i)]) continue;
            for (const KeyBindingEntry& old : r.sets[static_cast<size_t>(i)])
                if (old.key == e.key) return fail("key \"" + key + "\" is bound twice");
            r.sets[static_cast<size_t>(i)].push_back(e);
        }
    }
    return r;
}

std::vector<uint8_t> WriteKeyBindingFile(const std::vector<KeyBindingEntry>& entries) {
    std::vector<uint8_t> b;
    // The count includes the closing entry written after the list. Two bindings give a count of 3
    // and a file of 1 + 4 + 3 * 4 = 17 bytes.
    const uint32_t n = static_cast<uint32_t>(entries.size() + 1);
    b.push_back('g');
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(n >> (8 * i)));
    auto put = [&b](const KeyBindingEntry& e) {
        b.push_back(static_cast<uint8_t>(e.key));
        b.push_back(static_cast<uint8_t>(e.key >> 8));
        b.push_back(static_cast<uint8_t>(e.command));
        b.push_back(static_cast<uint8_t>(e.command >> 8));
    };
    for (const KeyBindingEntry& e : entries) put(e);
    put({});
    return b;
}

// The opener keeps only the pointer, so the map must outlive it, and lookups see the map as it is
// at the time of the call. A null result means an unknown name or no temporary file; otherwise the
// caller has to close the file.
BindingFileOpener MemoryBindingFiles(const std::map<std::string, std::vector<uint8_t>>* files) {
    return [files](const std::string& name) -> std::FILE* {
        auto it = files->find(name);
        if (it == files->end()) return nullptr;
        std::FILE* f = std::tmpfile();
        if (!f) return nullptr;
        std::fwrite(it->second.data(), 1, it->second.size(), f);
        // Writing left the position at the end, and the reader has to start at the first byte.
        std::rewind(f);
        return f;
    };
}
