// A small theater in memory for the mission tests: objects with positions, countries and
// attached lists, the facility families with their numbers and names, and the guns.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "missions/mission_world.h"

// Answers the mission code's world queries from two maps held in memory, `objects` by object id
// and `families` by family and then facility number, so a test needs no database file. A test
// fills the maps with Add and Attach, and the overrides search them, answering a miss with a
// negative code, false or null. The First/Next pairs remember their place in members, one cursor
// per family and a single one for object lists. ScopedWorld hands a world to SetMissionWorld and
// puts null back when its scope ends.
class FakeWorld : public MissionWorld {
public:
    struct List {
        int32_t kind;
        std::vector<int32_t> members;
    };
    struct Object {
        int32_t type = 0;
        WorldPoint pos;
        int32_t country = 0;
        std::vector<List> lists;
    };
    struct Facility {
        int32_t object = 0;
        std::string name;
        WorldPoint pos;  // airfields: the airfield record's position
        float gunRange = 1.0f;
    };

    // Adds an object; for facility types (1, 2, 3, 5, 9, 6) also a facility of that number.
    int32_t Add(int32_t id, int32_t type, WorldPoint pos, int32_t country, int32_t number = -1) {
        // An id added again is replaced whole, its lists included, so Attach has to come after the
        // Add of both objects.
        objects[id] = Object{type, pos, country, {}};
        // The type doubles as the family key; the default number -1 leaves the object without a
        // facility.
        if (number >= 0) {
            families[type][number] = Facility{id, "", pos, 1.0f};
        }
        return id;
    }
    // Ties a member object to its site: the site's kind-1 list and the member's kind-2 list.
    void Attach(int32_t site, int32_t member) {
        // A call appends a new one-member list, so a site with two attached members holds two
        // kind-1 lists, not one list of two.
        objects[site].lists.push_back({1, {member}});
        objects[member].lists.push_back({2, {site}});
    }

    std::map<int32_t, Object> objects;
    std::map<int, std::map<int32_t, Facility>> families;
    // Ids in the order LoadObjectListBodies was asked for them, unknown ones included.
    std::vector<int32_t> loadedLists;

    int32_t FirstFacility(int family) override {
        cursor_[family] = 0;
        return NextFacility(family);
    }
    int32_t NextFacility(int family) override {
        auto& f = families[family];
        // The cursor is a position, not an iterator. With numbers 3 and 4 the walk gives 3, 4 and
        // then -3, and it stays at -3 until FirstFacility rewinds it. Adding a lower number during
        // a walk would shift the positions and repeat one.
        size_t& c = cursor_[family];
        if (c >= f.size()) return -3;
        auto it = f.begin();
        std::advance(it, c++);
        return it->first;
    }
    int32_t FacilityCount(int family) override { return static_cast<int32_t>(families[family].size()); }
    int32_t FacilityObject(int family, int32_t number) override {
        auto& f = families[family];
        auto it = f.find(number);
        return it == f.end() ? -3 : it->second.object;
    }
    int32_t FacilityOfObject(int family, int32_t objectId) override {
        // The map is ordered, so an object with two numbers in one family answers with the lower.
        for (auto& [number, facility] : families[family]) {
            if (facility.object == objectId) return number;
        }
        return -3;
    }
    int32_t SetFacilityName(int family, int32_t number, const std::string& name) override {
        auto& f = families[family];
        auto it = f.find(number);
        if (it == f.end()) return -3;
        it->second.name = name;
        return 0;
    }
    int32_t GetObjectType(int32_t id) override {
        auto it = objects.find(id);
        return it == objects.end() ? -1 : it->second.type;
    }
    bool GetObjectPosition(int32_t id, WorldPoint* where) override {
        auto it = objects.find(id);
        if (it == objects.end()) return false;
        *where = it->second.pos;
        return true;
    }
    int32_t GetObjectCountry(int32_t id) override {
        auto it = objects.find(id);
        return it == objects.end() ? -2 : it->second.country;
    }
    int32_t SetObjectCountry(int32_t id, int32_t country) override {
        auto it = objects.find(id);
        if (it == objects.end()) return -2;
        it->second.country = country;
        return 0;
    }
    bool GetAirfieldPosition(int32_t number, WorldPoint* where) override {
        auto& f = families[kFamilyAirfield];
        auto it = f.find(number);
        if (it == f.end()) return false;
        *where = it->second.pos;
        return true;
    }
    int32_t FindNearestObject(int32_t x, int32_t y, int32_t z) override {
        return Nearest(x, y, z, [](const Object&) { return true; });
    }
    int32_t FindNearestSite(int32_t x, int32_t y, int32_t z) override {
        return Nearest(x, y, z, [](const Object& o) {
            return o.type == 1 || o.type == 2 || o.type == 3 || o.type == 5 || o.type == 9;
        });
    }
    int32_t FindNearestAirfield(int32_t x, int32_t y, int32_t z, int32_t country) override {
        float best = 1e30f;
        int32_t found = -3;
        for (auto& [number, f] : families[kFamilyAirfield]) {
            // The country is read from the object but the distance from the facility record, so
            // SetObjectCountry changes which airfields qualify.
            if (objects[f.object].country != country) continue;
            float d = Distance(f.pos, x, y, z);
            if (d < best) best = d, found = number;
        }
        return found;
    }
    int32_t LoadObjectListBodies(int32_t id) override {
        loadedLists.push_back(id);
        return objects.count(id) ? 0 : -2;
    }
    int32_t FirstObjectList(int32_t id, int32_t* kind, int32_t* count) override {
        listObject_ = id;
        listIndex_ = 0;
        return NextObjectList(kind, count);
    }
    // The result is the list's index, ready for GetObjectListMembers. At the end it is -9, and
    // `kind` and `count` stay as they were.
    int32_t NextObjectList(int32_t* kind, int32_t* count) override {
        auto it = objects.find(listObject_);
        if (it == objects.end() || listIndex_ >= it->second.lists.size()) return -9;
        const List& l = it->second.lists[listIndex_];
        *kind = l.kind;
        *count = static_cast<int32_t>(l.members.size());
        return static_cast<int32_t>(listIndex_++);
    }
    const int32_t* GetObjectListMembers(int32_t id, int32_t index) override {
        auto it = objects.find(id);
        if (it == objects.end() || index < 0 || index >= static_cast<int32_t>(it->second.lists.size()))
            return nullptr;
        // The pointer looks into the stored list and dangles once Add replaces that object.
        return it->second.lists[index].members.data();
    }
    int32_t SetGunRange(int32_t number, float range) override {
        auto& f = families[kFamilyGun];
        auto it = f.find(number);
        if (it == f.end()) return -6;
        it->second.gunRange = range;
        return 0;
    }

private:
    static float Distance(const WorldPoint& p, int32_t x, int32_t y, int32_t z) {
        // Subtracting as unsigned wraps where a signed difference could overflow. With p.x = 100
        // and x = 160 the difference is 4294967236, which reads back as -60.
        float dx = float(int32_t(uint32_t(p.x) - uint32_t(x)));
        float dy = float(int32_t(uint32_t(p.y) - uint32_t(y)));
        float dz = float(int32_t(uint32_t(p.z) - uint32_t(z)));
        // The squared distance is enough for comparing. Its largest value is about 1.4e19, so the
        // starting best of 1e30 loses to the first candidate.
        return dx * dx + dy * dy + dz * dz;
    }
    template <typename Pred>
    int32_t Nearest(int32_t x, int32_t y, int32_t z, Pred pred) {
        float best = 1e30f;
        int32_t found = -2;
        for (auto& [id, o] : objects) {
            if (!pred(o)) continue;
            float d = Distance(o.pos, x, y, z);
            // The strict comparison keeps the lowest id when two objects are equally far.
            if (d < best) best = d, found = id;
        }
        return found;
    }
    std::map<int, size_t> cursor_;
    int32_t listObject_ = -1;
    size_t listIndex_ = 0;
};

// Installs a world for the life of a test.
class ScopedWorld {
public:
    // The world is not owned and has to outlive this object. Scopes do not nest, because the
    // destructor sets null and not the world before it.
    explicit ScopedWorld(MissionWorld* world) { SetMissionWorld(world); }
    ~ScopedWorld() { SetMissionWorld(nullptr); }
};
