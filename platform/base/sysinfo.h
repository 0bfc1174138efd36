// Version, processor and locale queries in the shape of GetVersionEx, GetSystemInfo and
// the locale calls.
//
// The answers come from uname, /proc/cpuinfo and the locale environment (LC_ALL, then
// LC_MESSAGES, then LANG); the device names from the kernel's own device lists (ALSA's
// cards and sequencer clients, the display cards under /sys/class/drm). Tests install their own facts so the answers do not depend on
// the machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

constexpr uint32_t VER_PLATFORM_WIN32s = 0;
constexpr uint32_t VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr uint32_t VER_PLATFORM_WIN32_NT = 2;

// Processor types of SYSTEM_INFO::dwProcessorType.
constexpr uint32_t PROCESSOR_INTEL_386 = 386;
constexpr uint32_t PROCESSOR_INTEL_486 = 486;
constexpr uint32_t PROCESSOR_INTEL_PENTIUM = 586;

// Language ids (LCID) the game knows, and the locale field it asks for.
constexpr uint32_t LANG_ID_ENGLISH_US = 1033;
constexpr uint32_t LANG_ID_GERMAN = 1031;
constexpr uint32_t LANG_ID_FRENCH = 1036;
constexpr uint32_t LANG_ID_SPANISH = 1034;
constexpr uint32_t LOCALE_SABBREVLANGNAME = 0x0003;
constexpr uint32_t LOCALE_SNATIVELANGNAME = 0x0004;

struct OSVERSIONINFO {
    uint32_t dwMajorVersion = 0;
    uint32_t dwMinorVersion = 0;
    uint32_t dwBuildNumber = 0;
    uint32_t dwPlatformId = 0;
    std::string szCSDVersion;  // service-pack text: always empty here
    std::string szSystemName;  // the system's own name ("Linux")
};

struct SYSTEM_INFO {
    uint32_t dwNumberOfProcessors = 0;
    uint32_t dwProcessorType = 0;  // PROCESSOR_INTEL_*, 0 when not an x86 processor
};

namespace platform {

// The raw facts the queries are answered from.
struct SystemFacts {
    std::string osRelease;  // uname release, e.g. "6.1.0-13-amd64"
    std::string machine;    // uname machine, e.g. "x86_64"
    std::string cpuinfo;    // text of /proc/cpuinfo
    std::string locale;     // e.g. "de_DE.UTF-8"; empty for the C locale
    // The device lists (initialised so that facts given as {release, machine, cpuinfo,
    // locale} leave them empty without a warning).
    std::string soundCards{};    // text of /proc/asound/cards
    std::string midiClients{};   // text of /proc/asound/seq/clients
    std::string displayCards{};  // the "uevent" text of each display card's device
                                 // (/sys/class/drm/cardN/device), each ended by a blank line
    std::string sysname = "Linux";  // uname system name
};

// Replaces the facts; nullopt returns to the real machine.
void SetSystemFacts(std::optional<SystemFacts> facts);
SystemFacts GetSystemFacts();

// Names of the machine's devices for the error log's header, empty when the system lists
// none:
// - the first sound card, "ALSA: <card name>";
// - the first MIDI client of the ALSA sequencer that is not the kernel's own ("System",
//   "Midi Through") and takes input, "ALSA: <client name>" (a software synthesizer while
//   one runs);
// - the kernel driver of the first display card, with its PCI id when it has one:
//   "i915 (8086:9A49)".
std::string SoundDeviceName();
std::string MidiDeviceName();
std::string DisplayCardName();

}  // namespace platform

// Platform id NT; major.minor.build from the kernel release ("6.1.0" -> 6, 1, 0).
bool GetVersionEx(OSVERSIONINFO* info);
// Processor count and type: on x86 "cpu family" 3, 4, 5 and above give 386, 486, 586.
void GetSystemInfo(SYSTEM_INFO* info);
// The user's language id from the locale: en 1033, de 1031, fr 1036, es 1034; any other
// (or no) locale gives 1033.
uint32_t GetUserDefaultLCID();
// LOCALE_SABBREVLANGNAME of a language id: "ENU", "DEU", "FRA", "ESP"; LOCALE_SNATIVELANGNAME:
// the language's own name in UTF-8 ("English", "Deutsch", "Fran\u00e7ais", "Espa\u00f1ol"). The
// primary language decides (the low ten bits). Empty for another id or field.
std::string GetLocaleInfo(uint32_t lcid, uint32_t type);
