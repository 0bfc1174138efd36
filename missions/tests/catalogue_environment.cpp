// Every mission test runs with the aircraft type catalogue the program builds in.
#include <gtest/gtest.h>

#include "aircraft/aircraft_types.h"

namespace {

class CatalogueEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string error;
        ASSERT_EQ(LoadBuiltInPlaneCatalogue(&error), 0) << error;
    }
};

::testing::Environment* const kCatalogue = ::testing::AddGlobalTestEnvironment(new CatalogueEnvironment);

}  // namespace
