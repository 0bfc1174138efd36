// The name table, the list of loaded files and the sample cache.
#include <cstdlib>
#include <cstring>

#include "sound/library.h"

namespace quelto {

// Keeps the table of sound names, the list of loaded files and the sample data held in memory. A
// name hashes to one of 16 chains whose entries carry an index into g_lib.sounds, so a lookup goes
// from name to index to record, and from there to loadIntoCache when the data is absent. The file
// list stays in ascending firstIndex order, which is how an index is traced back to its file. A
// file therefore has to be registered with initQTB before its sounds are added with addName, since
// both take their index from g_lib.soundCount.
struct NameEntry {
    int index = 0;
    NameEntry* next = nullptr;
};

namespace {

constexpr int kNameBuckets = 16;
NameEntry* g_names[kNameBuckets] = {};

// The block comes from the library's own alloc, so the entry is built in it by placement new and
// goes back through dealloc, not delete.
NameEntry* nmtInit() {
    void* block = alloc(sizeof(NameEntry), kMemHeap, 1);
    return block != nullptr ? new (block) NameEntry() : nullptr;
}

}  // namespace

// Mixes the first four bytes and keeps the low four bits. "ABCD" gives 0x42 ^ 0x44 ^ 0x82 ^ 0x86 =
// 0x02, so bucket 2. All four bytes are read whatever the name's length, so the caller must pass
// at least four readable ones.
int nameHash(const char* name) {
    const auto b = [name](int i) { return static_cast<int>(static_cast<uint8_t>(name[i])); };
    return (b(1) ^ b(3) ^ (2 * b(0)) ^ (2 * b(2))) & 15;
}

// The entry takes the current soundCount as its index and the count rises only on success, so a
// failed allocation leaves the numbering untouched. Entries go in at the head, so the newest of
// two equal names is found first.
NameEntry* addName(const char* name) {
    NameEntry* entry = nmtInit();
    if (entry == nullptr) {
        errorf("addName: NULL nmtInit");
        return nullptr;
    }
    entry->index = g_lib.soundCount;
    NameEntry*& head = g_names[nameHash(name)];
    entry->next = head;
    head = entry;
    ++g_lib.soundCount;
    return entry;
}

// The name only picks the chain; the index decides which entry goes. soundCount is left as it is.
void removeName(int index, const char* name) {
    for (NameEntry** link = &g_names[nameHash(name)]; *link != nullptr; link = &(*link)->next) {
        if ((*link)->index == index) {
            NameEntry* entry = *link;
            *link = entry->next;
            dealloc(entry);
            return;
        }
    }
    errorf("removeName: name not in table.");
}

// The entry stays in its chain because the hash depends on the name alone. An index that is not
// found is passed over without a log line.
void renumberName(int oldIndex, int newIndex, const char* name) {
    for (NameEntry* e = g_names[nameHash(name)]; e != nullptr; e = e->next) {
        if (e->index == oldIndex) {
            e->index = newIndex;
            return;
        }
    }
}

// Resets the chain heads only; the entries themselves are not passed to dealloc here.
void clearNames() {
    for (auto& head : g_names) {
        head = nullptr;
    }
}

// On failure null is returned and the open file is not closed, so it still belongs to the caller.
// On success freeQTBinfo closes it.
QTBinfo* initQTB(std::FILE* file, const char* path) {
    void* block = alloc(sizeof(QTBinfo), kMemHeap, 1);
    auto* pathCopy = static_cast<char*>(alloc(std::strlen(path) + 1, kMemHeap, 0));
    if (block == nullptr || pathCopy == nullptr) {
        dealloc(block);
        dealloc(pathCopy);
        errorf("initQTB: allocation error.");
        return nullptr;
    }
    std::strcpy(pathCopy, path);
    auto* info = new (block) QTBinfo();
    info->file = file;
    info->path = pathCopy;
    info->firstIndex = g_lib.soundCount;
    // Appending at the tail keeps firstIndex ascending; getQTBnum and fileEnd depend on that
    // order.
    QTBinfo** link = &g_lib.files;
    while (*link != nullptr) {
        link = &(*link)->next;
    }
    *link = info;
    return info;
}

void freeQTBinfo(QTBinfo* info) {
    if (info == nullptr) {
        return;
    }
    for (QTBinfo** link = &g_lib.files; *link != nullptr; link = &(*link)->next) {
        if (*link == info) {
            *link = info->next;
            break;
        }
    }
    // The handle may be null here, since loadIntoCache closes it after a read when keepFilesOpen
    // is off.
    if (info->file != nullptr) {
        std::fclose(info->file);
    }
    dealloc(info->path);
    dealloc(info);
}

// Walks on while the next file starts at or before the index. With files starting at 0, 40 and 90,
// index 57 gives the second and 90 the third; an index beyond the last sound also gives the last
// file.
QTBinfo* getQTBnum(int index) {
    QTBinfo* file = g_lib.files;
    if (file == nullptr) {
        errorf("getQTBnum: no QTBs loaded.");
        return nullptr;
    }
    while (file->next != nullptr && file->next->firstIndex <= index) {
        file = file->next;
    }
    return file;
}

int fileEnd(const QTBinfo* file) { return file->next != nullptr ? file->next->firstIndex : g_lib.soundCount; }

// Counts the octal digits of the size: 0 gives 0, 7 gives 1, 8 gives 2 and 32768 gives 6.
uint16_t sizeClass(uint32_t size) {
    uint16_t digits = 0;
    while (size != 0) {
        size >>= 3;
        ++digits;
    }
    return digits;
}

// A null file searches all loaded sounds. A record with storedSize 0 counts as missing, and sample
// data is read in only when load is 1 and a cache budget is set.
Snd* getNameSnd(const char* name, QTBinfo* file, int load) {
    if (!g_lib.initialised) {
        errorf("getNameSnd: Call QELT_init first!");
        return nullptr;
    }
    if (name == nullptr) {
        errorf("getNameSnd: NULL sound name");
        return nullptr;
    }
    int first = 0;
    int end = kMaxSounds;
    if (file != nullptr) {
        first = file->firstIndex;
        end = file->next != nullptr ? file->next->firstIndex : kMaxSounds;
    }
    const uint32_t value = NameValue(name);
    Snd* found = nullptr;
    for (NameEntry* e = g_names[nameHash(name)]; e != nullptr; e = e->next) {
        // addName does not cap the index, so it is checked against kMaxSounds before it is used on
        // the array.
        if (e->index >= first && e->index < end && e->index < kMaxSounds) {
            Snd* record = g_lib.sounds[e->index];
            if (record != nullptr && NameValue(record->name) == value) {
                found = record;
                break;
            }
        }
    }
    if (found == nullptr || found->storedSize == 0) {
        return nullptr;
    }
    if (g_lib.cacheBudget != 0 && load == 1 && found->kind == kKindSample && found->data == nullptr) {
        return loadIntoCache(found, found->soundIndex, file);
    }
    return found;
}

// Picks the loaded sample with the lowest age that has a playCount of 0; on a tie the lower index
// wins. The spare record is the one being loaded.
Snd* cacheVictim(const Snd* spare) {
    Snd* victim = nullptr;
    for (int i = 0; i < g_lib.soundCount && i < kMaxSounds; ++i) {
        Snd* r = g_lib.sounds[i];
        if (r == nullptr || r == spare || r->kind != kKindSample || r->data == nullptr || r->playCount != 0) {
            continue;
        }
        if (victim == nullptr || r->age < victim->age) {
            victim = r;
        }
    }
    return victim;
}

Snd* loadIntoCache(Snd* r, int index, QTBinfo* file) {
    // A compressed record has a decodedSize and is charged at that size, since the decoded form is
    // what stays in memory.
    const uint32_t need = r->decodedSize != 0 ? r->decodedSize : r->storedSize;
    // Without a budget nothing is counted against one: a sample that was not read with its
    // file (a compressed one) is simply read now.
    const bool budget = g_lib.cacheBudget != 0;
    if (budget && need > g_lib.cacheBudget) {
        errorf("loadIntoCache: sound too big, increase cacheSize!");
        return nullptr;
    }
    // The sum is taken in 64 bits so that two large 32-bit sizes cannot wrap round and seem to
    // fit.
    if (budget && static_cast<uint64_t>(need) + g_lib.cacheUsed > g_lib.cacheBudget) {
        // Smaller sounds gain more age and so are evicted later. With a largest class of 6, a
        // class 4 record of age 10 goes to 6 - 4 + 10 + 1 = 13.
        r->age = static_cast<uint8_t>((g_lib.largestSizeClass - r->sizeClass + r->age + 1) % 256);
        if (r->age > 127) {
            // Halving the ages of all samples together keeps them within a byte and roughly
            // preserves their order.
            for (int i = 0; i < g_lib.soundCount && i < kMaxSounds; ++i) {
                Snd* s = g_lib.sounds[i];
                if (s != nullptr && s->kind == kKindSample) {
                    s->age = static_cast<uint8_t>(s->age / 2);
                }
            }
        }
        // Ends when the sample fits or no victim is left. Progress depends on dataFree clearing
        // the victim's data, or the same record would be picked again.
        while (static_cast<uint64_t>(need) + g_lib.cacheUsed > g_lib.cacheBudget) {
            Snd* victim = cacheVictim(r);
            if (victim == nullptr) {
                break;
            }
            dataFree(victim);
        }
    }
    if (budget && static_cast<uint64_t>(need) + g_lib.cacheUsed > g_lib.cacheBudget) {
        errorf("loadIntoCache: Could not reduce cache.");
        return nullptr;
    }
    if (file == nullptr) {
        file = getQTBnum(index);
        if (file == nullptr) {
            errorf("loadIntoCache: Could not find QTB info.");
            return nullptr;
        }
    }
    if (file->file == nullptr) {
        file->file = std::fopen(file->path, "rb");
        if (file->file == nullptr) {
            errorf("loadIntoCache: Could not open the QTB.");
            return nullptr;
        }
    }
    Snd* result = nullptr;
    if (QELT_dataAlloc(r, need)) {
        result = r;
        const bool compressed = r->decodedSize != 0;
        uint8_t* target = r->data;
        if (compressed) {
            // Compressed bytes are read into a temporary block of storedSize, because r->data is
            // sized for the decoded sound that ACM_convert produces.
            target = static_cast<uint8_t*>(alloc(r->storedSize, kMemHeap, 0));
        }
        const bool read = target != nullptr && std::fseek(file->file, static_cast<long>(r->dataOffset), SEEK_SET) == 0 &&
                          std::fread(target, 1, r->storedSize, file->file) == r->storedSize;
        if (!read) {
            errorf("loadIntoCache: short read.");
            result = nullptr;
        } else if (compressed && ACM_convert(r, target) != 0) {
            result = nullptr;
        }
        if (compressed) {
            dealloc(target);
        }
        if (result == nullptr) {
            // Nothing half-read or half-decoded is ever played.
            dataFree(r);
        }
    }
    // Reached after a failed read too, so the handle is closed on both outcomes and the next load
    // reopens it from the path.
    if (!g_lib.keepFilesOpen) {
        std::fclose(file->file);
        file->file = nullptr;
    }
    return result;
}

}  // namespace quelto
