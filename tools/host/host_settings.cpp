/*
 * Reads the host's settings file line by line into a HostSettings and writes it back in the same
 * form. The load works on a local copy that replaces the caller's settings once the whole file has
 * passed, so a refused file changes nothing there. Section lines choose whether the keys that
 * follow go to the host or to the player just added, and each value is checked as it is read. The
 * small validity checks and Trim fix what a value may look like, and the save leaves out values
 * the load would refuse, such as an empty id or a field of 0.
 */
#include "tools/host/host_settings.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/net/host_login.h"

namespace host {

// A settings object that never meets a file, or a file without these keys, still has a usable
// greeting and handshake.
HostSettings::HostSettings() : greeting(kHostGreetingWord), handshake(kHostHandshakeAnswer) {}

// The match is exact, case included. The pointer leads into the players vector, so it holds only
// until a player is added or removed.
HostPlayer* HostSettings::FindPlayer(const std::string& name) {
    for (HostPlayer& p : players)
        if (p.name == name) return &p;
    return nullptr;
}

bool IsValidPlayerId(const std::string& id) {
    // The size is tested first, so BOB passes while an empty id or one of six characters fails
    // whatever it is made of.
    if (id.empty() || id.size() > 5) return false;
    for (const char c : id)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// With no dot, slash or blank allowed, the name cannot point to another folder once it is put
// between the folder and the ending: channel_raid passes, ../raid does not.
bool IsValidScenarioName(const std::string& name) {
    if (name.empty() || name.size() > 40) return false;
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

bool IsValidHandle(const std::string& handle) {
    if (handle.empty() || handle.size() > 27) return false;
    for (const char c : handle) {
        // Through the cast, characters above 127 count as large values on platforms where char is
        // signed, and so are refused along with control characters.
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u >= 127) return false;
    }
    // A blank at either end would be lost by the Trim of the next load, and the handle would no
    // longer match what was saved.
    return handle.front() != ' ' && handle.back() != ' ';
}

namespace {

std::string Trim(const std::string& s) {
    // a and b bound the half-open range that is kept; a line of blanks ends with a equal to b and
    // gives an empty string.
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// Returning false lets a caller report and leave in one statement; a null error only drops the
// text.
bool Fail(std::string* error, int line, const std::string& why) {
    if (error) *error = "line " + std::to_string(line) + ": " + why;
    return false;
}

}  // namespace

bool LoadHostSettings(const std::string& path, HostSettings& out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    // Starts from the defaults, so a key missing from the file keeps its default value.
    HostSettings s;
    std::string raw;
    int lineNo = 0;
    HostPlayer* player = nullptr;
    bool inHost = false;
    while (std::getline(in, raw)) {
        ++lineNo;
        // The file is opened in binary, so a Windows line end leaves a carriage return here, which
        // Trim takes off.
        const std::string line = Trim(raw);
        // A # opens a comment only at the start of a line; later in a line it is part of the
        // value.
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[') {
            if (line.back() != ']') return Fail(error, lineNo, "unclosed section");
            // A lone [ has failed the test above, so the line has at least two characters and the
            // length cannot wrap below zero.
            const std::string name = Trim(line.substr(1, line.size() - 2));
            // Must be cleared before a player is added: push_back may move the vector and leave
            // the old pointer dangling.
            player = nullptr;
            inHost = name == "host";
            if (!inHost) {
                if (name.rfind("player ", 0) != 0) return Fail(error, lineNo, "unknown section");
                // Skips the seven characters of "player ", so [player bob] gives bob.
                const std::string login = Trim(name.substr(7));
                if (!IsValidLoginName(login)) return Fail(error, lineNo, "bad player name");
                if (s.FindPlayer(login)) return Fail(error, lineNo, "player named twice");
                HostPlayer p;
                p.name = login;
                // The log-in name, cut to the handle's limit, serves until a handle key replaces
                // it.
                p.handle = login.substr(0, 27);
                s.players.push_back(std::move(p));
                player = &s.players.back();
            }
            continue;
        }
        // Splits at the first equals sign, so in greeting = a=b the value is a=b.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) return Fail(error, lineNo, "expected key = value");
        const std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
        if (inHost) {
            if (key == "port") {
                const long port = std::strtol(value.c_str(), nullptr, 10);
                if (port < 1 || port > 65535) return Fail(error, lineNo, "bad port");
                s.port = static_cast<uint16_t>(port);
            } else if (key == "version") {
                s.version = value;
            } else if (key == "greeting") {
                s.greeting = value;
            } else if (key == "handshake") {
                // The length must be exact; a shorter or longer answer is refused, not padded or
                // cut.
                if (value.size() != 27) return Fail(error, lineNo, "the handshake answer is 27 characters");
                s.handshake = value;
            } else if (key == "voice") {
                char* end = nullptr;
                const long seconds = std::strtol(value.c_str(), &end, 10);
                // An empty value has to be caught by itself: strtol would give 0 with end at the
                // terminator, and 0 means no limit.
                if (value.empty() || *end != '\0' || seconds < 0 || seconds > 255)
                    return Fail(error, lineNo, "voice is 0 to 255 seconds");
                s.voiceSeconds = static_cast<int>(seconds);
            } else if (key == "scenario") {
                if (!IsValidScenarioName(value)) return Fail(error, lineNo, "a scenario is named by letters, digits and _");
                s.scenario = value;
            } else if (key == "scenario_start") {
                char* end = nullptr;
                const long minutes = std::strtol(value.c_str(), &end, 10);
                if (value.empty() || *end != '\0' || minutes < 0 || minutes > 200)
                    return Fail(error, lineNo, "scenario_start is 0 to 200 minutes");
                s.scenarioStart = static_cast<int>(minutes);
            } else {
                return Fail(error, lineNo, "unknown key " + key);
            }
        } else if (player) {
            if (key == "password") {
                player->password = value;
            } else if (key == "id") {
                if (!IsValidPlayerId(value)) return Fail(error, lineNo, "bad player id");
                player->id = value;
            } else if (key == "handle") {
                if (!IsValidHandle(value)) return Fail(error, lineNo, "bad handle");
                player->handle = value;
            } else if (key == "country") {
                const long c = std::strtol(value.c_str(), nullptr, 10);
                if (c < 1 || c > 3) return Fail(error, lineNo, "country is 1, 2 or 3");
                player->country = static_cast<int>(c);
            } else if (key == "email") {
                if (value.size() > 84) return Fail(error, lineNo, "e-mail address too long");
                player->email = value;
            } else if (key == "squadron") {
                if (value.size() > 28) return Fail(error, lineNo, "squadron name too long");
                player->squadron = value;
            } else if (key == "field") {
                const long f = std::strtol(value.c_str(), nullptr, 10);
                // The range is tested on the long before the cast; where long has 64 bits,
                // 4294968296 would otherwise shrink to 1000 and pass.
                if (f < 0 || f > 9999 || !IsReadyRoomNumber(static_cast<int32_t>(f))) return Fail(error, lineNo, "field is a ready room, 1000 to 3999");
                player->testField = static_cast<int>(f);
            } else if (key == "score") {
                std::istringstream in(value);
                HostPlayer& p = *player;
                if (!(in >> p.fighterScore >> p.bomberScore >> p.kills >> p.missions >> p.lost) || p.fighterScore < 0 ||
                    p.bomberScore < 0 || p.kills < 0 || p.missions < 0 || p.lost < 0)
                    return Fail(error, lineNo, "score is five whole numbers");
            } else {
                return Fail(error, lineNo, "unknown key " + key);
            }
        } else {
            return Fail(error, lineNo, "key outside a section");
        }
    }
    out = std::move(s);
    return true;
}

// The file is built whole from the settings, so comments added by hand are not carried over. The
// data folders and the squadron file have no key and are not written.
bool SaveHostSettings(const std::string& path, const HostSettings& s) {
    std::ostringstream o;
    o << "# SKYREN3D host: its settings and its players (passwords only as salted hashes).\n";
    o << "[host]\nport = " << s.port << "\nversion = " << s.version << "\ngreeting = " << s.greeting
      << "\nhandshake = " << s.handshake << "\nvoice = " << s.voiceSeconds << "\n";
    if (!s.scenario.empty()) o << "scenario = " << s.scenario << "\n";
    // The -1 that stands for the scenario's own start is left out, since the load takes only 0 to
    // 200.
    if (s.scenarioStart >= 0) o << "scenario_start = " << s.scenarioStart << "\n";
    for (const HostPlayer& p : s.players) {
        o << "\n[player " << p.name << "]\npassword = " << p.password << "\n";
        if (!p.id.empty()) o << "id = " << p.id << "\n";
        o << "handle = " << p.handle << "\ncountry = " << p.country << "\n";
        if (!p.email.empty()) o << "email = " << p.email << "\n";
        if (!p.squadron.empty()) o << "squadron = " << p.squadron << "\n";
        if (p.testField != 0) o << "field = " << p.testField << "\n";
        o << "score = " << p.fighterScore << " " << p.bomberScore << " " << p.kills << " " << p.missions << " "
          << p.lost << "\n";
    }
    // The new text goes to a side file first, so a failed write leaves the old settings in place.
    // The inner block closes the stream before the rename.
    const std::string temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << o.str();
        if (!out.flush()) return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace host
