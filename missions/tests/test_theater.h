// A tiny theater for the mission tests: objects and site lists written to an object data
// file and loaded into the world object database; freed again when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/world_objects.h"
#include "missions/mission_world.h"
#include "testsupport/temp_dir.h"
#include "testsupport/world_writers.h"

class TestTheater {
public:
    TestTheater() = default;
    ~TestTheater() { ODT_Free(); }
    TestTheater(const TestTheater&) = delete;
    TestTheater& operator=(const TestTheater&) = delete;

    // An object of a type at a position (fine units) of a country (1..3, 0 neutral); a
    // facility (types 1, 2, 3, 5, 9, 6) gets its number; airfields keep the same position
    // in their record.
    void Add(int32_t id, int32_t type, WorldPoint pos, int32_t country, int number = 0) {
        testsupport::OdtObject o;
        o.id = id;
        o.type = type;
        o.x = pos.x;
        o.y = pos.y;
        o.z = pos.z;
        o.country = static_cast<uint8_t>(country == 0 ? 3 : country - 1);
        o.number = static_cast<uint16_t>(number);
        o.recX = pos.x;
        o.recY = pos.y;
        o.recZ = pos.z;
        o.gunRange = 10;  // 1.0
        file_.objects.push_back(o);
    }
    // A member object of a site (the site's list of kind 1; kind 2 leads back).
    void Attach(int32_t site, int32_t member) {
        testsupport::OdtList list;
        list.kind = 1;
        list.first = {site};
        list.second = {member};
        file_.lists.push_back(list);
    }
    // Loads the theater into the world object database.
    void Load() {
        std::string path = dir_.Write("theater.odt", testsupport::BuildOdt(file_)).string();
        ASSERT_EQ(ODT_Load(path.c_str(), 0), 1);
    }

private:
    testsupport::OdtFile file_;
    testsupport::TempDir dir_;
};
