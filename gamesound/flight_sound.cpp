/*
 * Gives a flight its sounds, choosing sample files by the plane's sound class word and the user's
 * switch for each kind of effect. InitFlight loads the samples through LoadSeries, which marks
 * those that loaded in enableMask_, then CreateInstances sets up playable instances in fixed
 * slots. During the flight the update calls read the aircraft and its neighbours through the
 * functions in sources_ and adjust volume and pitch. State flags record which loops are running,
 * so a loop is not started afresh on each call, and they must be cleared when the sounds are cut
 * off in another way.
 */
#include "gamesound/flight_sound.h"

#include <algorithm>
#include <cmath>

#include "aircraft/aircraft_types.h"
#include "core/game_clock.h"
#include "core/game_random.h"
#include "core/system.h"
#include "core/user.h"
#include "core/user_sound.h"
#include "gamesound/sample_records.h"
#include "platform/base/files.h"
#include "sim/model/aircraft_table.h"
#include "sim/model/flight_model.h"
#include "sim/model/player_slots.h"

CSRSound g_Sound;

namespace {

// The order is fixed: the values 0 to 19 index kindFactors_ and are the numbers passed to the user
// object's effect switches and volumes, so a new kind cannot be put in the middle.
enum Kind {
    kOtherPlane, kWind, kEngine, kGear, kFlaps, kGuns, kStall, kOil, kGStress, kExplosion,
    kCrash, kBail, kBombs, kHit, kLanding, kBuffeting, kHiRevEngine, kIdleEngine, kDive, kBayDoors
};

constexpr int kFileVolume = -1;  // the sample keeps the volume stored in its file
// Marks an unused entry of fileNames_; UnloadFiles skips entries that still hold it.
constexpr const char* kNoFile = "SRS_NO_FILE";

// A name's position decides its sample index: names[0] is loaded as sample 1, names[4] as sample
// 5. An empty name leaves that index without a sample.
struct EngineFile {
    const char* file;
    const char* names[5];  // run, high, low, start, stop ("" none)
};
// The engine files and their samples (indices 1 run, 2 high, 3 low, 4 start, 5 stop).
constexpr EngineFile kEngineFiles[] = {
    {"MERL___x.QTB", {"MRLN", "MRHI", "MRLO", "MRST", "PSTP"}},
    {"ALISON_x.QTB", {"ALSN", "ALHI", "ALLO", "ALST", "PSTP"}},
    {"BENZ___x.QTB", {"BENZ", "BEHI", "BELO", "BEST", "PSTP"}},
    {"INLINE_x.QTB", {"PENG", "PEHI", "PELO", "PSTR", "PSTP"}},
    {"JET____x.QTB", {"JENG", "", "", "JSTR", "JSTP"}},
    {"BRAD___x.QTB", {"BRDL", "BRHI", "BRLO", "BRST", "PSTP"}},
    {"PWRAD__x.QTB", {"PWRD", "PWHI", "PWLO", "PWST", "PSTP"}},
    {"RADIAL_x.QTB", {"RENG", "REHI", "RELO", "RSTR", "PSTP"}},
    {"VEHICL_x.QTB", {"VENG", "", "", "VSTR", "SHTF"}},
};
// These values index kEngineFiles, so both lists must keep the same order.
enum { kMerl, kAlison, kBenz, kInline, kJet, kBrad, kPwrad, kRadial, kVehicle };

// Engine class to the files it tries, in order (-1 ends).
constexpr int kClassFiles[10][5] = {
    {-1},                                // 0 no engine file
    {kMerl, kAlison, kBenz, kInline, -1}, // 1
    {kInline, -1},                       // 2
    {kJet, -1},                          // 3
    {kRadial, -1},                       // 4
    {kBrad, kPwrad, kRadial, -1},        // 5
    {kPwrad, kRadial, -1},               // 6
    {kAlison, kBenz, kInline, -1},       // 7
    {kVehicle, -1},                      // 8
    {kBenz, kInline, -1},                // 9
};

// The other-plane instances in the order of the previous volumes.
enum Other { kOSiren, kOInline, kORadial, kOJet, kOTruck, kOTank, kOMan, kOFighterGuns, kOHeavyGuns, kOCannon, kOtherCount };
// The instance slot of each.
constexpr int kOtherSlot[kOtherCount] = {28, 20, 21, 22, 23, 24, 29, 25, 26, 27};

// Brings an angle of 3600 units a turn into 0 to 3599. The remainder keeps the sign of the angle
// in C++, so -500 stays -500 and needs a full turn added to become 3100.
int32_t Reduce3600(int32_t angle) {
    angle %= 3600;
    return angle < 0 ? angle + 3600 : angle;
}

}  // namespace

// The default sources, which read the running simulation at the moment they are called. SetSources
// falls back on them for each function it is not given.
FlightSoundSources FlightModelSoundSources() {
    FlightSoundSources s;
    // Returns false with no current aircraft and leaves the view untouched; callers then give up
    // their update.
    s.aircraft = [](SoundAircraftView* v) {
        const Aircraft* a = g_pCurAircraft;
        if (!a) return false;
        v->type = a->type;
        v->crewStation = a->crewStation;
        v->airspeed = a->airspeed;
        v->throttleLever = a->throttleSetting;
        v->boost = a->boostOn != 0;
        // The first engine's damage stands for the whole aircraft, as one running loop is shared
        // by all engines.
        v->engineDamage = a->engineDamage[0];
        v->groundVehicle = (GetPlaneCapabilities(a->type) & kCapGroundVehicle) != 0;
        v->vehicleSpeed = a->groundSpeed;
        v->pitch = a->pitch;
        const PlaneData* d = GetPlaneData(a->type);
        // A plane without data gets 0, which ComputeTargetPitch takes as no overspeed and so never
        // divides by.
        v->referenceSpeed = d ? d->topSpeed : 0;
        return true;
    };
    s.otherPlanes = [](std::vector<HeardPlane>* out) {
        // Cleared before the aircraft is checked, so that without one the caller gets an empty
        // list and not the planes of the previous call.
        out->clear();
        const Aircraft* a = g_pCurAircraft;
        if (!a) return;
        // The count is held within the list's size because it bounds the indexing below.
        const int n = std::clamp<int>(g_PlayerSlotCount, 0, kPlayerSlotMax);
        for (int i = 0; i < n; ++i) {
            const PlayerSlot* p = g_PlayerSlotList[static_cast<size_t>(i)];
            if (!p || !p->active) continue;
            HeardPlane h;
            // The distance is taken in the slot's coarse units, so the aircraft's altitude is
            // scaled by 4/312 first: 3120 becomes 40.
            h.type = p->type;
            // World units: the slot's coarse position against the aircraft's.
            h.distance = static_cast<float>(ApproxDistance3(std::abs(p->coarseX - a->posX),
                                                            std::abs(p->coarseY - a->posY),
                                                            std::abs(p->coarseZ - a->altitude * 4 / 312)));
            h.pitch = p->pitch;
            h.flags = p->flags;
            h.firingUntil = p->soundUntil;
            out->push_back(h);
        }
    };
    // No tick is below an unsigned 0, so by default the test in UpdateOtherPlanes does not raise
    // the heavy guns.
    s.gunFireTick = [] { return 0u; };
    s.random = [](int32_t n) { return static_cast<int32_t>(GameRandom(static_cast<uint32_t>(n))); };
    return s;
}

CSRSound::CSRSound() : fileNames_(50, kNoFile) {
    sources_ = FlightModelSoundSources();
    // In previousOther_ -1 means the sound is not playing; 0 or more is the volume it was last
    // given.
    previousOther_.fill(-1);
    // The user object's music switches reach the sound manager.
    CUser::MusicLink link;
    // The links name the global g_Sound and not the object under construction, so the user's music
    // switches reach the global whichever CSRSound was made last.
    link.loadMusic = [] { g_Sound.LoadMusic(); };
    link.freeMusic = [] { g_Sound.FreeMusic(); };
    link.stopMusic = [] { g_Sound.StopMusic(); };
    CUser::SetMusicLink(link);
}

CSRSound::~CSRSound() = default;

// Lets a caller replace some of the sources and keep the rest. The gaps must be filled here
// because ComputeTargetPitch calls random without testing it.
void CSRSound::SetSources(const FlightSoundSources& sources) {
    const FlightSoundSources d = FlightModelSoundSources();
    sources_ = sources;
    if (!sources_.aircraft) sources_.aircraft = d.aircraft;
    if (!sources_.otherPlanes) sources_.otherPlanes = d.otherPlanes;
    if (!sources_.gunFireTick) sources_.gunFireTick = d.gunFireTick;
    if (!sources_.random) sources_.random = d.random;
}

int CSRSound::E() const { return g_User.GetEffectsVolume(); }

bool CSRSound::KindOn(int kind) const { return g_User.IsSoundEffectOn(kind) != 0; }

// The eighth character of a file name stands for the sound quality: MERL___x.QTB at quality 2
// becomes MERL___2.QTB, and a quality outside 0 to 3 gives 4. A name shorter than eight characters
// is left as it is.
std::string CSRSound::FilePath(const std::string& name) const {
    std::string file = name;
    if (file.size() >= 8) file[7] = static_cast<char>(quality_ >= 0 && quality_ <= 3 ? '0' + quality_ : '4');
    return soundDir_ + file;
}

bool CSRSound::EngineFileExists(const char* name) const { return platform::FileExists(FilePath(name)); }

// Forgets what is playing but stops nothing. Call it once the sounds are already silent; otherwise
// a loop still running would be taken as stopped and started again.
void CSRSound::ClearFlags() {
    gunState_.fill(0);
    buffetOn_ = gStressOn_ = gearMotorOn_ = engineRunning_ = highRevOn_ = idleOn_ = diveOn_ = sirenOn_ = 0;
    sirenLevel_ = 0;
}

// A missing or unreadable file is no error: its samples stay out of enableMask_ and the flight
// goes on without them.
void CSRSound::LoadSeries(const CSoundSeries& series) {
    const std::string path = FilePath(series.GetFileName());
    if (!platform::FileExists(path)) return;
    if (!LoadSoundFile(path)) return;
    // Recorded after the file has loaded, so that UnloadFiles asks to unload nothing that failed
    // here.
    fileNames_[static_cast<size_t>(series.GetFileSlot())] = path;
    for (int i = 0; i < series.GetCount(); ++i) {
        const int index = series.GetSampleIndex(i);
        if (LoadSample(path, series.GetSampleName(i), index, series.GetSampleVolume(i), -1, 64)) {
            // The shift needs a 64-bit one, since sample indices go up to 61.
            enableMask_ |= uint64_t{1} << index;
        }
    }
}

// Prepares the sounds of one flight and drops those of the one before. Returns 0 when the sound
// system is not ready, and 1 otherwise, even when the user has sound switched off and nothing is
// loaded.
int CSRSound::InitFlight(int planeType, int bombs, int quality) {
    if (!Ready()) return 0;
    active_ = 1;
    enableMask_ = 0;
    // Sound mode 0 does not return at once: the deletions below must still remove the previous
    // flight's samples and instances.
    if (g_User.GetSoundMode() == 0) active_ = 0;
    for (int i = 0; i <= 61; ++i) DeleteSample(i);
    for (int i = 0; i <= 29; ++i) DeleteInstance(i);
    fileNames_.assign(50, kNoFile);
    fileCount_ = 0;
    ClearFlags();
    // The user's setting for each kind in tenths, so 5 gives a factor of 0.5. SetEngineLevel may
    // later replace the engine's factor.
    for (int k = 0; k < 20; ++k) kindFactors_[static_cast<size_t>(k)] = static_cast<float>(g_User.GetSoundEffectVolume(k) / 10.0);
    enginePans_.fill(0);
    if (!active_) return 1;

    planeType_ = planeType;
    quality_ = quality;
    ClearFlags();
    previousOther_.fill(-1);
    soundDir_ = g_System.GetDir(kDirSounds) + "\\";
    const int e = E();
    auto vol = [&](int kind) { return static_cast<int>(e * F(kind)); };
    const uint32_t caps = GetPlaneCapabilities(planeType);
    // The class word packs one choice into each four bits, from the lowest up: engine class,
    // engine layout, cannon sample, cannon present, machine gun sample, machine gun present, flap
    // sample. A word ending in 0x24 means engine class 4 in layout 2.
    const uint32_t word = GetPlaneSoundClass(planeType);
    CSoundSeries s;

    if (KindOn(kExplosion)) {
        s.Reset("ACK____x.QTB", 0);
        s.Add("ACK1", 17, vol(kExplosion));
        s.Add("ACK2", 18, vol(kExplosion));
        s.Add("ACK3", 19, vol(kExplosion));
        LoadSeries(s);
        s.Reset("EXPL___x.QTB", 2);
        s.Add("EXP3", 32, kFileVolume);
        s.Add("EXP4", 33, kFileVolume);
        LoadSeries(s);
    }
    // No kind switch governs these four, so they are loaded at the plain effects volume whenever
    // sound is on.
    s.Reset("ANIM___x.QTB", 18);
    s.Add("BAAA", 43, e);
    s.Add("DADY", 44, e);
    s.Add("MOGY", 45, e);
    s.Add("MOOO", 46, e);
    LoadSeries(s);
    if (KindOn(kBail)) {
        s.Reset("BAIL___x.QTB", 1);
        s.Add("BAI1", 20, vol(kBail));
        s.Add("BAI3", 21, vol(kBail));
        s.Add("BLD1", 22, vol(kBail));
        s.Add("BLD2", 23, vol(kBail));
        LoadSeries(s);
    }
    if (KindOn(kCrash)) {
        s.Reset("CRSH___x.QTB", 3);
        s.Add("EXP2", 31, kFileVolume);
        LoadSeries(s);
    }
    if (KindOn(kHit)) {
        s.Reset("HITS___x.QTB", 4);
        s.Add("HIT1", 28, vol(kHit));
        s.Add("HIT2", 29, vol(kHit));
        s.Add("HIT3", 30, vol(kHit));
        LoadSeries(s);
    }
    if (KindOn(kLanding)) {
        s.Reset("LAND___x.QTB", 5);
        const char* names[] = {"LND1", "LND2", "LND3", "LND4", "LND5"};
        for (int i = 0; i < 5; ++i) s.Add(names[i], 34 + i, vol(kLanding));
        LoadSeries(s);
    }
    // The wind set.
    const int engineClass = static_cast<int>(word & 0xF);
    // Planes with this capability bit get wind and stress samples of their own and no dive, siren
    // or gear samples; the calls for those find their samples not enabled and do nothing.
    if (caps & 0x1) {
        if (KindOn(kWind)) {
            s.Reset("WIND1__x.QTB", 7);
            s.Add("WND2", 0, kFileVolume);
            LoadSeries(s);
        }
        if (KindOn(kGStress)) {
            s.Reset("STRS1__x.QTB", 8);
            s.Add("STR2", 16, kFileVolume);
            LoadSeries(s);
        }
    } else {
        if (KindOn(kWind)) {
            s.Reset("WIND2__x.QTB", 7);
            s.Add("WND1", 0, kFileVolume);
            LoadSeries(s);
        }
        if (KindOn(kDive)) {
            // A jet has no propeller to whistle in the dive.
            s.Reset("DIVE___x.QTB", 17);
            if (engineClass != 3) s.Add("DIVE", 41, kFileVolume);
            if (caps & kCapDiveSiren) s.Add("STUK", 42, kFileVolume);
            LoadSeries(s);
        }
        if (KindOn(kGStress)) {
            s.Reset("STRS2__x.QTB", 8);
            s.Add("STR1", 16, kFileVolume);
            LoadSeries(s);
        }
        if (KindOn(kGear)) {
            s.Reset("GEAR___x.QTB", 6);
            s.Add("GRLP", 7, kFileVolume);
            s.Add("GRLK", 8, vol(kGear));
            s.Add("GSCK", 9, vol(kGear));
            LoadSeries(s);
        }
    }
    // The stall set.
    const bool rear = (caps & 0x10) != 0;
    if (KindOn(kStall) || KindOn(kOil)) {
        s.Reset(rear ? "STALB__x.QTB" : "STALF__x.QTB", 10);
        const char* name = rear ? "STL2" : "STL1";
        // Stall and oil use the same recording, loaded under two indices so that each has its own
        // volume and can be switched off without the other.
        if (KindOn(kStall)) s.Add(name, 14, vol(kStall));
        if (KindOn(kOil)) s.Add(name, 15, vol(kOil));
        LoadSeries(s);
    }
    if (KindOn(kBuffeting)) {
        s.Reset(rear ? "BUFF_B_x.QTB" : "BUFF_F_x.QTB", 16);
        s.Add(rear ? "BUFB" : "BUFF", 40, kFileVolume);
        LoadSeries(s);
    }
    if (bombs != 0 && (KindOn(kBombs) || KindOn(kBayDoors))) {
        s.Reset("BOMB___x.QTB", 11);
        if (KindOn(kBombs)) {
            s.Add("BWH1", 24, vol(kBombs));
            s.Add("BWH2", 25, vol(kBombs));
            s.Add("BWH3", 26, vol(kBombs));
        }
        if (KindOn(kBayDoors)) s.Add("BBAY", 27, vol(kBayDoors));
        LoadSeries(s);
    }
    // The engine file: the first of the class's files that exists.
    if (KindOn(kEngine) && engineClass >= 1 && engineClass <= 9) {
        for (const int* f = kClassFiles[engineClass]; *f >= 0; ++f) {
            const EngineFile& ef = kEngineFiles[*f];
            if (!EngineFileExists(ef.file)) continue;
            s.Reset(ef.file, 15);
            for (int i = 0; i < 5; ++i) {
                // The jet and vehicle files name no high or low sample, so indices 2 and 3 stay
                // disabled and MixEngine leaves those two layers out.
                if (ef.names[i][0] != 0) s.Add(ef.names[i], 1 + i, kFileVolume);
            }
            if (*f == kVehicle) s.Add("GRND", 6, kFileVolume);
            LoadSeries(s);
            break;
        }
    }
    if (KindOn(kGuns)) {
        const int cannon = static_cast<int>((word >> 8) & 0xF);
        if (cannon >= 1 && cannon <= 3) {
            const char* file = cannon == 3 ? "CANTNK_x.QTB" : cannon == 2 ? "CANN2__x.QTB" : "CANN1__x.QTB";
            const char* name = cannon == 3 ? "CANN" : cannon == 2 ? "ACN2" : "ACN1";
            // Cannon choice 1 falls back to the second cannon's file when its own is absent. File
            // and sample name must change together, as the sample is looked up by name in that
            // file.
            if (cannon == 1 && !EngineFileExists(file)) {
                file = "CANN2__x.QTB";
                name = "ACN2";
            }
            s.Reset(file, 13);
            s.Add(name, 13, vol(kGuns));
            LoadSeries(s);
        }
        const int mg = static_cast<int>((word >> 16) & 0xF);
        if (mg == 1 || mg == 2) {
            // Choice 1 wants the 30CAL file and takes the 50CAL one if that is absent; choice 2
            // goes straight to 50CAL. The flaps below choose between their two files in the same
            // way.
            const bool rifle = mg == 1 && EngineFileExists("30CAL__x.QTB");
            s.Reset(rifle ? "30CAL__x.QTB" : "50CAL__x.QTB", 14);
            s.Add(rifle ? "MG30" : "MG50", 12, vol(kGuns));
            LoadSeries(s);
        }
    }
    if (KindOn(kFlaps)) {
        const int flap = static_cast<int>((word >> 24) & 0xF);
        if (flap == 1 || flap == 2) {
            const bool hyd = flap == 1 && EngineFileExists("FLAPHYDx.QTB");
            s.Reset(hyd ? "FLAPHYDx.QTB" : "FLAPMCHx.QTB", 12);
            s.Add(hyd ? "FLHY" : "FLNY", 10, vol(kFlaps));
            s.Add(hyd ? "FLHS" : "FLNS", 11, vol(kFlaps));
            LoadSeries(s);
        }
    }
    if (KindOn(kOtherPlane)) {
        s.Reset("OTHERP_x.QTB", 19);
        const char* names[] = {"NINL", "NRAD", "NJET", "NTRU", "NTAN", "NFGN", "NBGN", "NCAN", "NSTU", "NMAN"};
        for (int i = 0; i < 10; ++i) s.Add(names[i], 47 + i, vol(kOtherPlane));
        s.Add("RLMB", 59, vol(kOtherPlane));
        s.Add("RFEN", 60, vol(kOtherPlane));
        s.Add("RSHR", 61, vol(kOtherPlane));
        LoadSeries(s);
        // Samples 47 to 56 get instances 20 to 29 in the order of the names above. kOtherSlot
        // relies on this: NSTU is the ninth name, so the siren is found in slot 28.
        for (int n = 0; n < 10; ++n) CreateInstance(47 + n, 20 + n, e / 2, -1, 64);
    }
    // This must follow the loading, because the instances are built on the samples, and the engine
    // rate read next comes from sample 1.
    CreateInstances();
    engineRate_ = GetEngineRate();
    engineQuarter_ = engineRate_ / 4;
    // The user's hearing distance is capped at 3000.
    audibleDistance_ = std::min(g_User.GetAudibleDistance(), 3000);
    return 1;
}

void CSRSound::CreateInstances() {
    const int e = E();
    const uint32_t word = GetPlaneSoundClass(planeType_);
    const int layout = static_cast<int>((word >> 4) & 0xF);
    // Pan positions by layout, one for each engine: a layout of 2 puts its engines at 32 and 96, a
    // layout of 4 two at 16 and two at 80. The rows for 0 and 3 only keep the index equal to the
    // layout.
    static const int kPans[5][4] = {{0}, {64}, {32, 96}, {0}, {16, 16, 80, 80}};
    if (layout == 1 || layout == 2 || layout == 4) {
        for (int i = 0; i < layout; ++i) {
            // Slots 5 to 8 hold the running sample and 1 to 4 the starting sample of each engine.
            // RunEngine plays slot 5 alone for all of them.
            CreateInstance(1, 5 + i, e / 2, -1, kPans[layout][i]);
            CreateInstance(4, 1 + i, e / 2, -1, kPans[layout][i]);
            layoutPans_[static_cast<size_t>(i)] = kPans[layout][i];
        }
        // The high and low layers begin silent; MixEngine gives them a volume before it starts
        // them.
        CreateInstance(2, 9, 0, -1, 64);
        CreateInstance(3, 10, 0, -1, 64);
        engineCount_ = layout;
    }
    cannonPresent_ = ((word >> 12) & 0xF) != 0;
    gunPresent_ = ((word >> 20) & 0xF) != 0;
    CreateInstance(0, 0, e / 2, -1, 64);
    CreateInstance(39, 11, static_cast<int>(e / 2 * F(kHit)), -1, 64);
    CreateInstance(7, 12, static_cast<int>(e / 2 * F(kGear)), -1, 64);
    CreateInstance(31, 13, e / 2, -1, 64);
    CreateInstance(32, 14, e / 2, -1, 64);
    CreateInstance(33, 15, e / 2, -1, 64);
    CreateInstance(16, 16, e / 2, -1, 64);
    CreateInstance(40, 17, e / 2, -1, 64);
    CreateInstance(41, 18, e / 2, -1, 64);
    if (GetPlaneCapabilities(planeType_) & kCapDiveSiren) CreateInstance(42, 19, e / 2, -1, 64);
}

void CSRSound::UnloadFiles() {
    if (!Ready() || !active_) return;
    // Playback is stopped before the files and instances it uses are taken away.
    Panic();
    for (const std::string& name : fileNames_) {
        if (name != kNoFile) UnloadSoundFile(name);
    }
    // With the names reset, a second call finds no file left to unload.
    fileNames_.assign(50, kNoFile);
    for (int i = 0; i <= 29; ++i) DeleteInstance(i);
    enableMask_ = 0;
}

void CSRSound::StopAll() {
    Panic();
    for (int i = 0; i <= 29; ++i) {
        if (CInstance* in = InstanceAt(i)) in->playHandle = 0;
    }
    // The wind is started again straight away, at volume 0, because UpdateWind adjusts that loop
    // but never starts it. The other loops come back when their own calls find the flags cleared.
    StartWind();
    ClearFlags();
    previousOther_.fill(-1);
}

void CSRSound::PlayGated(int index) {
    if (Ready() && SampleEnabled(index)) PlaySample(index);
}

// Asks just that the sample exists, where PlayGated asks that it is enabled.
void CSRSound::PlayUngated(int index) {
    if (Ready() && Sample(index)) PlaySample(index);
}

void CSRSound::PlayHit(int n) {
    if (n < 0 || n > 2) return;
    // Sample 28 answers for 28 to 30, since the three hits are loaded together from one file.
    if (Ready() && SampleEnabled(28)) PlaySample(28 + n);
}

// Like the two explosions below, plays through an instance whose volume is set first, so that each
// event can bring its own loudness, scaled by the user's setting for the kind.
void CSRSound::PlayCrash(int volume) {
    if (!SampleEnabled(31)) return;
    SetInstanceVolume(13, static_cast<int>(volume * F(kCrash)));
    PlayInstance(13);
}
void CSRSound::PlayExplosion1(int volume) {
    if (!SampleEnabled(32)) return;
    SetInstanceVolume(14, static_cast<int>(volume * F(kExplosion)));
    PlayInstance(14);
}
void CSRSound::PlayExplosion2(int volume) {
    if (!SampleEnabled(33)) return;
    SetInstanceVolume(15, static_cast<int>(volume * F(kExplosion)));
    PlayInstance(15);
}

// ---- wind, dive, siren ----

void CSRSound::StartWind() {
    if (!SampleEnabled(0)) return;
    SetInstanceVolume(0, 0);
    // The pitch UpdateWind scales from.
    if (const CInstance* in = Instance(0)) windBasePitch_ = in->GetPitch();
    StopSample(0);
    PlayInstance(0);
}

void CSRSound::UpdateWind(int s) {
    const int e = E();
    if (SampleEnabled(0)) {
        // The volume grows with speed: with effects at 100 and s at 3750 it is 25 before the wind
        // setting is applied, and it is held at the effects volume however high the speed.
        const int v = std::min(static_cast<int>(static_cast<float>((e * s) / 2 / 7500) * F(kWind)), e);
        const int b = windBasePitch_;
        // The base pitch is reached at 7500 and the result kept between half and one and a half
        // times it, that is for speeds of 3750 to 11250. The product is taken in 64 bits so that
        // it cannot overflow.
        const int p = std::clamp(static_cast<int>(static_cast<int64_t>(s) * b / 7500), b / 2, 3 * b / 2);
        SetInstanceVolume(0, v);
        SetInstancePitch(0, p);
    }
    const uint32_t caps = GetPlaneCapabilities(planeType_);
    if (SampleEnabled(41)) {
        // The whistle starts above 300 and is at full volume from 350. With s at 10560 and the
        // factor 1.94, w is 320, which gives 40 of an effects volume of 100 before the dive
        // setting.
        const int w = static_cast<int>((s / 64) * ((caps & 0x20) ? 2.24 : 1.94));
        if (w > 300) {
            const int v = static_cast<int>(std::min(static_cast<int>((w - 300) / 50.0 * e), e) * F(kDive));
            if (!diveOn_) {
                PlayInstance(18);
                diveOn_ = 1;
            }
            SetInstanceVolume(18, v);
        } else if (diveOn_) {
            StopInstance(18);
            diveOn_ = 0;
        }
    }
    if ((caps & kCapDiveSiren) && SampleEnabled(42)) {
        SoundAircraftView a;
        if (!sources_.aircraft || !sources_.aircraft(&a)) return;
        const int32_t angle = Reduce3600(a.pitch);
        // Pitch is in 3600 units a turn, so -500 counts as 3100 and sounds the siren, while -300
        // counts as 3300 and does not.
        if (angle > 2100 && angle < 3300) {
            // The siren swells by 4 a call, reaching 100 after 25 calls, and dies away by 2 a
            // call. Its speed therefore depends on how often UpdateWind is called.
            sirenLevel_ = std::min(sirenLevel_ + 4, 100);
            SetInstanceVolume(19, static_cast<int>(sirenLevel_ * e * F(kDive) / 100.0));
            if (!sirenOn_) {
                PlayInstance(19);
                sirenOn_ = 1;
            }
        } else if (sirenOn_) {
            // Out of the dive the loop keeps playing while it fades and is stopped when the level
            // reaches 0.
            sirenLevel_ = std::max(sirenLevel_ - 2, 0);
            if (sirenLevel_ == 0) {
                StopInstance(19);
                sirenOn_ = 0;
            } else {
                SetInstanceVolume(19, static_cast<int>(sirenLevel_ * e * F(kDive) / 100.0));
            }
        }
    }
}

// ---- engines ----

int32_t CSRSound::GetEngineRate() {
    // The running sample's own pitch is the engine's full rate; 2500 stands in when no such sample
    // is loaded.
    const CSample* s = Sample(1);
    return (SampleEnabled(1) && s) ? s->GetPitch() : 2500;
}

int32_t CSRSound::StartEngine(int engine) {
    if (engine < 1 || engine > 4 || !SampleEnabled(4)) return 0;
    PlayInstance(engine);
    const CInstance* in = Instance(engine);
    const uint32_t d = in ? static_cast<uint32_t>(in->GetDuration()) : 0;
    // Nine tenths of the starting sample's length, so 1000 is returned as 900. A result of 0 also
    // covers an engine number outside 1 to 4 and a starting sample that is not enabled.
    return static_cast<int32_t>(d - d / 10);
}

void CSRSound::SetEngineStartVolume(int volume) {
    for (int i = 1; i <= engineCount_; ++i) SetInstanceVolume(i, static_cast<int>(volume * F(kEngine)));
}

void CSRSound::SetEngineLevel(int level) {
    const int e = E();
    if (e <= 0) return;
    // Worked out from the user's setting and not from the present factor, so repeated calls do not
    // pile up. With a setting of 8, effects at 100 and a level of 50 the factor becomes 0.4. The
    // check above keeps a volume of 0 from being divided by.
    kindFactors_[kEngine] = static_cast<float>(g_User.GetSoundEffectVolume(kEngine) / 10.0 * (static_cast<double>(level) / e));
}

// Adds one engine to the shared running sound; a pitch of -1 means the last target pitch. The
// sound is panned to the mean of the engines running so far: in a twin the first gives 32, and
// once the second joins at 96 the mean is 64.
void CSRSound::RunEngine(int engine, int pitch) {
    if (!SampleEnabled(1) || engine < 1 || engine > 4) return;
    if (pitch == -1) pitch = targetPitch_;
    // The engine's own pan of its layout (instance 5 carries the mean and is no guide).
    enginePans_[static_cast<size_t>(engine - 1)] = layoutPans_[static_cast<size_t>(engine - 1)];
    int sum = 0, count = 0;
    for (int i = 0; i < engineCount_ && i < 4; ++i) {
        // A pan of 0 marks an engine that has not been run yet, so no layout may use 0 as a real
        // position.
        if (enginePans_[static_cast<size_t>(i)] != 0) {
            sum += enginePans_[static_cast<size_t>(i)];
            ++count;
        }
    }
    const int pan = count ? sum / count : 64;
    SetInstancePitch(5, pitch);
    SetInstancePan(5, pan);
    SetInstancePan(9, pan);
    SetInstancePan(10, pan);
    if (!engineRunning_) {
        PlayInstance(5);
        engineRunning_ = 1;
    }
}

void CSRSound::StopEngines() {
    // Stops all engines together, as they share one loop. Clearing the applied pitch makes the
    // next MixEngine send its pitch again.
    appliedPitch_ = targetPitch_ = 0;
    if (SampleEnabled(1)) StopInstance(5);
    if (SampleEnabled(2)) StopInstance(9);
    if (SampleEnabled(3)) StopInstance(10);
    engineRunning_ = highRevOn_ = idleOn_ = 0;
    enginePans_.fill(0);
}

void CSRSound::ComputeTargetPitch(const SoundAircraftView& a) {
    const int32_t r = engineRate_, r4 = engineQuarter_;
    int32_t over = 0;
    // Speed beyond the reference raises the pitch: 440 against 400 gives 4 points, and boost adds
    // 10 more.
    if (a.referenceSpeed > 0 && a.airspeed > a.referenceSpeed) over = (a.airspeed - a.referenceSpeed) * 40 / a.referenceSpeed;
    if (a.boost) over += 10;
    const double k = (over + 95) / 100.0;
    const double f = a.groundVehicle ? 1 - k * (a.vehicleSpeed / 6000.0) : 1 - k * (a.throttleLever / 200.0);
    // The offset runs from minus a quarter of the rate upwards. At a rate of 2500 a closed
    // throttle gives -625 and a pitch of 1875; a lever of 200 without overspeed gives -31 and
    // 2469.
    const int16_t p = static_cast<int16_t>(static_cast<int32_t>(-r4 * f));
    if (a.engineDamage == 0) {
        targetPitch_ = r + p;
        return;
    }
    // A damaged engine wanders: at random intervals it gets a new target below its proper pitch
    // and drifts towards it.
    const uint32_t now = g_gameTick;
    if (now > wanderNext_) {
        wanderLast_ = now;
        wanderNext_ = now + static_cast<uint32_t>(sources_.random(180));
        const int32_t d = a.engineDamage;
        // More damage lowers the target further: at 5000 the random bound is 425 and another 10 is
        // taken off. It cannot fall below minus a quarter of the rate, the pitch of a closed
        // throttle.
        wanderTarget_ = std::max<int32_t>(p - sources_.random(d * 50 / 10000 + 400) - d / 500, -r4);
        // The first wander starts from the undamaged offset, so the pitch does not jump when the
        // damage occurs.
        if (wanderOffset_ == 0) wanderOffset_ = p;
    }
    // At most 40 a call, and never past the target, so the change is heard as a glide.
    if (wanderOffset_ < wanderTarget_) wanderOffset_ = std::min(wanderOffset_ + 40, wanderTarget_);
    else if (wanderOffset_ > wanderTarget_) wanderOffset_ = std::max(wanderOffset_ - 40, wanderTarget_);
    targetPitch_ = r + wanderOffset_;
}

void CSRSound::MixEngine(int throttle) {
    if (!SampleEnabled(1)) return;
    SoundAircraftView a;
    if (!sources_.aircraft || !sources_.aircraft(&a)) return;
    // The caller's throttle replaces the lever read from the aircraft, so pitch and volume follow
    // the same value.
    a.throttleLever = throttle;
    ComputeTargetPitch(a);
    if (targetPitch_ != appliedPitch_) {
        SetInstancePitch(5, targetPitch_);
        appliedPitch_ = targetPitch_;
    }
    const int e = E();
    double f = throttle / 200.0;
    if (a.boost) f += 0.1;
    // The running loop is never silent at idle: a closed throttle gives 0.33 of the volume, 200
    // gives 0.93 and 200 with boost 0.99.
    SetInstanceVolume(5, static_cast<int>(((f / 1.1) * 0.66 + 0.33) * e * F(kEngine)));
    if (SampleEnabled(2)) {
        if (f > 0.7) {
            // The high layer fades in above 0.7 and is full at 1.1, which takes full throttle and
            // boost. Between 0.5 and 0.7 neither this nor the idle layer sounds.
            SetInstanceVolume(9, static_cast<int>((f - 0.7) / 0.4 * e * F(kHiRevEngine)));
            if (!highRevOn_ && engineRunning_) PlayInstance(9);
            highRevOn_ = 1;
        } else if (highRevOn_) {
            StopInstance(9);
            highRevOn_ = 0;
        }
    }
    if (SampleEnabled(3)) {
        if (f < 0.5) {
            // The idle layer grows as the throttle closes, to at most 0.6 of the volume; at a
            // quarter throttle it is 0.3.
            SetInstanceVolume(10, static_cast<int>((0.5 - f) / 0.5 * e * F(kIdleEngine) * 0.6));
            if (!idleOn_ && engineRunning_) {
                PlayInstance(10);
                idleOn_ = 1;
            }
        } else if (idleOn_) {
            StopInstance(10);
            idleOn_ = 0;
        }
    }
}

// ---- g-stress, buffet, gear ----

void CSRSound::UpdateGStress(int g) {
    if (!SampleEnabled(16)) return;
    if (gStressOn_) SetInstanceVolume(16, static_cast<int>(g * F(kGStress)));
    // The level passed in is both the loudness and the switch: from 10 the loop runs, below 10 it
    // stops. The test is on the level before the user's setting is applied.
    if (g < 10) {
        StopGStress();
    } else if (!gStressOn_) {
        PlayInstance(16);
        SetInstanceVolume(16, static_cast<int>(g * F(kGStress)));
        gStressOn_ = 1;
    }
}

void CSRSound::StopGStress() {
    if (!gStressOn_) return;
    StopInstance(16);
    gStressOn_ = 0;
}

void CSRSound::UpdateBuffet(int percent) {
    if (!SampleEnabled(40)) return;
    // Here the effects volume is part of the threshold: 30 percent at volume 50 gives 15 and
    // sounds, while 18 percent gives 9 and stops the loop.
    const int b = ((percent * E()) / 2) * 2 / 100;
    if (buffetOn_) SetInstanceVolume(17, static_cast<int>(b * F(kBuffeting)));
    if (b < 10) {
        StopBuffet();
    } else if (!buffetOn_) {
        SetInstanceVolume(17, static_cast<int>(b * F(kBuffeting)));
        PlayInstance(17);
        buffetOn_ = 1;
    }
}

void CSRSound::StopBuffet() {
    if (!buffetOn_) return;
    StopSample(40);
    buffetOn_ = 0;
}

void CSRSound::StartGearMotor() {
    // The flag keeps repeated calls from starting the sample again while the gear is moving.
    if (!SampleEnabled(7) || gearMotorOn_) return;
    PlaySample(7);
    gearMotorOn_ = 1;
}

void CSRSound::StopGearMotor() {
    if (!SampleEnabled(7)) return;
    StopSample(7);
    gearMotorOn_ = 0;
}

// ---- guns ----

void CSRSound::PlayGuns() {
    if (!Ready() || !active_) return;
    SoundAircraftView a;
    if (!sources_.aircraft || !sources_.aircraft(&a)) return;
    // Guards the division below when the aircraft reports no guns.
    const int total = a.gunsTotal > 0 ? a.gunsTotal : 1;
    // One gun is never faint: the volume goes from half upwards with the share of guns firing, so
    // 4 of 8 give 0.75 and all 8 give 1.
    const int v = static_cast<int>(E() * F(kGuns) * 0.5 * (static_cast<double>(a.gunsFiring) / total + 1.0));
    const bool cannonTrigger = a.triggerSelection == 3 || a.triggerSelection == 4;
    // While a sample is playing, a changed burst counter is what makes it start again from the
    // beginning; with the same counter it is left to run.
    const bool newBurst = a.burstCounter != lastBurst_;
    if (cannonPresent_ && SampleEnabled(13)) {
        if (!gunState_[1]) {
            // For type 30 the crew station decides and not the trigger selection: station 1 sounds
            // the cannon, the others the machine gun.
            if (a.type == 30) {
                if (a.crewStation == 1) {
                    PlaySample(13);
                    gunState_[1] = 1;
                }
            } else if (cannonTrigger) {
                SetSampleVolume(13, v);
                PlaySample(13);
                gunState_[1] = 1;
            }
        } else if (newBurst) {
            StopSample(13);
            if (cannonTrigger) {
                SetSampleVolume(13, v);
                PlaySample(13);
            } else {
                // The new burst is not a cannon burst, so the cannon counts as silent and may
                // start afresh later.
                gunState_[1] = 0;
            }
        }
    }
    if (gunPresent_ && SampleEnabled(12)) {
        if (!gunState_[0]) {
            if (a.type == 30) {
                if (a.crewStation != 1) PlaySample(12);
            } else {
                SetSampleVolume(12, v);
                PlaySample(12);
            }
            gunState_[0] = 1;
        } else if (newBurst && a.type != 30) {
            StopSample(12);
            SetSampleVolume(12, v);
            PlaySample(12);
        }
    }
    lastBurst_ = a.burstCounter;
}

void CSRSound::StopGuns() {
    if (gunState_[1]) StopSample(13);
    if (gunState_[0]) StopSample(12);
    gunState_.fill(0);
}

// ---- other planes ----

void CSRSound::UpdateOtherPlanes() {
    if (!Ready() || !active_ || !KindOn(kOtherPlane)) return;
    const float L = static_cast<float>(audibleDistance_);
    const int e = E();
    struct Take {
        float best;
        bool taken = false;
        int volume = 0, pitch = 0;
    };
    std::array<Take, kOtherCount> t;
    // One past the limit, so the first plane in range always wins a kind; after that only a nearer
    // one replaces it.
    for (auto& x : t) x.best = L + 1;
    const uint32_t now = g_gameTick;
    if (sources_.gunFireTick && now < sources_.gunFireTick()) {
        // Distance 0 cannot be beaten by a plane below, and 11025 is the pitch the distance
        // formula gives at 0.
        t[kOHeavyGuns] = {0, true, static_cast<int>(e * F(kOtherPlane)), 11025};
    }
    heard_.clear();
    if (sources_.otherPlanes) sources_.otherPlanes(&heard_);
    for (const HeardPlane& p : heard_) {
        if (p.flags & 0x200) continue;
        // Distances shrink by a third, so with a limit of 3000 planes are heard out to 4500.
        const float d = p.distance * 2 / 3;
        // Ends the whole scan and not just this plane, so it counts on the source listing the
        // planes nearest first.
        if (d >= L) break;
        // Volume falls evenly to nothing at the limit and the pitch drops from 11025 to 9025. With
        // a limit of 3000, a plane at 2250 counts as 1500 away and gets half volume and a pitch of
        // 10025.
        const int V = static_cast<int>((L - d) / L * e * F(kOtherPlane));
        const int Z = static_cast<int>((L - d) / L * 2000 + 9025);
        auto take = [&](int n, int volume) {
            if (d < t[static_cast<size_t>(n)].best) t[static_cast<size_t>(n)] = {d, true, volume, Z};
        };
        const uint32_t caps = GetPlaneCapabilities(p.type);
        const uint32_t word = GetPlaneSoundClass(p.type);
        if ((caps & kCapDiveSiren) && d < t[kOSiren].best) {
            const int32_t angle = Reduce3600(p.pitch);
            if (angle > 2100 && angle < 3300) {
                const int prev = previousOther_[kOSiren];
                // The siren moves by at most 4 a call towards the volume its distance calls for:
                // with a target of 40 it goes 3, 7, 11 and so on.
                int v = prev < 0 ? std::min(3, V) : (V > prev ? std::min(prev + 4, V) : std::max(prev - 4, V));
                t[kOSiren] = {d, true, v, Z};
            }
        }
        if (static_cast<int32_t>(now) < p.firingUntil) {
            // A plane that has both is heard by its machine guns; the cannon sounds for planes
            // without any.
            if (((word >> 16) & 0xF) != 0) take((caps & 0x10) ? kOHeavyGuns : kOFighterGuns, V);
            else if (((word >> 8) & 0xF) != 0) take(kOCannon, V);
        }
        const int cls = static_cast<int>(word & 0xF);
        if (cls == 0) {
            if (p.type == 19 || p.type == 20) take(kOMan, V / 2);
        } else if (p.engineRunning) {
            // Engine classes are grouped into one inline, one radial and one jet sound. Class 8 is
            // split by type, and a type not listed there stays silent.
            switch (cls) {
            case 1: case 2: case 7: case 9: take(kOInline, V); break;
            case 4: case 5: case 6: take(kORadial, V); break;
            case 3: take(kOJet, V); break;
            case 8:
                if (p.type == 9 || p.type == 34) take(kOTruck, V);
                else if (p.type == 30 || p.type == 32) take(kOTank, V);
                break;
            default: break;
            }
        }
    }
    static constexpr int kOrder[kOtherCount] = {kOInline, kORadial, kOJet, kOTank, kOTruck, kOMan,
                                                kOFighterGuns, kOHeavyGuns, kOCannon, kOSiren};
    for (int n : kOrder) {
        const Take& x = t[static_cast<size_t>(n)];
        const int slot = kOtherSlot[n];
        int16_t& prev = previousOther_[static_cast<size_t>(n)];
        if (x.taken) {
            // Pitch and volume are set before the instance is played, so it does not begin with
            // values left from another plane. A sound already playing is only adjusted.
            SetInstancePitch(slot, x.pitch);
            SetInstanceVolume(slot, x.volume);
            if (prev == -1) PlayInstance(slot);
            prev = static_cast<int16_t>(x.volume);
        } else {
            // No plane claimed this kind on this call, so its loop stops and -1 lets it start
            // again later. A stored volume of 0 still counts as playing.
            if (prev >= 0) StopInstance(slot);
            prev = -1;
        }
    }
}
