// String resources: a compiled-in default table and language catalogues that override it.
//
// Each subsystem registers its own default (English) strings at start-up with
// RegisterDefaultStrings. A language catalogue is a text file loaded by name from one
// given folder (never searched for elsewhere); once loaded it stays loaded, like the
// language libraries it replaces, and becomes a resource module that LoadString reads
// from when it is the current module. A string the catalogue does not hold comes from
// the default table.
//
// Catalogue format (Windows-1252 bytes, lines end in LF or CR LF):
//   # a comment line           (also blank lines are skipped)
//   6041<TAB>Directory Initialization Failed!\nExiting Skyrend.
// Each line is a decimal string id (0..65535), one TAB, and the text up to the line end.
// In the text, \n is a line feed, \r a carriage return, \t a TAB and \\ a backslash; any
// other backslash sequence, a bad id, a missing TAB or an id given twice makes the whole
// catalogue invalid, so a broken translation is noticed instead of half used.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>

namespace platform {

struct StringResource {
    uint32_t id;
    const char* text;
};

// Adds strings to the default table (a later registration of an id replaces the text).
void RegisterDefaultStrings(std::span<const StringResource> strings);

// Resource modules: 0 is the program's own (the default table); catalogues get 1, 2, ...
using ResourceModule = int;
constexpr ResourceModule kOwnResources = 0;

// Parses catalogue text into id -> text; false when the text is invalid (see above).
bool ParseStringCatalogue(const std::string& text, std::map<uint32_t, std::string>* strings);

// Loads the catalogue "fileName" (a bare file name, any case) from the folder. Returns its
// module (> 0), or kOwnResources (0) when the file is missing, unreadable or invalid.
ResourceModule LoadLanguageCatalogue(const std::string& directory, const std::string& fileName);

// The module LoadString reads from (starts as kOwnResources). Setting an unknown module
// is refused.
ResourceModule GetResourceModule();
bool SetResourceModule(ResourceModule module);

// A string of a given module (catalogue first, then the defaults); false when neither has it.
bool LoadString(ResourceModule module, uint32_t id, std::string* text);

}  // namespace platform

// A string of the current resource module; false when there is none with that id.
bool LoadString(uint32_t id, std::string* text);
// The same, empty when there is none.
std::string LoadString(uint32_t id);
