/*
 * Flies a scripted headless flight and captures what the sound library mixes for it. The sound
 * manager is started on a manual clock, and a callback on each tick applies the throttle and the
 * guns, then steps the clock by that tick's share of frames. The collected bytes become 16-bit
 * samples, which WriteFlightSoundWav can save. The sound manager and the audio backend are global,
 * so they have to be released before the local clock goes away.
 */
#include "testsupport/flight_sound_render.h"

#include <cstdio>

#include "core/system.h"
#include "core/user.h"
#include "flight/flight_sound.h"
#include "gamesound/flight_sound.h"
#include "platform/audio/driver.h"
#include "sim/model/aircraft_table.h"
#include "sound/library.h"
#include "testsupport/headless_flight.h"

FlightSoundTrack RenderHeadlessFlightSound(const FlightSoundScript& script) {
    FlightSoundTrack t;
    t.rate = script.rate;
    // Checked before the backend is replaced, so this return has nothing to undo.
    if (!g_System.SetDir(kDirSounds, script.soundDir)) {
        t.error = "the sound folder " + script.soundDir + " cannot be used";
        return t;
    }
    audio::ManualClockBackend clock;
    audio::UseBackend(&clock);
    quelto::g_lib.digFreq = script.rate;
    // Shut down first, so that Init starts afresh with the manual clock and the rate set above.
    g_Sound.Shutdown();
    if (g_Sound.Init(0) != 1 || !g_Sound.Ready()) {
        t.error = "the sound library did not start";
        audio::UseBackend(nullptr);
        return t;
    }
    HeadlessFlightOptions o;
    o.seed = script.seed;
    o.aircraft = script.aircraft;
    o.tickLimit = script.seconds * 60;
    o.sound = true;
    // Outside the lever range 0..200, so the first tick with an aircraft always sends an engine
    // mix.
    int lastThrottle = -1;
    bool wasFiring = false;
    o.onTick = [&](int tick) {
        const double s = tick / 60.0;
        int lever = 0;
        // The last stage that has begun wins, so the stages must be in rising order of time. At 4
        // seconds the default script passes 40 and ends on 120; before the first stage the lever
        // is 0.
        for (const auto& [from, value] : script.throttle) {
            if (s >= from) lever = value;
        }
        Aircraft* own = g_aircraft[0];
        if (own && lever != lastThrottle) {
            // What the controls do when the player moves the throttle lever.
            own->throttleSetting = static_cast<int16_t>(lever);
            own->throttleLever = static_cast<int16_t>(lever);
            PlayFlightSound(FlightSound::EngineMix, lever);
            lastThrottle = lever;
        }
        // The start is included and the end is not: 8.0 to 9.5 fires on ticks 480 to 569, and tick
        // 570 sends StopGuns.
        const bool firing = s >= script.gunsFrom && s < script.gunsTo;
        // What the guns do while the trigger is held, and when it is let go.
        if (firing) PlayFlightSound(FlightSound::Guns, 0);
        else if (wasFiring) PlayFlightSound(FlightSound::StopGuns, 0);
        wasFiring = firing;
        // The difference of two running totals keeps the rounding from adding up: at 22050 the
        // ticks get 367, 368, 367 and so on, exactly 22050 in 60 ticks. The 64-bit product avoids
        // overflow.
        const uint32_t frames = static_cast<uint32_t>((tick + 1) * static_cast<int64_t>(script.rate) / 60 -
                                                      tick * static_cast<int64_t>(script.rate) / 60);
        // Stepped after the sound calls, so this tick's changes are already in its frames.
        clock.Step(frames);
        t.throttle.push_back(lever);
        t.firing.push_back(firing);
        t.enginePitch.push_back(g_Sound.AppliedEnginePitch());
    };
    const HeadlessFlightResult r = RunHeadlessFlight(o);
    // An error does not end the work here; what was mixed until then is still returned.
    if (!r.error.empty()) t.error = r.error;
    const auto& bytes = clock.output();
    t.stereo.resize(bytes.size() / 2);
    for (size_t i = 0; i < t.stereo.size(); ++i) {
        // Low byte first: 0x34 and 0x12 make 0x1234.
        t.stereo[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    // The manager is closed while its backend still exists, and then the global pointer to the
    // local clock is dropped.
    g_Sound.Shutdown();
    audio::UseBackend(nullptr);
    return t;
}

bool WriteFlightSoundWav(const std::string& path, const FlightSoundTrack& track) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // Written byte by byte, so the file is little-endian on any host.
    auto u32 = [&](uint32_t v) {
        const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    auto u16 = [&](uint16_t v) {
        const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
        std::fwrite(b, 1, 2, f);
    };
    const uint32_t bytes = static_cast<uint32_t>(track.stereo.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The size leaves out the first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for the
    // data header make 36.
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(2);
    u32(static_cast<uint32_t>(track.rate));
    // Bytes per second, at two channels of two bytes each: 22050 gives 88200.
    u32(static_cast<uint32_t>(track.rate) * 4);
    u16(4);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    for (int16_t v : track.stereo) u16(static_cast<uint16_t>(v));
    // Read before fclose, after which f is no longer valid. fclose can fail too, when it writes
    // out the last buffered data.
    const bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}
