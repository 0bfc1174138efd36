// The readable form of the key bindings (data/controls): a key-name table ("code name" a
// line) and a binding source, compiled into the entries of the six binding files, and the
// binding file those entries are written to.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "controls/key_bindings.h"

struct BindingSourceResult {
    std::array<std::vector<KeyBindingEntry>, kBindingSets> sets;
    std::string error;  // "" when compiled; else "line N: what is wrong"
};

// name -> key code; error names the bad line.
std::map<std::string, int> ParseKeyNames(const std::string& text, std::string* error);
BindingSourceResult CompileBindingSource(const std::string& keyNames, const std::string& source);

// The binding file of the entries: the entries plus the terminating entry.
std::vector<uint8_t> WriteKeyBindingFile(const std::vector<KeyBindingEntry>& entries);

// A support folder in memory for LoadKeyBindings: file name -> bytes, each opened as a
// temporary stream (null for a name it does not hold). The map outlives the opener.
BindingFileOpener MemoryBindingFiles(const std::map<std::string, std::vector<uint8_t>>* files);
