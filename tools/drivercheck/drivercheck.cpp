// drivercheck <folder>: compiles "rdrivers.txt", "formatn.txt", "profxref.txt" and the files
// it names from the folder as the game does at start-up, then runs the program checker.
// Prints every load error and finding; exits with 1 when there is any, else 0. Nothing is
// written into the folder ("aidriver.bin" is not made).
#include <cstdio>
#include <cstring>
#include <string>

#include "core/error_state.h"
#include "world/world_files.h"
#include "platform/base/files.h"
#include "pilots/driver_check.h"
#include "pilots/driver_program.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: drivercheck <folder with rdrivers.txt>\n");
        return 2;
    }
    std::string folder = argv[1];
    SetWorldFileOpener([folder](const std::string& name, const char* mode) -> std::FILE* {
        if (std::strchr(mode, 'w') || std::strchr(mode, 'a')) return nullptr;
        return std::fopen(platform::ToHostPath(folder + "/" + name).c_str(), mode);
    });
    int problems = 0;
    ClearErrorState();
    CompileDrivers("rdrivers.txt");
    if (g_StartupStatus != kStatusOk) {
        std::printf("%s\n", DriverLoadError().c_str());
        return 1;
    }
    ClearErrorState();
    LoadProfileXref();
    if (g_StartupStatus != kStatusOk) {
        std::printf("%s\n", DriverLoadError().c_str());
        ++problems;
    }
    for (const std::string& finding : CheckDriverPrograms()) {
        std::printf("%s\n", finding.c_str());
        ++problems;
    }
    std::printf("%d drivers, %d instructions, %d formations, %d profiles: %d problem%s\n",
                static_cast<int>(g_driverSourceMap.drivers.size()), g_driverInstrCount, g_formationCount,
                g_profileCount, problems, problems == 1 ? "" : "s");
    return problems ? 1 : 0;
}
