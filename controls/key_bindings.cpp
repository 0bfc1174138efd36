/*
 * Loads the binding files into sorted tables and turns key codes into command bytes by binary
 * search. LoadKeyBindings drops the old tables, then reads and parses one set after another and
 * stops at the first failure, so the sets from there on have no table and look up as no command.
 * SetKeyBindingControllers stores the two choices from which KeyBindingSetInForce picks the set
 * that LookupKeyBinding searches.
 */
#include "controls/key_bindings.h"

#include <algorithm>
#include <memory>

#include "core/error_state.h"

namespace {

std::array<std::unique_ptr<std::vector<KeyBindingEntry>>, kBindingSets> g_KeyBindings;
// Index of each table's last entry, not a count: 3 entries give 2, and an empty table gives -1, so
// the search loop never starts.
std::array<int, kBindingSets> g_KeyBindingLast{};
int g_BindingStickType = 0;
int g_BindingThrottleSet = 0;

std::string BindingLanguagePrefix(int languageId) {
    switch (languageId) {
    case 1031: return "deu\\";
    case 1034: return "esp\\";
    case 1036: return "fra\\";
    default: return {};
    }
}

bool ReadBindingStream(std::FILE* f, std::vector<uint8_t>* bytes) {
    uint8_t buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes->insert(bytes->end(), buf, buf + n);
    return std::ferror(f) == 0;
}

}  // namespace

bool ParseKeyBindingFile(const std::vector<uint8_t>& bytes, std::vector<KeyBindingEntry>* out, int* messageId) {
    out->clear();
    if (bytes.empty() || bytes[0] != 'g') {
        *messageId = kMsgBindingVersion;
        return false;
    }
    if (bytes.size() < 5) {
        *messageId = kMsgBindingLoad;
        return false;
    }
    // Each byte is widened before shifting, so the top byte cannot run into the sign bit of an
    // int.
    const uint32_t n = uint32_t(bytes[1]) | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]) << 16 | uint32_t(bytes[4]) << 24;
    if (n == 0) {
        *messageId = kMsgBindingAlloc;
        return false;
    }
    // The count is bounded by the file: a count the file cannot hold is a short file, and
    // no table is sized from it.
    const uint64_t held = (bytes.size() - 5) / 4;
    if (uint64_t(n) > held) {
        *messageId = kMsgBindingLoad;
        return false;
    }
    out->reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        const size_t o = 5 + size_t(i) * 4;
        KeyBindingEntry e;
        e.key = static_cast<uint16_t>(bytes[o] | bytes[o + 1] << 8);
        e.command = static_cast<uint16_t>(bytes[o + 2] | bytes[o + 3] << 8);
        if (e.key == 0) break;  // entries after the terminating entry are never used
        out->push_back(e);
    }
    // The look-up's binary search depends on this order. Entries with equal keys keep their file
    // order, but the search takes whichever of them it lands on first.
    std::stable_sort(out->begin(), out->end(),
                     [](const KeyBindingEntry& a, const KeyBindingEntry& b) { return a.key < b.key; });
    return true;
}

void InitKeyBindings() {
    for (auto& t : g_KeyBindings) t.reset();
    g_KeyBindingLast.fill(0);
}

void FreeKeyBindings() { InitKeyBindings(); }

void LoadKeyBindings(int languageId, const BindingFileOpener& open) {
    const std::string prefix = BindingLanguagePrefix(languageId);
    FreeKeyBindings();
    for (int set = 0; set < kBindingSets; ++set) {
        const std::string plain = kBindingFiles[static_cast<size_t>(set)];
        std::FILE* f = nullptr;
        if (open) {
            // The translated file is tried first; the plain one serves when there is no prefix or
            // that file does not open.
            if (!prefix.empty()) f = open(prefix + plain);
            if (!f) f = open(plain);
        }
        if (!f) {
            SetErrorState(kStatusFatal, kMsgBindingOpen);
            return;
        }
        std::vector<uint8_t> bytes;
        const bool read = ReadBindingStream(f, &bytes);
        std::fclose(f);
        auto table = std::make_unique<std::vector<KeyBindingEntry>>();
        // Preset for a failed read, where the parser is not called and sets no message.
        int message = kMsgBindingLoad;
        if (!read || !ParseKeyBindingFile(bytes, table.get(), &message)) {
            SetErrorState(kStatusFatal, message);
            return;
        }
        g_KeyBindingLast[static_cast<size_t>(set)] = static_cast<int>(table->size()) - 1;
        g_KeyBindings[static_cast<size_t>(set)] = std::move(table);
    }
}

void SetKeyBindingControllers(int stickType, int throttleBindingSet) {
    g_BindingStickType = stickType;
    g_BindingThrottleSet = throttleBindingSet;
}

int KeyBindingSetInForce() {
    // A nonzero throttle set wins over the stick type; a result outside 0 to 5 falls back to set
    // 0.
    const int set = g_BindingThrottleSet != 0 ? g_BindingThrottleSet : g_BindingStickType;
    return set >= 0 && set < kBindingSets ? set : 0;
}

const std::vector<KeyBindingEntry>* KeyBindingTable(int set) {
    if (set < 0 || set >= kBindingSets) return nullptr;
    return g_KeyBindings[static_cast<size_t>(set)].get();
}

uint16_t LookupKeyBinding(uint16_t key, uint16_t modifiers, bool pilot, bool textLineOpen) {
    if (key == 0) return 0;
    const int set = KeyBindingSetInForce();
    const std::vector<KeyBindingEntry>* t = g_KeyBindings[static_cast<size_t>(set)].get();
    if (!t) return 0;
    // The match is exact, modifiers included: key 30 with Ctrl searches for 0x21E and does not
    // find a plain 30.
    const uint16_t code = static_cast<uint16_t>(key | modifiers);
    int low = 0, high = g_KeyBindingLast[static_cast<size_t>(set)];
    const KeyBindingEntry* found = nullptr;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const KeyBindingEntry& e = (*t)[static_cast<size_t>(middle)];
        if (e.key == code) {
            found = &e;
            break;
        }
        if (e.key < code) low = middle + 1;
        else high = middle - 1;
    }
    if (!found || found->command == 0) return 0;
    const uint16_t lowByte = found->command & 0xFF, highByte = found->command >> 8;
    // Command word 0x1205 gives the pilot 0x05 and the gunner 0x12; 0x0005 gives both 0x05.
    const uint16_t command = pilot || highByte == 0 ? lowByte : highByte;
    // The held bit is masked off before the comparison: 0xE3 counts as 99 and needs the open text
    // line.
    if ((command & 0x7F) >= 99 && !textLineOpen) return 0;
    return command;
}
