// Builds a theater's files from its description: the terrain (".btf") with one relief block
// per land tile and per tile of sea beside land, the zone map (".zon"), the world object data
// (".odt") of its sites and structures, and the block shapes ("<10000 + block>.bsf").
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/worldgen/theater_source.h"

namespace worldgen {

// World object types of the structures (the flight reads them under its wheels and bombs).
enum ObjectType : int32_t {
    kTypeAirfield = 1,
    kTypeFactory = 2,
    kTypeDepot = 3,
    kTypeTower = 4,
    kTypeGun = 6,
    kTypeStation = 8,
    kTypeCity = 9,
    kTypeHangar = 10,
    kTypeHouse = 11,
    kTypeFactoryHall = 12,
    kTypeBridge = 13,
    kTypeOilTank = 14,
    kTypeRunway = 15,
    kTypeStore = 16,
    kTypeWater = 26,  // the sea, and the ships on it
    kTypeCarrierHull = 27,
    kTypeCarrierDeck = 28,
    kTypeLand = 29,
};

// Block numbers of the structures, shared by every theater (shape files 10010..10023).
enum StructureBlock : int32_t {
    kBlockHangar = 10,
    kBlockHouse = 11,
    kBlockFactoryHall = 12,
    kBlockOilTank = 13,
    kBlockBridge = 14,
    kBlockTower = 15,
    kBlockStore = 16,
    kBlockRunway = 17,
    kBlockCarrierHull = 18,
    kBlockCarrierDeck = 19,
    kBlockDestroyer = 20,
    kBlockCargoShip = 21,
    kBlockStation = 22,
    kBlockIslet = 23,
    kFirstStructureBlock = kBlockHangar,
    kLastStructureBlock = kBlockIslet,
};

// True for the block numbers that the theaters' relief must leave free: the shape set's
// terrain and placed objects (blocks 1, 2, 100..115, 494, 990, 991, files in data/shapes,
// copied beside the game into the same folder) and the scene's impact marker (664).
bool IsReservedBlock(int32_t block);

// Height of a carrier's flight deck above the sea, metres.
inline constexpr double kCarrierDeckMetres = 17.0;
// Length of each of an airfield's two crossing runways, metres.
inline constexpr double kRunwayMetres = 3000.0;

struct BuiltTheater {
    std::string stem;
    // File name -> bytes: "<stem>.btf", "<stem>.zon", "<stem>.odt" and the relief blocks.
    std::map<std::string, std::string> files;
    std::vector<int32_t> blocks;  // the terrain's block numbers
    int32_t objectCount = 0;
};

// Builds the theater; its relief blocks are numbered from `firstReliefBlock`, skipping the
// reserved numbers, below `firstReliefBlock` + 300. Every placement lies in the terrain's
// top tile, so that the whole theater is in the view's list wherever the eye is (a tile
// deeper down is walked only while the eye is over it): the relief shows to the horizon and
// the structures wherever their shapes' distances reach.
// False with `error` when the theater needs more blocks than a terrain holds.
bool BuildTheater(const TheaterSource& t, const Relief& relief, int32_t firstReliefBlock, BuiltTheater* out,
                  std::string* error);

// The structure blocks' shape files ("10010.bsf" ...).
std::map<std::string, std::string> BuildStructureBlocks(double finePerKm);

// "Objects.lst" for blocks 0..count-1 (every class 0).
std::string BuildObjectsListFile(int32_t count);

// The places of a theater by name (sites), in kilometres, for the missions.
struct Place {
    Point2 at;
    SiteKind kind = SiteKind::Town;
    int number = 0;
    int country = 0;
    bool carrier = false;
};
std::map<std::string, Place> PlacesOf(const TheaterSource& t);

}  // namespace worldgen
