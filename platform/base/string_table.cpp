/*
 * Looks strings up by id in a loaded catalogue first and in the shared default table second. A
 * catalogue file is read and parsed completely before it is appended to the list, and its position
 * there is its module number. The current module is just such a number, which the global
 * LoadString functions fetch before each lookup. One mutex guards the defaults, the list and the
 * current number.
 */
#include "platform/base/string_table.h"

#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/base/files.h"

namespace platform {
namespace {

std::mutex g_stringMutex;
std::map<uint32_t, std::string> g_defaults;
// Entries are appended and not removed, so a module number stays valid once given out.
std::vector<std::map<uint32_t, std::string>> g_catalogues;  // module n is entry n - 1
ResourceModule g_current = kOwnResources;

bool Unescape(const std::string& in, std::string* out) {
    out->clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out->push_back(in[i]);
            continue;
        }
        // A backslash at the very end has nothing to escape and makes the text invalid.
        if (++i == in.size()) return false;
        switch (in[i]) {
            case 'n': out->push_back('\n'); break;
            case 'r': out->push_back('\r'); break;
            case 't': out->push_back('\t'); break;
            case '\\': out->push_back('\\'); break;
            default: return false;
        }
    }
    return true;
}

// The caller must hold g_stringMutex. An unknown module number goes straight to the defaults, and
// a null text pointer turns the call into a test for existence.
bool LoadStringLocked(ResourceModule module, uint32_t id, std::string* text) {
    if (module > 0 && static_cast<size_t>(module) <= g_catalogues.size()) {
        const auto& catalogue = g_catalogues[static_cast<size_t>(module) - 1];
        if (auto it = catalogue.find(id); it != catalogue.end()) {
            if (text != nullptr) *text = it->second;
            return true;
        }
    }
    if (auto it = g_defaults.find(id); it != g_defaults.end()) {
        if (text != nullptr) *text = it->second;
        return true;
    }
    return false;
}

}  // namespace

void RegisterDefaultStrings(std::span<const StringResource> strings) {
    std::lock_guard<std::mutex> lock(g_stringMutex);
    // A null text is stored as an empty string, since building a std::string from a null pointer
    // is undefined.
    for (const StringResource& s : strings) g_defaults[s.id] = s.text != nullptr ? s.text : "";
}

bool ParseStringCatalogue(const std::string& text, std::map<uint32_t, std::string>* strings) {
    // Filled locally and moved out at the end, so a rejected catalogue leaves the caller's map as
    // it was.
    std::map<uint32_t, std::string> parsed;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        // At most five digits keep the id from overflowing; 99999 still gets through here and is
        // refused by the range test below.
        if (tab == std::string::npos || tab == 0 || tab > 5) return false;
        uint32_t id = 0;
        for (size_t i = 0; i < tab; ++i) {
            if (line[i] < '0' || line[i] > '9') return false;
            id = id * 10 + static_cast<uint32_t>(line[i] - '0');
        }
        if (id > 0xFFFF) return false;
        std::string value;
        if (!Unescape(line.substr(tab + 1), &value)) return false;
        // emplace does not overwrite, so a repeated id shows up as a failed insertion. Ids compare
        // as numbers: "7" and "007" clash.
        if (!parsed.emplace(id, std::move(value)).second) return false;
    }
    if (strings != nullptr) *strings = std::move(parsed);
    return true;
}

ResourceModule LoadLanguageCatalogue(const std::string& directory, const std::string& fileName) {
    // Separators, a drive colon and the dot names are refused so that the name cannot lead out of
    // the given folder.
    if (fileName.empty() || fileName.find_first_of("\\/:") != std::string::npos || fileName == "." ||
        fileName == "..") {
        return kOwnResources;
    }
    std::string name = directory;
    if (!name.empty() && name.back() != '\\' && name.back() != '/') name += '\\';
    const std::string host = ToHostPath(name + fileName);
    uint64_t size = 0;
    if (host.empty() || !GetFileSize(host, &size)) return kOwnResources;
    std::ifstream in(host, std::ios::binary);
    if (!in) return kOwnResources;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return kOwnResources;
    std::map<uint32_t, std::string> strings;
    if (!ParseStringCatalogue(text.str(), &strings)) return kOwnResources;
    // Taken only for the append, so lookups in other threads do not wait for the file. Loading the
    // same file twice gives two modules.
    std::lock_guard<std::mutex> lock(g_stringMutex);
    g_catalogues.push_back(std::move(strings));
    return static_cast<ResourceModule>(g_catalogues.size());
}

ResourceModule GetResourceModule() {
    std::lock_guard<std::mutex> lock(g_stringMutex);
    return g_current;
}

bool SetResourceModule(ResourceModule module) {
    std::lock_guard<std::mutex> lock(g_stringMutex);
    // Module n is entry n - 1, so n may equal the size; 0 passes even with no catalogue loaded.
    if (module < 0 || static_cast<size_t>(module) > g_catalogues.size()) return false;
    g_current = module;
    return true;
}

bool LoadString(ResourceModule module, uint32_t id, std::string* text) {
    std::lock_guard<std::mutex> lock(g_stringMutex);
    return LoadStringLocked(module, id, text);
}

}  // namespace platform

bool LoadString(uint32_t id, std::string* text) {
    // GetResourceModule releases the mutex before LoadString takes it again; holding it across
    // both would deadlock.
    return platform::LoadString(platform::GetResourceModule(), id, text);
}

std::string LoadString(uint32_t id) {
    std::string text;
    platform::LoadString(platform::GetResourceModule(), id, &text);
    return text;
}
