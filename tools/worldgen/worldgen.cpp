// Builds the sample world from its readable source in data/world:
//
//   worldgen <source folder> <output folder>
//       the theaters into <output>/SUPPORT (terrain, zone map, object data, block shapes) and
//       the missions, campaigns and aviator name files into <output>/MISSIONS
//   worldgen --pictures <source folder> <folder>
//       a picture of each theater from above, "<stem>.png"
//   worldgen --objects-list <file>
//       the block class list "Objects.lst" for every block the theaters use
//   worldgen --stem <mission file>
//       prints the terrain stem of the mission's theater
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "missions/campaign.h"
#include "missions/mission.h"
#include "tools/worldgen/mission_source.h"
#include "tools/worldgen/picture.h"
#include "tools/worldgen/world_build.h"

namespace {

namespace fs = std::filesystem;
using namespace worldgen;

// The theaters and the first block number of each one's relief (300 blocks each).
struct TheaterEntry {
    const char* stem;
    // BuildTheater numbers the relief upward from here and skips the reserved numbers, so a start
    // inside a reserved run, as 100 is, still works.
    int32_t firstReliefBlock;
};
// The order matters: ReadTheaters appends one source per entry, and BuildAll pairs theaters[i]
// with kTheaters[i] to find the first relief block. The ranges, 100 to 399 and 500 to 799, must
// not overlap, since all theaters write their shape files into one folder.
constexpr TheaterEntry kTheaters[] = {{"terhteur", 100}, {"terhtpac", 500}};
// One past the highest relief block: the last range starts at 500 and spans 300 numbers, so 500 +
// 300 = 800. A theater added above that needs a larger count here, or the class list would leave
// its blocks out.
constexpr int32_t kBlockCount = 800;

// The result of creating the folder is ignored: a bare file name has no parent to create and still
// works, and a folder that is really missing makes the open fail, which the stream's state shows
// below.
bool WriteFile(const fs::path& path, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing flushes the last buffered bytes, so the test after it also catches a write that
    // fails only at the end.
    out.close();
    if (!out) std::fprintf(stderr, "worldgen: cannot write %s\n", path.string().c_str());
    return bool(out);
}

// Stops at the first source that cannot be read and leaves the earlier ones in the vector, so its
// contents count only when the result is true.
bool ReadTheaters(const fs::path& source, std::vector<TheaterSource>* out) {
    for (const TheaterEntry& e : kTheaters) {
        TheaterSource t;
        std::string error;
        if (!ReadTheaterSource((source / (std::string(e.stem) + ".txt")).string(), &t, &error)) {
            std::fprintf(stderr, "worldgen: %s\n", error.c_str());
            return false;
        }
        out->push_back(std::move(t));
    }
    return true;
}

// Failures come in two kinds. A file that WriteFile or WriteTheaterMap cannot write only clears ok
// and the work goes on; a bad source, mission or campaign returns 1 at once. Files already written
// stay, so a failed run can leave a partly filled output folder.
int BuildAll(const fs::path& source, const fs::path& output) {
    std::vector<TheaterSource> theaters;
    if (!ReadTheaters(source, &theaters)) return 1;
    const fs::path support = output / "SUPPORT", missions = output / "MISSIONS";
    bool ok = true;
    for (size_t i = 0; i < theaters.size(); ++i) {
        const TheaterSource& t = theaters[i];
        const Relief relief = BuildRelief(t);
        BuiltTheater built;
        std::string error;
        if (!BuildTheater(t, relief, kTheaters[i].firstReliefBlock, &built, &error)) {
            std::fprintf(stderr, "worldgen: %s\n", error.c_str());
            return 1;
        }
        // WriteFile stands before ok in the condition. The other way round, one failure would
        // short-circuit the rest and the remaining files would not be written.
        for (const auto& [name, bytes] : built.files) ok = WriteFile(support / name, bytes) && ok;
        // The head-to-head theaters' maps, for the set-up dialog's "&Map".
        const char* map = t.stem == "terhteur" ? "hteurmap.dib" : t.stem == "terhtpac" ? "htpacmap.dib" : nullptr;
        if (map) {
            fs::create_directories(output / "DIBS");
            ok = WriteTheaterMap(t, relief, 400, (output / "DIBS" / map).string()) && ok;
        }
        std::printf("%s: %d objects, %zu blocks\n", t.stem.c_str(), built.objectCount, built.blocks.size());
    }
    // The structure shapes are shared by the theaters and scaled once, from the first one, so the
    // theaters need the same finePerKm for structures to have the right size in each.
    for (const auto& [name, bytes] : BuildStructureBlocks(ScaleOf(theaters[0]).finePerKm)) ok = WriteFile(support / name, bytes) && ok;

    MissionSet set;
    std::string error;
    if (!ReadMissionSet((source / "missions.txt").string(), &set, &error)) {
        std::fprintf(stderr, "worldgen: %s\n", error.c_str());
        return 1;
    }
    for (const MissionSource& src : set.missions) {
        // Points into the vector of theaters, which must not change size while missions are being
        // built.
        const TheaterSource* theater = nullptr;
        for (const TheaterSource& t : theaters)
            if (t.stem == src.stem) theater = &t;
        if (!theater) {
            std::fprintf(stderr, "worldgen: %s: no theater %s\n", src.file.c_str(), src.stem.c_str());
            return 1;
        }
        CMission m;
        if (!BuildMission(src, *theater, m, &error)) {
            std::fprintf(stderr, "worldgen: missions.txt %s\n", error.c_str());
            return 1;
        }
        const fs::path path = missions / src.file;
        fs::create_directories(path.parent_path());
        const int rc = m.Save(path.string(), src.plain ? 1 : 0);
        if (rc != kMissionOk) {
            std::fprintf(stderr, "worldgen: cannot write %s (code %d)\n", path.string().c_str(), rc);
            return 1;
        }
    }
    for (const CampaignSource& src : set.campaigns) {
        CCampaign c;
        c.SetTitle(src.title);
        c.SetDescription(src.description);
        // Tested before any chain is built, because each chain begins with missions[0].
        if (src.missions.empty()) {
            std::fprintf(stderr, "worldgen: campaign %s flies no mission\n", src.file.c_str());
            return 1;
        }
        // Every starting branch flies the first mission; a success leads to the next.
        for (uint16_t start = 1; start <= 3; ++start) {
            // With missions A, B and C, branch 1 flies A, a link from it gives the branch for B,
            // and a link from that one gives the branch for C. Starts 2 and 3 build chains of
            // their own in the same way, so this campaign takes 3 x 2 = 6 links.
            uint16_t branch = start;
            c.SetBranchMissionFile(branch, src.missions[0]);
            for (size_t k = 1; k < src.missions.size(); ++k) {
                // The result is the branch that the new link leads to. The two values tested below
                // mean failure and must not be used as a branch number.
                const uint16_t next = c.AddLink(branch, 1, 0);
                if (next == 0 || next == kCampaignLinksFull) {
                    std::fprintf(stderr, "worldgen: campaign %s: cannot link its missions\n", src.file.c_str());
                    return 1;
                }
                c.SetBranchMissionFile(next, src.missions[k]);
                branch = next;
            }
        }
        const fs::path path = missions / src.file;
        if (c.Save(path.string()) != 0) {
            std::fprintf(stderr, "worldgen: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    for (const NameFileSource& src : set.nameFiles) ok = WriteFile(missions / src.file, NameFileText(src.names)) && ok;
    std::printf("%zu missions, %zu campaigns, %zu name files\n", set.missions.size(), set.campaigns.size(), set.nameFiles.size());
    return ok ? 0 : 1;
}

int Pictures(const fs::path& source, const fs::path& folder) {
    std::vector<TheaterSource> theaters;
    if (!ReadTheaters(source, &theaters)) return 1;
    fs::create_directories(folder);
    for (const TheaterSource& t : theaters) {
        const fs::path path = folder / (t.stem + ".png");
        if (!WriteTheaterPicture(t, BuildRelief(t), path.string())) {
            std::fprintf(stderr, "worldgen: cannot write %s\n", path.string().c_str());
            return 1;
        }
        std::printf("%s\n", path.string().c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() == 3 && a[0] == "--pictures") return Pictures(a[1], a[2]);
    if (a.size() == 2 && a[0] == "--objects-list") return WriteFile(a[1], BuildObjectsListFile(kBlockCount)) ? 0 : 1;
    if (a.size() == 2 && a[0] == "--stem") {
        CMission m;
        // The second argument matches the one BuildAll gives to Save, 1 for a plain mission and 0
        // otherwise, so a mission written in either form can be read.
        if (m.Load(a[1], 0) != kMissionOk && m.Load(a[1], 1) != kMissionOk) {
            std::fprintf(stderr, "worldgen: cannot read %s\n", a[1].c_str());
            return 1;
        }
        const int t = m.GetCore()->theater;
        for (const TheaterEntry& e : kTheaters)
            if (TerrainIndexOfStem(e.stem) == t) {
                std::printf("%s\n", e.stem);
                return 0;
            }
        std::fprintf(stderr, "worldgen: %s flies in theater %d, not a sample theater\n", a[1].c_str(), t);
        return 1;
    }
    // The test for a dash sends a mistyped option to the usage text instead of taking it for a
    // source folder.
    if (a.size() == 2 && a[0][0] != '-') return BuildAll(a[0], a[1]);
    std::fprintf(stderr,
                 "usage: worldgen <source folder> <output folder>\n"
                 "       worldgen --pictures <source folder> <folder>\n"
                 "       worldgen --objects-list <file>\n"
                 "       worldgen --stem <mission file>\n");
    return 2;
}
