/*
 * Answers Windows-style version, processor and locale questions, and names the sound, MIDI and
 * display devices, by parsing one set of raw texts. GetSystemFacts supplies that set: a copy of
 * the installed facts if there are some, otherwise a fresh reading of the machine. Each query that
 * depends on the machine asks for its own set and parses it on the spot, so no parsed result is
 * kept between calls. The only shared state is the installed facts, and a replacement takes effect
 * from the next query on.
 */
#include "platform/base/sysinfo.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/base/text.h"

namespace platform {
namespace {

// Guards g_facts. It is held just while the facts are copied or replaced, not while system files
// are read.
std::mutex g_factsMutex;
std::optional<SystemFacts> g_facts;

// Leading decimal digits of a text (0 when none), clamped to 32 bits.
uint32_t LeadingNumber(const std::string& text, size_t* pos) {
    // The 64-bit accumulator cannot overflow, because the clamp after each digit keeps it at
    // 0xFFFFFFFF or less before the next multiplication. On return *pos stands on the first
    // character that is not a digit: "6.1" from 0 gives 6 with *pos at 1.
    uint64_t value = 0;
    size_t i = *pos;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
        if (value > 0xFFFFFFFFu) value = 0xFFFFFFFFu;
        ++i;
    }
    *pos = i;
    return static_cast<uint32_t>(value);
}

struct Language {
    const char* code;  // ISO 639-1 of the locale name
    uint32_t lcid;
    const char* abbreviation;
    // Literals in the table are split after a hex escape where needed: in "\xA7ais" the "a" would
    // be read as another hex digit.
    const char* nativeName;  // UTF-8
};

// The languages of the game's language libraries; everything else is English.
constexpr Language kLanguages[] = {
    {"en", LANG_ID_ENGLISH_US, "ENU", "English"},
    {"de", LANG_ID_GERMAN, "DEU", "Deutsch"},
    {"fr", LANG_ID_FRENCH, "FRA", "Fran\xC3\xA7" "ais"},
    {"es", LANG_ID_SPANISH, "ESP", "Espa\xC3\xB1" "ol"},
};

}  // namespace

void SetSystemFacts(std::optional<SystemFacts> facts) {
    std::lock_guard<std::mutex> lock(g_factsMutex);
    g_facts = std::move(facts);
}

namespace {

// A file that cannot be opened gives an empty string, which the parsers treat as a list without
// entries.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The uevent texts of the display cards ("card0", "card1", ...; not their connectors).
std::string DisplayCardEvents() {
    std::vector<std::string> cards;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an end iterator instead of an
    // exception, and the result stays empty.
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/drm", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("card", 0) == 0 && name.find('-') == std::string::npos) cards.push_back(name);
    }
    // Directory order is unspecified, so sorting makes "first card" repeatable. The order is
    // textual: "card10" comes before "card2".
    std::sort(cards.begin(), cards.end());
    std::string text;
    // The added newline makes the blank line by which DisplayCardName tells one card from the
    // next.
    for (const std::string& card : cards) text += ReadText("/sys/class/drm/" + card + "/device/uevent") + "\n";
    return text;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

SystemFacts GetSystemFacts() {
    {
        std::lock_guard<std::mutex> lock(g_factsMutex);
        if (g_facts) return *g_facts;
    }
    SystemFacts facts;
    struct utsname names;
    // If uname fails, release and machine stay empty and sysname keeps its default.
    if (uname(&names) == 0) {
        facts.osRelease = names.release;
        facts.machine = names.machine;
        facts.sysname = names.sysname;
    }
    std::ifstream in("/proc/cpuinfo", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    facts.cpuinfo = text.str();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable set to nothing counts as unset, so the search goes on to the next name.
        if (value != nullptr && value[0] != '\0') {
            facts.locale = value;
            break;
        }
    }
    facts.soundCards = ReadText("/proc/asound/cards");
    facts.midiClients = ReadText("/proc/asound/seq/clients");
    facts.displayCards = DisplayCardEvents();
    return facts;
}

std::string SoundDeviceName() {
    // " 0 [PCH            ]: HDA-Intel - HDA Intel PCH", then an indented long name.
    std::istringstream lines(GetSystemFacts().soundCards);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t bracket = line.find("]:");
        const size_t first = line.find_first_not_of(' ');
        // Takes only lines that open with a card number and contain "]:", which drops the indented
        // long names.
        if (bracket == std::string::npos || first == std::string::npos || line[first] < '0' || line[first] > '9') continue;
        // Searching from the bracket on keeps a " - " inside the card's id from being taken for
        // the separator.
        const size_t dash = line.find(" - ", bracket);
        const std::string name = Trimmed(dash == std::string::npos ? line.substr(bracket + 2) : line.substr(dash + 3));
        if (!name.empty()) return "ALSA: " + name;
    }
    return std::string();
}

std::string MidiDeviceName() {
    // 'Client 128 : "FLUID Synth (1234)" [User]' with its ports below it:
    // '  Port   0 : "Synth input port (1234:0)" (-We-)'.
    std::istringstream lines(GetSystemFacts().midiClients);
    std::string line, client;
    while (std::getline(lines, line)) {
        if (line.rfind("Client", 0) == 0) {
            const size_t open = line.find('"');
            // Without an opening quote the search is skipped, since npos + 1 would wrap to 0. The
            // client is then cleared, so its ports are not credited to the client before it.
            const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
            client = close == std::string::npos ? std::string() : line.substr(open + 1, close - open - 1);
            if (client == "System" || client == "Midi Through") client.clear();
            continue;
        }
        // The last parenthesis opens the port's flags; an earlier one may belong to the port name,
        // as in "(1234:0)".
        const size_t mode = line.rfind('(');
        if (!client.empty() && line.find("Port") != std::string::npos && mode != std::string::npos &&
            line.find('W', mode) != std::string::npos) {
            return "ALSA: " + client;
        }
    }
    return std::string();
}

std::string DisplayCardName() {
    std::istringstream lines(GetSystemFacts().displayCards);
    std::string line, driver, id;
    while (std::getline(lines, line)) {
        line = Trimmed(line);
        if (line.empty()) {
            if (!driver.empty()) break;  // the end of the first card that names its driver
            // Drops the id of a card without a driver, so that it is not paired with the next
            // card's driver.
            id.clear();
            continue;
        }
        if (line.rfind("DRIVER=", 0) == 0) driver = line.substr(7);
        if (line.rfind("PCI_ID=", 0) == 0) id = line.substr(7);
    }
    if (driver.empty()) return std::string();
    return id.empty() ? driver : driver + " (" + id + ")";
}

}  // namespace platform

bool GetVersionEx(OSVERSIONINFO* info) {
    if (info == nullptr) return false;
    const platform::SystemFacts facts = platform::GetSystemFacts();
    OSVERSIONINFO out;
    out.dwPlatformId = VER_PLATFORM_WIN32_NT;
    out.szSystemName = facts.sysname;
    size_t pos = 0;
    const std::string& r = facts.osRelease;
    // Each further number is read only after a dot, so "6.1" leaves the build at 0 and
    // "6.1.0-13-amd64" stops at the first hyphen.
    out.dwMajorVersion = platform::LeadingNumber(r, &pos);
    if (pos < r.size() && r[pos] == '.') {
        ++pos;
        out.dwMinorVersion = platform::LeadingNumber(r, &pos);
        if (pos < r.size() && r[pos] == '.') {
            ++pos;
            out.dwBuildNumber = platform::LeadingNumber(r, &pos);
        }
    }
    *info = out;
    return true;
}

void GetSystemInfo(SYSTEM_INFO* info) {
    if (info == nullptr) return;
    const platform::SystemFacts facts = platform::GetSystemFacts();
    SYSTEM_INFO out;
    const std::string& m = facts.machine;
    const bool x86 = m == "x86_64" || m == "i386" || m == "i486" || m == "i586" || m == "i686";
    uint32_t family = 0;
    std::istringstream lines(facts.cpuinfo);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("processor", 0) == 0) ++out.dwNumberOfProcessors;
        // The first nonzero family stands for all processors.
        if (family == 0 && line.rfind("cpu family", 0) == 0) {
            const size_t colon = line.find(':');
            if (colon != std::string::npos) {
                size_t pos = line.find_first_not_of(" \t", colon + 1);
                if (pos != std::string::npos) family = platform::LeadingNumber(line, &pos);
            }
        }
    }
    // Processor texts without "processor" lines still count as one processor.
    if (out.dwNumberOfProcessors == 0) out.dwNumberOfProcessors = 1;
    // With no family found, x86_64 still reports a Pentium, while the 32-bit names leave the type
    // at 0.
    if (x86) {
        if (family == 3) out.dwProcessorType = PROCESSOR_INTEL_386;
        else if (family == 4) out.dwProcessorType = PROCESSOR_INTEL_486;
        else if (family >= 5) out.dwProcessorType = PROCESSOR_INTEL_PENTIUM;
        else if (m == "x86_64") out.dwProcessorType = PROCESSOR_INTEL_PENTIUM;
    }
    *info = out;
}

uint32_t GetUserDefaultLCID() {
    const std::string locale = platform::GetSystemFacts().locale;
    std::string code;
    for (char c : locale) {
        // Cuts the locale at its first separator: "de_DE.UTF-8" becomes "de". "C" becomes "c",
        // matches no row and ends as English.
        if (c == '_' || c == '.' || c == '@' || c == '-') break;
        code.push_back(platform::AsciiLower(c));
    }
    for (const platform::Language& lang : platform::kLanguages) {
        if (code == lang.code) return lang.lcid;
    }
    return LANG_ID_ENGLISH_US;
}

std::string GetLocaleInfo(uint32_t lcid, uint32_t type) {
    if (type != LOCALE_SABBREVLANGNAME && type != LOCALE_SNATIVELANGNAME) return std::string();
    for (const platform::Language& lang : platform::kLanguages) {
        // Sublanguages share a row: 0x0807 and 0x0407 both reduce to 7, which is German.
        if ((lang.lcid & 0x3FF) == (lcid & 0x3FF))
            return type == LOCALE_SABBREVLANGNAME ? lang.abbreviation : lang.nativeName;
    }
    return std::string();
}
