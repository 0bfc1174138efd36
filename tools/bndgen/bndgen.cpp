// bndgen KEYNAMES BINDINGS OUTDIR: writes the six binding files compiled from the readable
// key names and bindings.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "testsupport/binding_source.h"

namespace {

// Returns false, leaving out untouched, when the file cannot be opened. Binary mode keeps line
// endings as they are on disk.
bool ReadText(const char* path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *out = s.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bndgen KEYNAMES BINDINGS OUTDIR\n");
        return 2;
    }
    std::string names, source;
    // The second read is skipped once the first fails, so the message names both paths.
    if (!ReadText(argv[1], &names) || !ReadText(argv[2], &source)) {
        std::fprintf(stderr, "bndgen: cannot read %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    const BindingSourceResult r = CompileBindingSource(names, source);
    // Checked before any output is opened, so a source that fails to compile leaves existing
    // binding files as they were.
    if (!r.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[2], r.error.c_str());
        return 1;
    }
    for (int i = 0; i < kBindingSets; ++i) {
        // OUTDIR must already exist, as fopen creates no directories.
        const std::string path = std::string(argv[3]) + "/" + kBindingFiles[static_cast<size_t>(i)];
        const std::vector<uint8_t> bytes = WriteKeyBindingFile(r.sets[static_cast<size_t>(i)]);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        // The fclose result counts too, because buffered bytes may reach the disk only then, and a
        // full disk can first show up there.
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "bndgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
