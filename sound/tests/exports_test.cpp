// The shared library: its exported names, its hidden insides, and the plain names at work.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string>

#include "testsupport/qtb_writer.h"
#include "testsupport/temp_dir.h"

namespace {

// Each test opens the built shared object afresh at run time and reaches it through this handle,
// so the tests see what its dynamic symbol table offers and not what a header promises.
class Exports : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = std::string(SKYREN_BINARY_DIR) + "/sound/libQUELTO.so";
        // RTLD_NOW binds all undefined functions at load, so a missing dependency fails here and
        // not at a later call. RTLD_LOCAL keeps the library's names out of the global scope.
        library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
    }
    void TearDown() override {
        // gtest runs this even when the assertion in SetUp failed, and then there is no handle to
        // close.
        if (library_ != nullptr) {
            dlclose(library_);
        }
    }
    template <typename F>
    F Get(const char* name) {
        // Nothing checks F against the real signature, so the caller must spell it exactly. An
        // absent name gives null, which must not be called.
        return reinterpret_cast<F>(dlsym(library_, name));
    }
    void* library_ = nullptr;
};

// Every name the library exports: the overloaded names and the plain ones.
const char* const kNames[] = {
    "QELT_C_init", "QELT_C_shutdown", "QELT_C_update", "QELT_C_pause", "QELT_C_resume", "QELT_C_panic",
    "QELT_C_readQTB", "QELT_C_freeQTB", "QELT_C_play", "QELT_C_stopSnd", "QELT_C_stopName",
    "QELT_C_statusSnd", "QELT_C_statusName", "QELT_C_version", "QELT_C_error", "QELT_C_diagnostics",
    "_Z9QELT_initmm", "_Z13QELT_shutdownv", "_Z11QELT_updatev", "_Z10QELT_pausev", "_Z11QELT_resumev",
    "_Z10QELT_panicv", "_Z12QELT_readQTBPc", "_Z12QELT_freeQTBPv", "_Z13QELT_writeQTBPc", "_Z9QELT_playPcPv",
    "_Z9QELT_stopl", "_Z9QELT_stopPcPv", "_Z11QELT_statusl", "_Z11QELT_statusPcPv", "_Z12QELT_versionPc",
    "_Z10QELT_errorPci", "_Z16QELT_diagnosticsv",
    "QELT_C_setParamSnd", "QELT_C_setParamName", "QELT_C_shiftParamSnd", "QELT_C_shiftParamName",
    "QELT_C_getParamSnd", "QELT_C_getParamName", "QELT_C_createQ", "QELT_C_addToQ", "QELT_C_playQ",
    "QELT_C_stopQ", "ZMTR_C_init", "ZMTR_C_shutdown", "ZMTR_C_readDO", "ZMTR_C_checkState", "ZMTR_C_panic",
    "QELT_SpeechInStart", "QELT_SpeechInData", "QELT_SpeechInStop", "QELT_SpeechInCleanupPacket",
    "QELT_SpeechOutData", "QELT_SpeechOutStop",
    "_Z13QELT_setParamhml", "_Z13QELT_setParamhmPcPv", "_Z15QELT_shiftParamhll", "_Z15QELT_shiftParamhlPcPv",
    "_Z13QELT_getParamhl", "_Z13QELT_getParamhPcPv", "_Z12QELT_createQv", "_Z11QELT_addToQlPcPv",
    "_Z10QELT_playQl", "_Z10QELT_stopQl", "_Z9ZMTR_initv", "_Z13ZMTR_shutdownv", "_Z11ZMTR_readDOPc",
    "_Z15ZMTR_checkStateli", "_Z10ZMTR_panicv"};

// The mangled names carry their parameter types: _Z9QELT_stopl is the nine-character QELT_stop
// taking a long. Changing a parameter type of an overload therefore fails here even if its name
// stays.
TEST_F(Exports, EveryNameIsThere) {
    const auto& names = kNames;
    for (const char* name : names) {
        EXPECT_NE(dlsym(library_, name), nullptr) << name;
    }
}

TEST_F(Exports, NothingElseIsExported) {
    // Every defined dynamic symbol of the library is one of kNames, apart from the linker's
    // own markers of its sections.
    const std::string command = "nm -D --defined-only " + std::string(SKYREN_BINARY_DIR) + "/sound/libQUELTO.so";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    const std::set<std::string> names(std::begin(kNames), std::end(kNames));
    const std::set<std::string> linker = {"__bss_start", "_edata", "_end", "_init", "_fini"};
    std::set<std::string> exported;
    char line[512];
    while (fgets(line, sizeof line, pipe) != nullptr) {
        std::string symbol(line);
        symbol.erase(symbol.find_last_not_of("\n") + 1);
        // nm prints address, type and name, so the text after the last space is the symbol.
        symbol = symbol.substr(symbol.find_last_of(' ') + 1);
        if (linker.count(symbol) == 0) {
            EXPECT_EQ(names.count(symbol), 1u) << symbol;
            exported.insert(symbol);
        }
    }
    pclose(pipe);
    // Each exported symbol was checked against kNames above, so equal sizes make the two sets the
    // same. If nm printed nothing, the set is empty and this fails too.
    EXPECT_EQ(exported.size(), names.size());
}

// These are mangled names of internals, such as quelto::g_lib and audio::Mixer::Render. Null also
// comes back for a name that does not exist, so the list must follow when an internal is renamed.
TEST_F(Exports, InsidesStayHidden) {
    for (const char* name : {"_ZN6quelto5g_libE", "_ZN6quelto13QELT_g_SPLaryE", "_ZN6quelto8SPL_playEPNS_3SndEi",
                             "_ZN5audio5Mixer6RenderEPvj"}) {
        EXPECT_EQ(dlsym(library_, name), nullptr) << name;
    }
}

TEST_F(Exports, PlainNamesPlayASound) {
    testsupport::TempDir dir;
    // Must come before init, since SDL reads the variable when its audio starts.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto init = Get<unsigned long (*)(unsigned long, unsigned long)>("QELT_C_init");
    auto read = Get<void* (*)(char*)>("QELT_C_readQTB");
    auto play = Get<long (*)(char*, void*)>("QELT_C_play");
    auto statusName = Get<int (*)(char*, void*)>("QELT_C_statusName");
    auto stopSnd = Get<int (*)(long)>("QELT_C_stopSnd");
    auto statusSnd = Get<int (*)(long)>("QELT_C_statusSnd");
    auto shutdown = Get<int (*)()>("QELT_C_shutdown");
    auto version = Get<void (*)(char*)>("QELT_C_version");
    ASSERT_EQ(init(0x103, 0), 0x103u | QELT_SILENT);  // the dummy driver sounds nothing, and says so
    testsupport::QtbSound loop;
    loop.name = "LOOP";
    // 0x80 is the loop bit kept alongside the priority, so the sound cannot run out before its
    // status is asked.
    loop.priority = 0x80;
    loop.data = testsupport::Pcm16(testsupport::Level(100, 1000));
    std::string path = dir.Write("a.qtb", testsupport::BuildQtb({loop})).string();
    void* file = read(path.data());
    ASSERT_NE(file, nullptr);
    char name[] = "LOOP";
    const long code = play(name, file);
    EXPECT_EQ(code, 0x10003);
    EXPECT_EQ(statusName(name, file), 4);
    EXPECT_EQ(stopSnd(code), 1);
    EXPECT_EQ(statusSnd(code), 1);
    // Eight characters and the closing zero; version is given no length, so the buffer must be
    // large enough.
    char build[9];
    version(build);
    EXPECT_EQ(std::string(build).size(), 8u);
    EXPECT_EQ(shutdown(), 1);
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
