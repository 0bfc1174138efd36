// Fixed numbers of this system's own data files, kept together so that the readers and
// every writer (the game, the editor and the test writers) agree on them.
#pragma once

#include <cstdint>

// Chosen once for SKYREN3D and never to change, or files written before stop reading:
// - the typed header seed each writer stores (the reader always takes the stored seed,
//   so these only make one writer's checksums differ from another's);
// - the archive block checksum seed (16 bits, stored in the block word);
// - the scrambler multiplier (a 16-bit odd constant) and the read keys of the cockpit art
//   and dash archives (the initial key state, also stored as the stream's key check).
constexpr uint32_t kCampaignFileSeed = 0x43AF5E21u;
constexpr uint32_t kMissionFileSeed = 0x5D17C3B9u;
constexpr uint32_t kCockpitArtFileSeed = 0x2B8E6A47u;
constexpr uint32_t kCockpitDashFileSeed = 0x71C4D90Bu;
constexpr uint16_t kArchiveBlockSeed = 0x3A5Cu;
constexpr uint32_t kScrambleMultiplier = 0x6F4Du;
constexpr uint32_t kCockpitArtReadKey = 0x9E3779B1u;
constexpr uint32_t kCockpitDashReadKey = 0x6A09E667u;
