// A temporary support folder for the driver loaders, with the program tables reset.
#pragma once

#include <cstdio>
#include <string>

#include "core/error_state.h"
#include "world/world_files.h"
#include "platform/base/files.h"
#include "pilots/driver_program.h"
#include "testsupport/temp_dir.h"

class DriverFiles {
public:
    DriverFiles() {
        // The opener captures this, so the object must stay where it is until the destructor
        // removes the opener.
        SetWorldFileOpener([this](const std::string& name, const char* mode) -> std::FILE* {
            std::string host = platform::ToHostPath(dir.str() + "/" + name);
            return std::fopen(host.c_str(), mode);
        });
        ClearErrorState();
        FreeDriverPrograms();
        FreeFormations();
    }
    // Runs before dir is destroyed, so the opener is gone before the folder object it uses. The
    // allocation gate is reset here too, as a test may have set one.
    ~DriverFiles() {
        SetWorldFileOpener(nullptr);
        SetDriverAllocationGate(nullptr);
        FreeDriverPrograms();
        FreeFormations();
        ClearErrorState();
    }
    void Write(const std::string& name, const std::string& text) { dir.Write(name, text); }
    // A fatal status with another message does not count.
    bool Failed() const { return g_StartupStatus == kStatusFatal && g_StartupMessageId == kDriverLoadMessage; }

    testsupport::TempDir dir;
};
