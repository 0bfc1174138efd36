// The world object database: reading ".odt" files and answering the ODT_ queries.
#include "world/world_objects.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <unordered_map>

#include "world/world_files.h"

using world_io::I32;
using world_io::U16;
using world_io::U32;

namespace {

// Smallest header and body the reader accepts. A file may state larger sizes, and the surplus
// bytes are skipped.
constexpr int kHeaderSize = 40;
constexpr int kBodySize = 168;
// Sections are numbered by object type, so entry 6 describes the type 6 bodies. Entries past this
// count are read and dropped.
constexpr int kKeptSections = 33;
constexpr int32_t kCellSize = 0x80000;  // site grid cell side, fine units
constexpr int kSiteTypes[] = {1, 2, 3, 5, 9};

// Has to accept the same types as kSiteTypes: that list decides which bodies modes 1 and 2 load up
// front, and this test decides which loaded bodies enter the site table and grid.
bool IsSite(int32_t type) { return type == 1 || type == 2 || type == 3 || type == 5 || type == 9; }

// Size of the type record that follows a body in the file (0 for plain structures).
int TypeRecordSize(int32_t type) {
    // Each size is the sum of the fields ReadBody takes: type 5 has a 2-byte number, a 17-byte
    // name and 1 byte, 20 in all; type 1 has 2 + 14 + 3 x 4 + 4 = 32. A wrong size would shift
    // every body read after it in the same run.
    switch (type) {
        case 1: return 32;
        case 2: case 3: return 20;
        case 4: return 4;
        case 5: return 20;
        case 6: return 12;
        case 7: return 8;
        case 9: return 16;
        default: return 0;
    }
}

// One entry per object in the file, kept whether or not its body is in memory. A null body means
// not loaded or freed; offset tells ReadOnDemand where to find it. The entry owns the body.
struct ObjectIndexEntry {
    int32_t id = 0;
    int32_t type = 0;
    uint32_t offset = 0;
    std::unique_ptr<WorldObject> body;
};

// Start offset and number of the consecutive bodies of one object type.
struct OdtSection {
    uint32_t offset = 0, count = 0;
};

// Bit n of the mask is set when a site of interface country n stands in the cell.
struct SiteCell {
    int32_t mask = 0;
    std::vector<uint32_t> sites;  // index positions
};

// Family tables hold index positions, so a body replaced or freed never leaves a stale
// pointer behind; a position whose body is gone is skipped.
enum Family { F_AIRFIELD, F_FACTORY, F_DEPOT, F_CITY, F_GUN, F_PARKED, F_PLANE_FACTORY, F_TYPE4, F_COUNT };

// A type outside the families yields -1 and gets no table; RebuildTables tests for that before it
// indexes families.
int FamilyOfType(int32_t type) {
    switch (type) {
        case 1: return F_AIRFIELD;
        case 2: return F_FACTORY;
        case 3: return F_DEPOT;
        case 9: return F_CITY;
        case 6: return F_GUN;
        case 7: return F_PARKED;
        case 5: return F_PLANE_FACTORY;
        case 4: return F_TYPE4;
        default: return -1;
    }
}

// The one database held at a time. Bodies keep raw pointers into paths and lists, so those two
// vectors must not grow or be reassigned once ODT_ReadFile has attached them; ODT_Free drops the
// bodies together with them.
struct State {
    int32_t identityA = 0, identityB = 0;
    int32_t worldType = 0;
    uint32_t keptWord = 0;
    std::vector<ObjectIndexEntry> index;
    std::vector<ObjectPath> paths;
    std::vector<ObjectList> lists;  // 2 x the file's count: list, mirror, list, mirror...
    // Each table is sorted by record number, which the binary search in FamilyBody needs.
    std::vector<uint32_t> families[F_COUNT];
    // Sorted by object id, so the lower id wins when two sites are equally near.
    std::vector<uint32_t> sites;
    // Site grid: bounds and the cells that hold sites (others have mask 0).
    bool gridValid = false;
    // Bounds are counted in cells, not fine units; rows run along x and columns along y.
    int32_t minCellX = 0, minCellY = 0, rows = 0, cols = 0;
    std::unordered_map<int64_t, SiteCell> cells;
    // Mode 0 holds every body in memory. Modes 1 and 2 load the sites and read other bodies when
    // asked for; mode 2 also brings in the fellow members of a site.
    int32_t mode = 0;
    std::string fileName;
    // True when the file's fields are big-endian. It is set from the header and must outlive the
    // load, since later body reads depend on it.
    bool swap = false;
    OdtSection sections[kKeptSections];
    // Bytes by which the file's body record exceeds kBodySize; ReadBody skips them to reach the
    // type record.
    int32_t bodyExtra = 0;
    int32_t fileOpens = 0;
    // Cursors.
    int32_t listObject = 0, listCursor = 0;
    // One position per family, so walks over different families can be nested, while two walks
    // over the same family disturb each other.
    int32_t familyCursor[F_COUNT] = {};
};

// Built on first use, so no call depends on the order in which static objects are initialized.
State& S() {
    static State s;
    return s;
}

// Static result buffers.
int32_t g_stamp[2];
FineUnits g_position[3];
int32_t g_strength[3];
FineUnits g_airfieldPosition[3];
// One buffer per family, sized for the longest name field. A returned name holds until the next
// name query of the same family.
char g_nameBuffers[F_COUNT][17];

// Counts the attempt before opening, so failed opens are included in FileOpenCount.
std::FILE* OpenOdt() {
    ++S().fileOpens;
    return OpenWorldDataFile(S().fileName, "rb");
}

// Closes the stream on every early return of the function that owns it.
struct FileCloser {
    std::FILE* f;
    ~FileCloser() { if (f) std::fclose(f); }
};

// Binary search of the index by id; -1 when absent.
int32_t FindIndex(int32_t id) {
    // Relies on the file listing its index in ascending id order; nothing here sorts it, and
    // entries out of order could be missed.
    const auto& idx = S().index;
    int32_t low = 0, high = static_cast<int32_t>(idx.size()) - 1;
    while (low <= high) {
        int32_t mid = (low + high) / 2;
        if (idx[mid].id == id) return mid;
        if (id < idx[mid].id) high = mid - 1; else low = mid + 1;
    }
    return -1;
}

// The last byte is overwritten with the terminator, so a 14-byte field yields at most 13
// characters even when the file fills it completely.
void FillName(char* dst, size_t size, const uint8_t* src) {
    std::memcpy(dst, src, size);
    dst[size - 1] = 0;
}

// Reads one ObjectBodyRecord with its type record at the current position; null on a short
// read.
std::unique_ptr<WorldObject> ReadBody(std::FILE* f) {
    const bool sw = S().swap;
    uint8_t b[kBodySize];
    // All the fields below come from the first 40 bytes; the other 128 are read only to advance
    // the stream to what follows.
    if (!world_io::ReadExact(f, b, kBodySize)) return nullptr;
    if (!world_io::Skip(f, S().bodyExtra)) return nullptr;
    auto o = std::make_unique<WorldObject>();
    o->id = I32(b + 0, sw);
    o->type = U16(b + 4, sw);
    o->x = I32(b + 8, sw);
    o->y = I32(b + 12, sw);
    o->z = I32(b + 16, sw);
    o->spareWord = U32(b + 20, sw);
    o->country = b[24];
    o->spareByte = b[25];
    o->strength1 = U16(b + 28, sw);
    o->strength2 = U16(b + 30, sw);
    o->strength3 = U16(b + 32, sw);
    o->heading = U16(b + 34, sw);
    o->spare1 = U16(b + 36, sw);
    o->spare2 = U16(b + 38, sw);
    // Bit value 2 is what NearestSite and RecomputeCellMask look for; a body without it is passed
    // over by both.
    o->flags = 2;
    uint8_t t[32];
    // A type without a type record reads nothing more and keeps a null record, so code that uses
    // the record has to test it first.
    int size = TypeRecordSize(o->type);
    if (size > 0 && !world_io::ReadExact(f, t, static_cast<size_t>(size))) return nullptr;
    switch (o->type) {
        case 1: {
            auto r = std::make_unique<AirfieldRecord>();
            r->number = U16(t, sw);
            FillName(r->name, 14, t + 2);
            r->x = I32(t + 16, sw);
            r->y = I32(t + 20, sw);
            r->z = I32(t + 24, sw);
            r->flags = U32(t + 28, sw);
            o->record = std::move(r);
            break;
        }
        case 2: case 3: {
            auto r = std::make_unique<FactoryRecord>();
            r->number = U16(t, sw);
            FillName(r->name, 14, t + 2);
            r->value = U32(t + 16, sw);
            o->record = std::move(r);
            break;
        }
        case 4: {
            auto r = std::make_unique<Type4Record>();
            r->number = U16(t, sw);
            r->value = U16(t + 2, sw);
            o->record = std::move(r);
            break;
        }
        case 5: {
            auto r = std::make_unique<PlaneFactoryRecord>();
            r->number = U16(t, sw);
            FillName(r->name, 17, t + 2);
            // The 17-byte name starts at byte 2 and ends at byte 18, which puts this value at byte
            // 19, the last of the 20.
            r->value = t[19];
            o->record = std::move(r);
            break;
        }
        case 6: {
            auto r = std::make_unique<GunRecord>();
            r->number = U16(t, sw);
            r->data = U32(t + 4, sw);
            r->reloadSeconds = t[8];
            // Stored in tenths: a byte of 25 becomes 2.5, and the largest possible value is 25.5.
            r->power = static_cast<float>(t[9] * 0.1);
            r->range = static_cast<float>(t[10] * 0.1);
            r->value = t[11];
            o->record = std::move(r);
            break;
        }
        case 7: {
            auto r = std::make_unique<ParkedPlaneRecord>();
            r->number = U16(t, sw);
            r->value16 = U16(t + 2, sw);
            r->value32 = U32(t + 4, sw);
            o->record = std::move(r);
            break;
        }
        case 9: {
            auto r = std::make_unique<CityRecord>();
            r->number = U16(t, sw);
            FillName(r->name, 14, t + 2);
            o->record = std::move(r);
            break;
        }
        default:
            break;
    }
    return o;
}

// Reads a body and attaches it to its index entry; the entry's position, or -1.
int32_t ReadAndAttachBody(std::FILE* f) {
    auto body = ReadBody(f);
    if (!body) return -1;
    // The entry is found by the id inside the body, not by reading order, so bodies may come in a
    // different order from the index. An id the index lacks counts as a failure.
    int32_t pos = FindIndex(body->id);
    if (pos < 0) return -1;
    S().index[pos].body = std::move(body);  // a body already there is freed
    return pos;
}

// Attaches to one body every list that names it (first array, then second).
void AttachListsTo(WorldObject* o) {
    // Gives the same order as the attachment in ODT_ReadFile, so a list index means the same list
    // however the body was loaded. Clearing first lets a body be attached again without doubling
    // its lists.
    o->lists.clear();
    for (const ObjectList& l : S().lists) {
        for (int32_t id : *l.first)
            if (id == o->id) o->lists.push_back(&l);
        for (int32_t id : *l.second)
            if (id == o->id) o->lists.push_back(&l);
    }
    o->listCount = static_cast<int32_t>(o->lists.size());
}

WorldObject* ReadOnDemand(int32_t pos, bool followMembers);

// The body of an id, read from the file on first use in modes 1 and 2.
WorldObject* GetBody(int32_t id) {
    int32_t pos = FindIndex(id);
    if (pos < 0) return nullptr;
    if (S().index[pos].body) return S().index[pos].body.get();
    // In mode 0 everything was read at load time, so a missing body, such as a freed gun, is not
    // fetched again.
    if (S().mode == 0) return nullptr;
    return ReadOnDemand(pos, S().mode == 2);
}

WorldObject* ReadOnDemand(int32_t pos, bool followMembers) {
    // The new body enters the index but not the family tables, the site table or the grid; those
    // change only when RebuildTables and BuildSiteGrid run again.
    State& s = S();
    std::FILE* f = OpenOdt();
    if (!f) return nullptr;
    {
        // This scope closes the file before any fellow member is read, so the nested calls below,
        // which open it themselves, never stack up open handles.
        FileCloser closer{f};
        if (!world_io::SeekTo(f, s.index[pos].offset)) return nullptr;
        auto body = ReadBody(f);
        // The body must be the one its index entry names.
        if (!body || body->id != s.index[pos].id) return nullptr;
        s.index[pos].body = std::move(body);
    }
    // The pointer stays good during the nested reads: the index is not resized, and only entries
    // without a body are filled.
    WorldObject* o = s.index[pos].body.get();
    AttachListsTo(o);
    if (followMembers) {
        // A member of a site brings in its fellow members.
        std::vector<const ObjectList*> lists = o->lists;
        // In a list of this kind the first array holds the members, because a mirror has its two
        // arrays swapped.
        for (const ObjectList* l : lists) {
            if (l->kind != LIST_MEMBER_OF_SITE) continue;
            for (int32_t id : *l->first) {
                int32_t p = FindIndex(id);
                // Passing false stops the chain after one step; otherwise a member's own lists
                // could pull in further sites without limit.
                if (p >= 0 && !s.index[p].body) ReadOnDemand(p, false);
            }
        }
    }
    return o;
}

// Null covers both a position past the index and an entry whose body is gone, so callers need just
// one test.
WorldObject* BodyAtPosition(uint32_t pos) {
    auto& idx = S().index;
    return pos < idx.size() ? idx[pos].body.get() : nullptr;
}

// Turns the stored country into the interface one: 0, 1, 2, 3 become 1, 2, 3, 0.
// ODT_SetObjectCountry applies the inverse.
int32_t InterfaceCountry(int32_t stored) { return (stored + 1) & 3; }

// Subtracting as unsigned wraps instead of overflowing, which is undefined for signed integers: 5
// - 7 gives 0xFFFFFFFE, read back as -2. The squares are taken in float because they would not fit
// 32 bits.
float DistanceSquared(int32_t ax, int32_t ay, int32_t az, int32_t bx, int32_t by, int32_t bz) {
    float dx = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(ax) - static_cast<uint32_t>(bx)));
    float dy = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(ay) - static_cast<uint32_t>(by)));
    float dz = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(az) - static_cast<uint32_t>(bz)));
    return dx * dx + dy * dy + dz * dz;
}

// Row goes in the high half and column in the low half: row 1, column 2 gives 0x100000002. Casting
// the column to unsigned keeps its sign bits out of the row half.
int64_t CellKey(int32_t row, int32_t col) { return (static_cast<int64_t>(row) << 32) | static_cast<uint32_t>(col); }

// Derives the family and site tables afresh from the bodies now in memory. Run it after loading a
// batch of bodies and before BuildSiteGrid, which reads the site table.
void RebuildTables() {
    State& s = S();
    for (auto& f : s.families) f.clear();
    s.sites.clear();
    for (uint32_t i = 0; i < s.index.size(); ++i) {
        WorldObject* o = s.index[i].body.get();
        if (!o) continue;
        int fam = FamilyOfType(o->type);
        // Requiring a record here is what lets the sort below dereference it without a test.
        if (fam >= 0 && o->record) s.families[fam].push_back(i);
        if (IsSite(o->type)) s.sites.push_back(i);
    }
    for (auto& f : s.families) {
        // The stable sort keeps objects with the same number in index order.
        std::stable_sort(f.begin(), f.end(), [&](uint32_t a, uint32_t b) {
            return s.index[a].body->record->number < s.index[b].body->record->number;
        });
    }
    std::stable_sort(s.sites.begin(), s.sites.end(),
                     [&](uint32_t a, uint32_t b) { return s.index[a].body->id < s.index[b].body->id; });
}

// Needs a current site table with every listed body loaded. With no sites the grid is marked
// invalid, and CellOf then treats each point as outside.
void BuildSiteGrid() {
    State& s = S();
    s.cells.clear();
    s.gridValid = false;
    if (s.sites.empty()) return;
    int32_t minX = INT_MAX, minY = INT_MAX, maxX = 0, maxY = 0;
    for (uint32_t p : s.sites) {
        WorldObject* o = BodyAtPosition(p);
        // Division turns fine units into cells: x = 1600000 / 524288 gives cell 3.
        int32_t cx = o->x / kCellSize, cy = o->y / kCellSize;
        minX = std::min(minX, cx);
        minY = std::min(minY, cy);
        maxX = std::max(maxX, cx);
        maxY = std::max(maxY, cy);
    }
    s.minCellX = minX;
    s.minCellY = minY;
    s.rows = maxX - minX + 1;
    s.cols = maxY - minY + 1;
    s.gridValid = true;
    for (uint32_t p : s.sites) {
        WorldObject* o = BodyAtPosition(p);
        // Indexing the map creates the cell on first use, so only cells that hold a site take up
        // memory. The key is relative to the grid's lowest cell.
        SiteCell& c = s.cells[CellKey(o->x / kCellSize - minX, o->y / kCellSize - minY)];
        // A site stored with country 0 is interface country 1 and sets bit value 2.
        c.mask |= 1 << InterfaceCountry(o->country);
        c.sites.push_back(p);
    }
}

// The grid cell of a point, or null when the point is outside the grid; *inside tells
// whether the point lies within the grid bounds (a cell may have no sites).
SiteCell* CellOf(int32_t x, int32_t y, bool* inside) {
    State& s = S();
    *inside = false;
    if (!s.gridValid) return nullptr;
    // With minCellX 2, a point in cell 3 falls in row 1. The 64-bit subtraction cannot overflow
    // for far-off points.
    int64_t row = static_cast<int64_t>(x / kCellSize) - s.minCellX;
    int64_t col = static_cast<int64_t>(y / kCellSize) - s.minCellY;
    if (row < 0 || row >= s.rows || col < 0 || col >= s.cols) return nullptr;
    *inside = true;
    auto it = s.cells.find(CellKey(static_cast<int32_t>(row), static_cast<int32_t>(col)));
    return it == s.cells.end() ? nullptr : &it->second;
}

// Rebuilds the mask from all the cell's sites, since a bit may be cleared only when no other site
// there has that country.
void RecomputeCellMask(SiteCell* c) {
    c->mask = 0;
    for (uint32_t p : c->sites) {
        WorldObject* o = BodyAtPosition(p);
        if (o && (o->flags & 2)) c->mask |= 1 << InterfaceCountry(o->country);
    }
}

// The file: the OdtHeader at offset 0, the OdtSection table behind it, the ObjectIndexEntry
// records, then one ObjectBodyRecord per object (ReadBody).
bool ODT_ReadFile(std::FILE* f, int32_t mode) {
    // Stops with false at the first short read or impossible count, and what was stored up to then
    // remains. Counts are compared with the file size before they size a buffer or drive a loop,
    // so a damaged count cannot cause a huge allocation.
    State& s = S();
    const int64_t fileSize = world_io::FileSize(f);
    if (fileSize < 0) return false;
    uint8_t h[kHeaderSize];
    // The first four bytes are read on their own because the last of them decides the byte order
    // of every later field.
    if (!world_io::ReadExact(f, h, 4)) return false;
    s.swap = h[3] != 0;  // this machine is little-endian
    const bool sw = s.swap;
    if (!world_io::ReadExact(f, h + 4, kHeaderSize - 4)) return false;
    uint16_t headerSize = U16(h + 4, sw);
    if (headerSize < kHeaderSize) return false;
    // The section table starts where the stated header ends, so a header of 48 bytes needs 8 more
    // skipped.
    if (!world_io::Skip(f, headerSize - kHeaderSize)) return false;
    // Single bytes, so the byte order does not affect them.
    s.identityA = h[1];
    s.identityB = h[2];
    ODT_KeepHeaderValues(h);
    s.worldType = U16(h + 6, sw);
    s.keptWord = U32(h + 12, sw);
    uint32_t objectCount = U16(h + 16, sw);
    uint16_t bodySize = U16(h + 18, sw);
    uint32_t pathCount = U16(h + 20, sw);
    uint32_t listCount = U16(h + 22, sw);
    uint32_t pathOffset = U32(h + 28, sw);
    uint32_t listOffset = U32(h + 32, sw);
    uint32_t sectionCount = U32(h + 36, sw);
    if (bodySize < kBodySize) return false;
    s.bodyExtra = bodySize - kBodySize;
    if (listOffset == 0) return false;
    if (mode == 0 && pathOffset == 0) return false;
    // Zeroing the count turns off the path block below; outside mode 0 no body has paths.
    if (mode != 0) pathCount = 0;

    // OdtSection table: every entry must lie in the file before any is read.
    if (static_cast<uint64_t>(sectionCount) * 12 > static_cast<uint64_t>(fileSize)) return false;
    // Every entry is read, even those not kept, because the object index follows directly behind
    // the table.
    for (uint32_t t = 0; t < sectionCount; ++t) {
        uint8_t e[12];
        if (!world_io::ReadExact(f, e, 12)) return false;
        if (t < kKeptSections) s.sections[t] = {U32(e, sw), U32(e + 4, sw)};
    }

    // Object index.
    if (static_cast<uint64_t>(objectCount) * 12 > static_cast<uint64_t>(fileSize)) return false;
    // The index is empty after ODT_Free, so all new entries start without a body.
    s.index.resize(objectCount);
    for (uint32_t i = 0; i < objectCount; ++i) {
        uint8_t e[12];
        if (!world_io::ReadExact(f, e, 12)) return false;
        s.index[i].id = I32(e, sw);
        s.index[i].type = static_cast<int32_t>(U32(e + 4, sw));
        s.index[i].offset = U32(e + 8, sw);
    }

    // Bodies.
    const uint64_t minBody = bodySize;
    if (mode == 0) {
        // A lower bound that leaves out the type records: 1000 objects of 168 bytes need at least
        // 168000 bytes. In this mode the bodies are read in sequence right behind the index,
        // without a seek.
        if (objectCount * minBody > static_cast<uint64_t>(fileSize)) return false;
        for (uint32_t i = 0; i < objectCount; ++i)
            if (ReadAndAttachBody(f) < 0) return false;
    } else {
        for (int t : kSiteTypes) {
            // The object type doubles as the section number.
            const OdtSection& sec = s.sections[t];
            if (sec.count == 0) continue;
            if (sec.count * minBody > static_cast<uint64_t>(fileSize)) return false;
            if (!world_io::SeekTo(f, sec.offset)) return false;
            for (uint32_t i = 0; i < sec.count; ++i)
                if (ReadAndAttachBody(f) < 0) return false;
        }
    }

    // Paths (mode 0 only).
    if (pathCount > 0) {
        if (!world_io::SeekTo(f, pathOffset)) return false;
        if (pathCount * uint64_t{16} > static_cast<uint64_t>(fileSize)) return false;
        // Sized once before filling; bodies later keep pointers to these elements.
        s.paths.resize(pathCount);
        for (auto& p : s.paths) {
            uint8_t e[16];
            if (!world_io::ReadExact(f, e, 16)) return false;
            p.valueA = U16(e, sw);
            p.valueB = U16(e + 2, sw);
            p.endpoint1 = I32(e + 4, sw);
            p.endpoint2 = I32(e + 8, sw);
            p.pointCount = U16(e + 12, sw);
            // Each point takes 12 bytes, three 32-bit coordinates.
            if (p.pointCount * int64_t{12} > fileSize) return false;
            p.points.resize(p.pointCount);
            for (auto& pt : p.points) {
                uint8_t q[12];
                if (!world_io::ReadExact(f, q, 12)) return false;
                pt = {I32(q, sw), I32(q + 4, sw), I32(q + 8, sw)};
            }
        }
    }

    // Lists and their mirrors.
    if (!world_io::SeekTo(f, listOffset)) return false;
    if (listCount * uint64_t{8} > static_cast<uint64_t>(fileSize)) return false;
    // Built aside and kept only when every list was read whole.
    std::vector<ObjectList> lists(listCount * 2);
    for (uint32_t i = 0; i < listCount; ++i) {
        uint8_t e[8];
        if (!world_io::ReadExact(f, e, 8)) return false;
        ObjectList& l = lists[2 * i];
        l.firstCount = U16(e, sw);
        l.kind = U16(e + 2, sw);
        l.secondCount = U16(e + 4, sw);
        l.aux = U16(e + 6, sw);
        // Both arrays follow the 8-byte list header, four bytes per id, first array before second.
        if ((l.firstCount + l.secondCount) * int64_t{4} > fileSize) return false;
        auto first = std::make_shared<std::vector<int32_t>>(l.firstCount);
        auto second = std::make_shared<std::vector<int32_t>>(l.secondCount);
        for (auto* arr : {first.get(), second.get()}) {
            for (auto& id : *arr) {
                uint8_t q[4];
                if (!world_io::ReadExact(f, q, 4)) return false;
                id = I32(q, sw);
            }
        }
        l.first = first;
        l.second = second;
        // The mirror shares the two id arrays with its list but swaps their roles. A list of kind
        // 4 with 1 first and 5 second ids gets a mirror of kind 5 with 5 first and 1 second.
        ObjectList& m = lists[2 * i + 1];
        m.firstCount = l.secondCount;
        m.kind = l.kind + 1;
        m.secondCount = l.firstCount;
        m.aux = l.aux;
        m.first = second;
        m.second = first;
    }
    // From here on s.lists has to stay as it is, since the attachment below stores addresses of
    // its elements.
    s.lists = std::move(lists);

    RebuildTables();

    // Attach paths.
    for (auto& e : s.index) {
        // A path whose two endpoints are the same object is attached to it once.
        if (!e.body) continue;
        for (const ObjectPath& p : s.paths)
            if (p.endpoint1 == e.body->id || p.endpoint2 == e.body->id) e.body->paths.push_back(&p);
        e.body->pathCount = static_cast<int32_t>(e.body->paths.size());
    }

    // Attach lists: each list goes to every loaded body it names (once per naming).
    for (const ObjectList& l : s.lists) {
        // Because a mirror names the same ids as its list, an object named once in the file's list
        // receives two entries, the list and its mirror. Ids without a loaded body are skipped;
        // ReadOnDemand attaches their lists when they are read.
        for (const auto* arr : {l.first.get(), l.second.get()}) {
            for (int32_t id : *arr) {
                int32_t pos = FindIndex(id);
                if (pos < 0 || !s.index[pos].body) continue;
                s.index[pos].body->lists.push_back(&l);
            }
        }
    }
    for (auto& e : s.index)
        if (e.body) e.body->listCount = static_cast<int32_t>(e.body->lists.size());

    BuildSiteGrid();
    return true;
}

// Family helpers.
WorldObject* FamilyBody(int fam, int32_t number) {
    // Binary search by record number over the table RebuildTables sorted. When several objects
    // share a number, which of them is found depends on where the search lands.
    auto& t = S().families[fam];
    int32_t low = 0, high = static_cast<int32_t>(t.size()) - 1;
    while (low <= high) {
        int32_t mid = (low + high) / 2;
        WorldObject* o = BodyAtPosition(t[mid]);
        // Without a body there is no number to compare, so the search cannot go on and ends as not
        // found.
        if (!o || !o->record) return nullptr;
        // Widened to 64 bits so that the comparison with the signed argument stays signed.
        int64_t n = o->record->number;
        if (n == number) return o;
        if (number < n) high = mid - 1; else low = mid + 1;
    }
    return nullptr;
}

// Here and in the helpers below, code is the family's own value for no such object, handed in by
// the public wrapper.
int32_t FamilyObject(int fam, int32_t number, int32_t code) {
    WorldObject* o = FamilyBody(fam, number);
    return o ? o->id : code;
}

// Goes through GetBody, so unlike the lookups by number it may read the object from the file.
int32_t FamilyOfObject(int32_t id, int32_t code) {
    WorldObject* o = GetBody(id);
    if (!o || !o->record) return code;
    return static_cast<int32_t>(o->record->number);
}

// The cursor moves before the body is tested, so an entry whose body is gone is stepped over
// rather than met again. At the end the cursor stays put and further calls keep returning code.
int32_t FamilyNext(int fam, int32_t code) {
    State& s = S();
    auto& t = s.families[fam];
    while (s.familyCursor[fam] < static_cast<int32_t>(t.size())) {
        WorldObject* o = BodyAtPosition(t[s.familyCursor[fam]++]);
        if (o && o->record) return static_cast<int32_t>(o->record->number);
    }
    return code;
}

int32_t FamilyFirst(int fam, int32_t code) {
    S().familyCursor[fam] = 0;
    return FamilyNext(fam, code);
}

// Points into the record itself, so writing through it changes the stored name. Size is the whole
// field including the terminator; records without a name give null.
char* RecordName(WorldObject* o, size_t* size) {
    if (!o || !o->record) return nullptr;
    ObjectTypeRecord* r = o->record.get();
    if (auto* a = dynamic_cast<AirfieldRecord*>(r)) { *size = 14; return a->name; }
    if (auto* f = dynamic_cast<FactoryRecord*>(r)) { *size = 14; return f->name; }
    if (auto* c = dynamic_cast<CityRecord*>(r)) { *size = 14; return c->name; }
    if (auto* p = dynamic_cast<PlaneFactoryRecord*>(r)) { *size = 17; return p->name; }
    return nullptr;
}

// Hands out a copy, so the text outlives a later rename or release of the object.
const char* FamilyGetName(int fam, int32_t number) {
    size_t size = 0;
    char* name = RecordName(FamilyBody(fam, number), &size);
    if (!name) return nullptr;
    char* buf = g_nameBuffers[fam];
    std::memcpy(buf, name, size);
    buf[size - 1] = 0;
    return buf;
}

// The field is zeroed first, so a null text leaves an empty name, and text too long is cut to 13
// characters, or 16 for plane factories. The change lives only in the loaded body.
int32_t FamilySetName(int fam, int32_t number, const char* text, int32_t code) {
    size_t size = 0;
    char* name = RecordName(FamilyBody(fam, number), &size);
    if (!name) return code;
    std::memset(name, 0, size);
    if (text) std::strncpy(name, text, size);
    name[size - 1] = 0;
    return 0;
}

AirfieldRecord* Airfield(int32_t number) {
    WorldObject* o = FamilyBody(F_AIRFIELD, number);
    return o ? dynamic_cast<AirfieldRecord*>(o->record.get()) : nullptr;
}

GunRecord* Gun(int32_t number) {
    WorldObject* o = FamilyBody(F_GUN, number);
    return o ? dynamic_cast<GunRecord*>(o->record.get()) : nullptr;
}

}  // namespace

// Ends the life of every body, path and list, and so of pointers to them held by callers. The
// mode, the section table and the open counter are left; ODT_Load resets those.
int32_t ODT_Free() {
    State& s = S();
    s.index.clear();
    s.paths.clear();
    s.lists.clear();
    for (auto& f : s.families) f.clear();
    s.sites.clear();
    s.cells.clear();
    s.gridValid = false;
    s.rows = s.cols = 0;
    s.fileName.clear();
    s.identityA = s.identityB = s.worldType = 0;
    s.keptWord = 0;
    s.listObject = s.listCursor = 0;
    for (auto& c : s.familyCursor) c = 0;
    return 1;
}

// The previous database is dropped before the new file is opened, so a failed load does not bring
// it back.
int32_t ODT_Load(const char* fileName, int32_t mode) {
    ODT_Free();
    State& s = S();
    s.mode = mode;
    // Kept after the load because on-demand reads and ODT_LoadGuns open the file again by this
    // name.
    s.fileName = fileName ? fileName : "";
    s.fileOpens = 0;
    std::FILE* f = OpenOdt();
    if (!f) return 0;
    FileCloser closer{f};
    // The state is cleared; what a failed read built stays until the next load or free.
    s.identityA = s.identityB = s.worldType = 0;
    s.keptWord = 0;
    // ODT_Free does not touch the sections, and a file with fewer entries than are kept would
    // otherwise leave the previous file's offsets in use.
    for (auto& sec : s.sections) sec = {};
    return ODT_ReadFile(f, mode) ? 1 : 0;
}

int16_t g_ObjectHeaderByte = 0;

// Keeps the same header byte as identityA, but ODT_Free does not clear this copy.
void ODT_KeepHeaderValues(const uint8_t* header) { g_ObjectHeaderByte = header[1]; }

const int32_t* ODT_GetFileStamp() {
    g_stamp[0] = S().identityA;
    g_stamp[1] = S().identityB;
    return g_stamp;
}

int32_t ODT_GetWorldType() { return S().worldType; }

// Reads the gun section in one pass over a single open file. Guns already loaded are replaced by
// fresh copies, so changes made to them, such as a new range, are lost.
int32_t ODT_LoadGuns() {
    State& s = S();
    std::FILE* f = OpenOdt();
    if (!f) return -1;
    FileCloser closer{f};
    int64_t fileSize = world_io::FileSize(f);
    const OdtSection& sec = s.sections[6];
    bool ok = true;
    if (sec.count > 0) {
        ok = fileSize >= 0 && sec.count * uint64_t{kBodySize} + 0 <= static_cast<uint64_t>(fileSize) &&
             world_io::SeekTo(f, sec.offset);
        for (uint32_t i = 0; ok && i < sec.count; ++i) {
            int32_t pos = ReadAndAttachBody(f);
            if (pos < 0) { ok = false; break; }
            // Lists are attached here because ReadAndAttachBody only stores the body.
            if (s.index[pos].body->type == OBJ_GUN) AttachListsTo(s.index[pos].body.get());
        }
    }
    // Done even after a failed read, so the tables match whatever bodies are now in memory.
    RebuildTables();
    BuildSiteGrid();
    return ok ? 0 : -1;
}

// Releases the gun bodies but keeps their index entries, so in modes 1 and 2 a later query by id
// reads the gun again with the file's values.
int32_t ODT_FreeGuns() {
    State& s = S();
    for (auto& e : s.index)
        if (e.body && e.body->type == OBJ_GUN) e.body.reset();
    // The positions would now lead to empty entries, so the table goes too, and the gun count
    // becomes 0.
    s.families[F_GUN].clear();
    return 1;
}

// Starting from a site, loads the bodies of its members. In mode 0 there is nothing to fetch. Each
// missing member costs one opening of the file.
int32_t ODT_LoadObjectListBodies(int32_t id) {
    WorldObject* o = GetBody(id);
    if (!o) return -2;
    if (S().mode == 0) return 0;
    std::vector<const ObjectList*> lists = o->lists;
    for (const ObjectList* l : lists) {
        if (l->kind != LIST_SITE_MEMBERS) continue;
        for (int32_t member : *l->second) {
            int32_t p = FindIndex(member);
            if (p >= 0 && !S().index[p].body) ReadOnDemand(p, false);
        }
    }
    return 0;
}

// The answer comes from the index entry, but only once the body is in memory or could be read;
// otherwise it is -1.
int32_t ODT_GetObjectType(int32_t id) {
    int32_t pos = FindIndex(id);
    if (pos < 0 || !GetBody(id)) return -1;
    return S().index[pos].type;
}

// The result sits in a shared buffer that the next successful call overwrites, so copy it before
// asking for a second object.
const FineUnits* ODT_GetObjectPosition(int32_t id) {
    WorldObject* o = GetBody(id);
    if (!o) return nullptr;
    g_position[0] = o->x;
    g_position[1] = o->y;
    g_position[2] = o->z;
    return g_position;
}

int32_t ODT_GetObjectCountry(int32_t id) {
    WorldObject* o = GetBody(id);
    return o ? InterfaceCountry(o->country) : -2;
}

const int32_t* ODT_GetObjectStrength(int32_t id) {
    WorldObject* o = GetBody(id);
    if (!o) return nullptr;
    g_strength[0] = o->strength1;
    g_strength[1] = o->strength2;
    g_strength[2] = o->strength3;
    return g_strength;
}

int32_t ODT_GetObjectHeading(int32_t id) {
    WorldObject* o = GetBody(id);
    return o ? o->heading : -2;
}

float ODT_GetObjectDamage(int32_t id) {
    WorldObject* o = GetBody(id);
    return o ? o->damage : -2.0f;
}

int32_t ODT_AddObjectDamage(int32_t id, float amount) {
    WorldObject* o = GetBody(id);
    if (!o) return -2;
    o->damage += amount;
    return 0;
}

int32_t ODT_SetObjectCountry(int32_t id, int32_t country) {
    WorldObject* o = GetBody(id);
    if (!o) return -2;
    // Inverse of InterfaceCountry: adding 3 modulo 4 is the same as subtracting 1, so interface
    // country 0 is stored as 3 and 1 as 0.
    o->country = (country + 3) & 3;
    if (IsSite(o->type)) {
        bool inside = false;
        // In a cell with one site of country 1 and one of country 2 the mask is 6; moving the
        // first to country 2 leaves 4.
        if (SiteCell* c = CellOf(o->x, o->y, &inside)) RecomputeCellMask(c);
    }
    return 0;
}

// Reaches only the bodies in memory and reads nothing from the file.
int32_t ODT_RepairAllObjects() {
    for (auto& e : S().index)
        if (e.body) e.body->damage = 0;
    return 1;
}

// Looks only at loaded bodies, so in modes 1 and 2 the answer depends on what has been read so
// far. On equal distance the first in index order wins.
int32_t ODT_FindNearestObject(FineUnits x, FineUnits y, FineUnits z) {
    float best = 1e30f;
    int32_t bestId = -2;
    for (auto& e : S().index) {
        if (!e.body) continue;
        float d = DistanceSquared(e.body->x, e.body->y, e.body->z, x, y, z);
        if (d < best) { best = d; bestId = e.body->id; }
    }
    // Id 0 means no object, so a winner with that id is reported as none.
    return bestId == 0 ? -2 : bestId;
}

namespace {
// The nearest site with flags bit 1; null when none (or when the winner's id is 0).
WorldObject* NearestSite(FineUnits x, FineUnits y, FineUnits z) {
    // Larger than any distance squared from 32-bit differences, about 1.4e19 at most, so the first
    // candidate is always taken.
    float best = 1e30f;
    WorldObject* winner = nullptr;
    for (uint32_t p : S().sites) {
        WorldObject* o = BodyAtPosition(p);
        if (!o || !(o->flags & 2)) continue;
        float d = DistanceSquared(o->x, o->y, o->z, x, y, z);
        if (d < best) { best = d; winner = o; }
    }
    return winner && winner->id != 0 ? winner : nullptr;
}
}  // namespace

int32_t ODT_FindNearestSite(FineUnits x, FineUnits y, FineUnits z) {
    WorldObject* o = NearestSite(x, y, z);
    return o ? o->id : -2;
}

int32_t ODT_GetNearestSiteCountry(FineUnits x, FineUnits y) {
    // Without a height argument, the distance is measured from height 0, and each site's own z
    // still counts.
    WorldObject* o = NearestSite(x, y, 0);
    return o ? InterfaceCountry(o->country) : -2;
}

namespace {
// Returns an airfield number, not an object id. The country is an interface value and is ignored
// when anyCountry is set.
int32_t NearestAirfield(FineUnits x, FineUnits y, FineUnits z, int32_t country, bool anyCountry) {
    float best = 1e30f;
    int32_t bestNumber = ODT_NO_AIRFIELD;
    for (uint32_t p : S().families[F_AIRFIELD]) {
        WorldObject* o = BodyAtPosition(p);
        if (!o || !o->record) continue;
        if (!anyCountry && InterfaceCountry(o->country) != country) continue;
        float d = DistanceSquared(o->x, o->y, o->z, x, y, z);
        if (d < best) { best = d; bestNumber = static_cast<int32_t>(o->record->number); }
    }
    return bestNumber == 0 ? ODT_NO_AIRFIELD : bestNumber;
}
}  // namespace

int32_t ODT_FindNearestAirfield(FineUnits x, FineUnits y, FineUnits z, int32_t country) {
    return NearestAirfield(x, y, z, country, false);
}

int32_t ODT_FindNearestAnyAirfield(FineUnits x, FineUnits y, FineUnits z) {
    return NearestAirfield(x, y, z, 0, true);
}

// Answers -1 outside the grid or when there is none, and 0 for a cell inside it that has no sites.
int32_t ODT_GetCellCountryMask(FineUnits x, FineUnits y) {
    bool inside = false;
    SiteCell* c = CellOf(x, y, &inside);
    if (!inside) return -1;
    return c ? c->mask : 0;
}

namespace {
int32_t FillListOutputs(int32_t* aux, int32_t* firstCount, int32_t* secondCount, int32_t* kind) {
    State& s = S();
    // The body is looked up by id on each call instead of keeping a pointer, so the walk survives
    // the body being freed and read again in between.
    WorldObject* o = GetBody(s.listObject);
    if (!o || s.listCursor >= static_cast<int32_t>(o->lists.size())) return ODT_NO_LIST;
    const ObjectList* l = o->lists[s.listCursor];
    if (aux) *aux = l->aux;
    if (firstCount) *firstCount = l->firstCount;
    if (secondCount) *secondCount = l->secondCount;
    if (kind) *kind = l->kind;
    // Returns the index of the list just described and then advances; that index is what
    // ODT_GetObjectListMembers expects.
    return s.listCursor++;
}
}  // namespace

int32_t ODT_FirstObjectList(int32_t id, int32_t* aux, int32_t* firstCount, int32_t* secondCount,
                            int32_t* kind) {
    // There is one list cursor for the whole database, so starting a walk on another object ends
    // the current one.
    S().listObject = id;
    S().listCursor = 0;
    return FillListOutputs(aux, firstCount, secondCount, kind);
}

int32_t ODT_NextObjectList(int32_t* aux, int32_t* firstCount, int32_t* secondCount, int32_t* kind) {
    return FillListOutputs(aux, firstCount, secondCount, kind);
}

const int32_t* ODT_GetObjectListMembers(int32_t id, int32_t listIndex) {
    WorldObject* o = GetBody(id);
    if (!o || listIndex < 0 || listIndex >= static_cast<int32_t>(o->lists.size())) return nullptr;
    // Points straight into the shared id array, whose length is the list's secondCount; it stays
    // valid until the next load or free.
    return o->lists[listIndex]->second->data();
}

// Site families.
int32_t ODT_GetNumAirfields() { return static_cast<int32_t>(S().families[F_AIRFIELD].size()); }
// The wrappers below differ only in the family and the code for none. Numbers are looked up in the
// family tables, so they find only objects present when RebuildTables last ran.
int32_t ODT_GetAirfieldObject(int32_t n) { return FamilyObject(F_AIRFIELD, n, ODT_NO_AIRFIELD); }
int32_t ODT_GetAirfieldOfObject(int32_t id) { return FamilyOfObject(id, ODT_NO_AIRFIELD); }
const char* ODT_GetAirfieldName(int32_t n) { return FamilyGetName(F_AIRFIELD, n); }
int32_t ODT_SetAirfieldName(int32_t n, const char* t) { return FamilySetName(F_AIRFIELD, n, t, ODT_NO_AIRFIELD); }
int32_t ODT_FirstAirfield() { return FamilyFirst(F_AIRFIELD, ODT_NO_AIRFIELD); }
int32_t ODT_NextAirfield() { return FamilyNext(F_AIRFIELD, ODT_NO_AIRFIELD); }

int32_t ODT_GetNumFactories() { return static_cast<int32_t>(S().families[F_FACTORY].size()); }
int32_t ODT_GetFactoryObject(int32_t n) { return FamilyObject(F_FACTORY, n, ODT_NO_FACTORY); }
int32_t ODT_GetFactoryOfObject(int32_t id) { return FamilyOfObject(id, ODT_NO_FACTORY); }
const char* ODT_GetFactoryName(int32_t n) { return FamilyGetName(F_FACTORY, n); }
int32_t ODT_SetFactoryName(int32_t n, const char* t) { return FamilySetName(F_FACTORY, n, t, ODT_NO_FACTORY); }
int32_t ODT_FirstFactory() { return FamilyFirst(F_FACTORY, ODT_NO_FACTORY); }
int32_t ODT_NextFactory() { return FamilyNext(F_FACTORY, ODT_NO_FACTORY); }

int32_t ODT_GetNumDepots() { return static_cast<int32_t>(S().families[F_DEPOT].size()); }
int32_t ODT_GetDepotObject(int32_t n) { return FamilyObject(F_DEPOT, n, ODT_NO_DEPOT); }
int32_t ODT_GetDepotOfObject(int32_t id) { return FamilyOfObject(id, ODT_NO_DEPOT); }
const char* ODT_GetDepotName(int32_t n) { return FamilyGetName(F_DEPOT, n); }
int32_t ODT_SetDepotName(int32_t n, const char* t) { return FamilySetName(F_DEPOT, n, t, ODT_NO_DEPOT); }
int32_t ODT_FirstDepot() { return FamilyFirst(F_DEPOT, ODT_NO_DEPOT); }
int32_t ODT_NextDepot() { return FamilyNext(F_DEPOT, ODT_NO_DEPOT); }

// In modes 1 and 2 a load reads just the site sections, so guns show up here after ODT_LoadGuns.
int32_t ODT_GetNumGuns() { return static_cast<int32_t>(S().families[F_GUN].size()); }
int32_t ODT_GetGunObject(int32_t n) { return FamilyObject(F_GUN, n, ODT_NO_GUN); }
int32_t ODT_FirstGun() { return FamilyFirst(F_GUN, ODT_NO_GUN); }
int32_t ODT_NextGun() { return FamilyNext(F_GUN, ODT_NO_GUN); }

int32_t ODT_GetNumPlaneFactories() { return static_cast<int32_t>(S().families[F_PLANE_FACTORY].size()); }
int32_t ODT_GetPlaneFactoryObject(int32_t n) { return FamilyObject(F_PLANE_FACTORY, n, ODT_NO_PLANE_FACTORY); }
int32_t ODT_GetPlaneFactoryOfObject(int32_t id) { return FamilyOfObject(id, ODT_NO_PLANE_FACTORY); }
const char* ODT_GetPlaneFactoryName(int32_t n) { return FamilyGetName(F_PLANE_FACTORY, n); }
int32_t ODT_SetPlaneFactoryName(int32_t n, const char* t) {
    return FamilySetName(F_PLANE_FACTORY, n, t, ODT_NO_PLANE_FACTORY);
}
int32_t ODT_FirstPlaneFactory() { return FamilyFirst(F_PLANE_FACTORY, ODT_NO_PLANE_FACTORY); }
int32_t ODT_NextPlaneFactory() { return FamilyNext(F_PLANE_FACTORY, ODT_NO_PLANE_FACTORY); }

int32_t ODT_GetNumCities() { return static_cast<int32_t>(S().families[F_CITY].size()); }
int32_t ODT_GetCityObject(int32_t n) { return FamilyObject(F_CITY, n, ODT_NO_CITY); }
int32_t ODT_GetCityOfObject(int32_t id) { return FamilyOfObject(id, ODT_NO_CITY); }
const char* ODT_GetCityName(int32_t n) { return FamilyGetName(F_CITY, n); }
int32_t ODT_SetCityName(int32_t n, const char* t) { return FamilySetName(F_CITY, n, t, ODT_NO_CITY); }
int32_t ODT_FirstCity() { return FamilyFirst(F_CITY, ODT_NO_CITY); }
int32_t ODT_NextCity() { return FamilyNext(F_CITY, ODT_NO_CITY); }

// Takes the position stored in the airfield record, not the one in the object body that
// ODT_GetObjectPosition returns.
const FineUnits* ODT_GetAirfieldPosition(int32_t number) {
    AirfieldRecord* a = Airfield(number);
    if (!a) return nullptr;
    g_airfieldPosition[0] = a->x;
    g_airfieldPosition[1] = a->y;
    g_airfieldPosition[2] = a->z;
    return g_airfieldPosition;
}

int32_t ODT_GetAirfieldFlags(int32_t number) {
    AirfieldRecord* a = Airfield(number);
    return a ? static_cast<int32_t>(a->flags) : ODT_NO_AIRFIELD;
}

int32_t ODT_GetGunData(int32_t number) {
    GunRecord* g = Gun(number);
    return g ? static_cast<int32_t>(g->data) : ODT_NO_GUN;
}
int32_t ODT_GetGunReloadTime(int32_t number) {
    GunRecord* g = Gun(number);
    return g ? g->reloadSeconds : ODT_NO_GUN;
}
// The two float queries answer -6 when there is no such gun.
float ODT_GetGunPower(int32_t number) {
    GunRecord* g = Gun(number);
    return g ? g->power : -6.0f;
}
float ODT_GetGunRange(int32_t number) {
    GunRecord* g = Gun(number);
    return g ? g->range : -6.0f;
}
// Changes the loaded record only; freeing or reloading the guns brings back the file's range.
int32_t ODT_SetGunRange(int32_t number, float range) {
    GunRecord* g = Gun(number);
    if (!g) return ODT_NO_GUN;
    g->range = range;
    return 0;
}

namespace odt {
// Never reads the file, so it shows whether a body is loaded without changing that.
const WorldObject* PeekObject(int32_t id) {
    int32_t pos = FindIndex(id);
    return pos < 0 ? nullptr : S().index[pos].body.get();
}
int32_t FileOpenCount() { return S().fileOpens; }
int32_t LoadMode() { return S().mode; }
}  // namespace odt
