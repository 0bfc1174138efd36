/*
 * Plays a recorded film back as a flight, driving the world only through calls on
 * FilmPlaybackWorld. Open checks the head, Begin reads the opening records and resets the flight,
 * and Step then runs once a frame: it resolves a pending seek, blinks the film's objects, applies
 * the records that are due and places the own aircraft. A record is due at origin plus its time,
 * and origin moves to the current tick at a film break, a theater record or a seek. The file
 * position is shared state, so code that reads ahead has to put it back.
 */
#include "films/film_player.h"

#include <algorithm>
#include <cstring>

#include "films/film_recorder.h"
#include "platform/base/files.h"

// Loops rather than wrapping once, so a value several turns out also comes back. Both ends stay as
// they are: 1800 and -1800 are left alone, while 3500 becomes -100.
int32_t FilmWrapTenths(int32_t d) {
    while (d > 1800) d -= 3600;
    while (d < -1800) d += 3600;
    return d;
}

bool FilmKeyAllowed(int scanCode) {
    // Without this test the mask below would let larger numbers through: 0x119 would be taken as
    // 0x19. Within the range a release such as 0x99 passes together with its press 0x19.
    if (scanCode < 0 || scanCode > 0xFF) return false;
    switch (scanCode & 0x7F) {  // a press, or its release (bit 7)
        case 0x19:  // P: pause
        case 0x3B:  // F1: help
        case 0x3F:  // F5, F6, F7: layouts
        case 0x40:
        case 0x41:
        case 0x43:  // F9: next plane
        case 0x44:  // F10: map
        case 0x0C:  // - and =: slower, faster
        case 0x0D:
        case 0x1A:  // [ and ]: seek back, seek forward
        case 0x1B:
            return true;
        default:
            // The numeric pad's view keys.
            return (scanCode & 0x7F) >= 0x47 && (scanCode & 0x7F) <= 0x53;
    }
}

// A null world is replaced by the do-nothing none_, so the calls on world_ need no null test.
// Three record buffers are kept because ApplyPosition reads ahead while the record being applied
// still lies in record_, and may need an altered copy of it as well.
FilmPlayback::FilmPlayback(FilmPlaybackWorld* world)
    : world_(world ? world : &none_),
      record_(std::make_unique<FilmRecord>()),
      ahead_(std::make_unique<FilmRecord>()),
      moved_(std::make_unique<FilmRecord>()) {}

FilmPlayback::~FilmPlayback() { Close(); }

void FilmPlayback::Close() {
    if (file_) {
        // The shared handle is cleared only when it is this player's own; otherwise closing a
        // player would detach a film that something else holds open. Calling Close twice is
        // harmless because file_ is null after the first call.
        if (g_Film.file == file_) g_Film.file = nullptr;
        std::fclose(file_);
    }
    file_ = nullptr;
}

FilmPlayback::OpenResult FilmPlayback::Open(const std::string& path) {
    // The player's own film goes first, or its handle in g_Film would make the test below refuse
    // the new one.
    Close();
    // The film module reads the open film (get_next_frame); a film being recorded holds it.
    if (g_Film.file) return OpenResult::CannotOpen;
    file_ = std::fopen(platform::ToHostPath(path).c_str(), "rb");
    if (!file_) return OpenResult::CannotOpen;
    g_Film.file = file_;
    FilmHead head;
    if (!FilmReadHead(file_, &head)) {
        Close();
        return OpenResult::NotAFilm;
    }
    version = head.version;
    headerEnd = head.recordsOffset;
    if (version < kFilmCurrentVersion) {
        Close();
        return OpenResult::OutOfDate;
    }
    return OpenResult::Ok;
}

std::string FilmPromptText(const char* text, int32_t length) {
    std::string out;
    // A null text or a negative length gives an empty string, and the length is capped at
    // kFilmMaxData. The loop also stops at a 0 byte, so the text may be shorter than its length
    // says.
    const size_t n = text ? std::min<size_t>(static_cast<size_t>(std::max<int32_t>(length, 0)), kFilmMaxData) : 0;
    for (size_t i = 0; i < n && text[i] != 0; ++i) {
        char c = text[i];
        // A backslash with nothing after it fails this test and is kept as an ordinary character.
        if (c == '\\' && i + 1 < n && text[i + 1] != 0) {
            // A backslash gives the next character as it is, "\n" a line feed.
            c = text[++i];
            if (c == 'n') {
                out += '\n';
                continue;
            }
        }
        // The cast matters where char is signed: bytes from 128 up would be negative, hence below
        // 32, and would turn into spaces.
        out += static_cast<unsigned char>(c) < 32 ? ' ' : c;
    }
    return out;
}

void FilmPlayback::Say(const std::string& text) {
    if (!text.empty()) world_->Message(text);
}

// The first reason given is kept and shown; later ones are ignored. An empty reason ends the film
// silently, as at a regular end record.
void FilmPlayback::End(const std::string& why) {
    ended = true;
    interpolating = false;
    if (!why.empty() && endMessage.empty()) {
        endMessage = why;
        Say(why);
    }
}

int FilmPlayback::NextFrame(FilmRecord* r, int expected) {
    // get_next_frame reads from g_Film, not from file_, so reading goes on only while both are the
    // same film. The error is also stored in the record because PlayRecords tests r->kind.
    if (!file_ || g_Film.file != file_) {
        r->kind = kFilmError;
        return kFilmError;
    }
    // The records' times come back against the game tick from this stretch's origin.
    g_Film.origin = origin;
    return get_next_frame(r, expected);
}

bool FilmPlayback::Read(FilmRecord* r, int expected) { return NextFrame(r, expected) != kFilmError; }

bool FilmPlayback::LoadTheater(const FilmRecord::Theater& t) {
    if (!FilmIsPlainFileName(t.terrain) || !FilmIsPlainFileName(t.objects)) {
        End(kFilmTheaterRefused);
        return false;
    }
    if (!world_->LoadTheater(t)) {
        End(kFilmTheaterFailed);
        return false;
    }
    return true;
}

bool FilmPlayback::Begin(uint32_t now) {
    ended = false;
    endMessage.clear();
    if (!file_) {
        End("The film cannot be opened.");
        return false;
    }
    // The origin has to be set before the first Read, since NextFrame hands it to the reader.
    origin = displayBase = lastPosition = now;
    if (std::fseek(file_, headerEnd, SEEK_SET) != 0) {
        End("The film cannot be read.");
        return false;
    }
    FilmRecord& r = *record_;
    if (!Read(&r, kFilmStart)) {
        End("The film cannot be read.");
        return false;
    }
    // These values are copied out at once because the next Read overwrites the same buffer.
    ownType = r.start.aircraftType;
    ownStation = r.start.crewStation;
    recordedX = r.start.x;
    recordedY = r.start.y;
    recordedZ = r.start.z;
    if (!Read(&r, kFilmStreamMode) || !Read(&r, kFilmTheater)) {
        End("The film cannot be read.");
        return false;
    }
    if (!LoadTheater(r.theater)) return false;
    // Rewound so that the first PlayRecords passes these records through Apply too; that is how
    // the opening start record becomes the first seek point.
    std::fseek(file_, headerEnd, SEEK_SET);
    // The recorded type counts from 1 and ResetFlight gets it counted from 0, so type 1 is passed
    // as 0.
    world_->ResetFlight(ownType - 1, ownStation, now);
    interpolating = seeking = seekForward = seekBack = paused = clearView = false;
    seekCount_ = 0;
    latestSeekSeconds_ = 0;
    ratioNumerator = ratioDenominator = 1;
    std::fill(std::begin(remainders), std::end(remainders), 0);
    std::fill(std::begin(objects_), std::end(objects_), FilmObject{});
    // Set directly, not through SetControlsReleased, so values held from an earlier run are
    // dropped instead of being applied to the new flight.
    released_ = false;
    held_.clear();
    return true;
}

// Applies records until it reads one that is not due yet, then seeks back to where that one began
// so that the next call reads it again.
bool FilmPlayback::PlayRecords(uint32_t now) {
    if (ended) return true;
    FilmRecord& r = *record_;
    long before = std::ftell(file_);
    Read(&r, -1);
    uint32_t due = origin + static_cast<uint32_t>(r.time);
    // The signed difference keeps working when the tick counter wraps: with now 0xFFFFFFFE and due
    // 5 it is 7, so the record still waits.
    while (r.kind == kFilmError || static_cast<int32_t>(due - now) <= 0) {
        if (r.kind == kFilmError) {
            End("");
            return true;
        }
        Apply(r, before, now);
        if (ended) return true;
        before = std::ftell(file_);
        Read(&r, -1);
        // A start record opens a new stretch with its own origin, so its time is not measured
        // against the old one; it is due immediately.
        due = r.kind == kFilmStart ? now : origin + static_cast<uint32_t>(r.time);
    }
    std::fseek(file_, before, SEEK_SET);
    return false;
}

// Carries out one record. `before` is the file offset where the record begins, which a start
// record stores as its seek point.
void FilmPlayback::Apply(const FilmRecord& r, long before, uint32_t now) {
    switch (r.kind) {
        case kFilmStart:
            // A forward seek is only fast playback, and it finishes at the next start record,
            // where normal speed returns.
            if (seeking && seekForward) {
                seekForward = seeking = false;
                ratioNumerator = ratioDenominator = 1;
                world_->TimeRatio(1, 1);
            }
            AddSeekPoint(before, FilmSeconds(now));
            origin = now;
            if (released_) Lock();
            recordedX = r.start.x;
            recordedY = r.start.y;
            recordedZ = r.start.z;
            std::fill(std::begin(remainders), std::end(remainders), 0);
            if (interpolating) {
                clearView = true;
                interpolating = false;
            }
            if (r.start.aircraftType != ownType || r.start.crewStation != ownStation) {
                ownType = r.start.aircraftType;
                ownStation = r.start.crewStation;
                world_->ResetFlight(ownType - 1, ownStation, now);
            }
            break;
        case kFilmEnd:
        case kFilmError:
            End("");
            break;
        case kFilmPosition:
        case kFilmStationPosition:
            // The record's own due tick is passed, not just now, so that motion is timed from the
            // recorded moment and not from the frame that happened to read it.
            ApplyPosition(r, origin + static_cast<uint32_t>(r.time), now);
            break;
        case kFilmHostLine:
            world_->HostLine(r);
            break;
        case kFilmGunfire:
            if (!released_) world_->Gunfire(now);
            break;
        case kFilmText:
            Say(std::string(reinterpret_cast<const char*>(r.data), static_cast<size_t>(r.dataLength)));
            break;
        case kFilmPrompt:
            world_->Prompt(FilmPromptText(reinterpret_cast<const char*>(r.data), r.dataLength));
            break;
        case kFilmTextLines: {
            std::string line;
            const char* text = reinterpret_cast<const char*>(r.data);
            const size_t n = std::min<size_t>(std::strlen(text), static_cast<size_t>(kFilmMaxData));
            for (size_t i = 0; i < n; ++i) {
                // Both a written backslash with n or N and a real line feed end a line. The rest
                // after the last break is sent below even when empty.
                if (text[i] == '\\' && i + 1 < n && (text[i + 1] == 'n' || text[i + 1] == 'N')) {
                    world_->TextLine(line, r.prompt.colour);
                    line.clear();
                    ++i;
                } else if (text[i] == '\n') {
                    world_->TextLine(line, r.prompt.colour);
                    line.clear();
                } else {
                    line += static_cast<unsigned char>(text[i]) < 32 ? ' ' : text[i];
                }
            }
            world_->TextLine(line, r.prompt.colour);
            break;
        }
        case kFilmObject: {
            if (r.object.flag != 0) break;
            // Slot numbers past the table wrap round: 31 lands on slot 1. Placing into an active
            // slot and freeing an inactive one both do nothing.
            const int slot = r.object.slot % kObjects;
            FilmObject& o = objects_[slot];
            if (r.object.operation == 1 && !o.active) {
                o.active = true;
                o.state = 80;
                o.colour = r.object.colour;
                std::copy(std::begin(r.object.values), std::end(r.object.values), o.values);
                // Placed at tick 1000, the object first blinks at 1020 and stops blinking at 1120.
                o.blinkTick = now + 20;
                o.endTick = o.blinkTick + 100;
                ShowObject(slot);
            } else if (r.object.operation == 2 && o.active) {
                FreeObject(slot);
            }
            break;
        }
        case kFilmClearObjects:
            if (r.clearOperation == 1) FreeAllObjects();
            break;
        case kFilmTimedFlags:
            // The reader bounds the count; a restore tick before now comes back at once.
            for (int32_t i = 0; i < std::min<int32_t>(r.timedCount, kFilmMaxTimedFlags); ++i)
                world_->TimedFlag(r.timed[i].object, now + static_cast<uint32_t>(r.timed[i].ticks));
            break;
        case kFilmPause:
            TogglePause();
            break;
        case kFilmKey:
            if (!seeking && FilmKeyAllowed(r.key.code)) world_->Key(r.key.code, r.key.flags);
            break;
        case kFilmPlayerDirectory:
            world_->PlayerDirectory(r);
            break;
        case kFilmSound:
            if (r.value >= 1 && r.value <= 11) world_->Sound(r.value);
            break;
        case kFilmVoice:
            if (!seeking) world_->Voice(r);
            break;
        case kFilmLight:
            world_->Light(r.light[0], r.light[1]);
            break;
        case kFilmBomb:
            // Each word packs two 16-bit values, the low half first. The casts restore the sign of
            // the speeds: 0xFFFF0064 gives 100 and -1. The two tick counts are stored with 16384
            // added, so 16444 means 60 ticks and smaller values are negative.
            world_->Bomb(r.bomb.x, r.bomb.y, r.bomb.z, static_cast<int16_t>(r.bomb.speeds & 0xFFFFu),
                         static_cast<int16_t>(r.bomb.speeds >> 16), r.bomb.heading,
                         static_cast<int>(r.bomb.ticks & 0xFFFFu) - 16384, static_cast<int>(r.bomb.ticks >> 16) - 16384,
                         now);
            break;
        case kFilmSectorOffsets:
            world_->SectorOffsets(r.sectorOffsets[0], r.sectorOffsets[1]);  // read less 1024
            break;
        case kFilmTheater:
            origin = now;
            LoadTheater(r.theater);
            break;
        case kFilmGear:
        case kFilmThrottle:
        case kFilmThrottleBoost:
        case kFilmRudder:
        case kFilmFlaps:
        case kFilmWarningLamps:
        case kFilmGearSelector:
        case kFilmEngine:
        case kFilmFuel:
        case kFilmEngineGauge:
        case kFilmExtraGauge:
        case kFilmAutopilot:
        case kFilmAmmunition:
            if (released_) {
                // One held value a kind (the latest): the list stays short however long
                // the controls are released.
                auto same = std::find_if(held_.begin(), held_.end(), [&r](const auto& h) { return h.first == r.kind; });
                // Erasing and appending moves the kind to the end, keeping the list in order of
                // the latest values: gear, flaps, gear leaves flaps, gear.
                if (same != held_.end()) held_.erase(same);
                held_.emplace_back(r.kind, r.value);
                break;
            }
            world_->ApplyState(r.kind, r.value);
            break;
        case kFilmCountry:
        case kFilmStreamMode:
            world_->ApplyState(r.kind, r.value);
            break;
        default:
            break;  // kinds this player does not act on
    }
}

// Takes a position record in one of two ways. With the controls released it only moves the
// recorded position; otherwise it pairs the record with the next one and prepares start values and
// deltas for Interpolate.
void FilmPlayback::ApplyPosition(const FilmRecord& r, uint32_t due, uint32_t now) {
    if (released_) {
        const int16_t* v = r.position.values;
        // The first three values are moves since the previous position, not absolute positions, so
        // each record must be added exactly once. The altitude move is in steps of 8.
        recordedX += v[0];
        recordedY += v[1];
        recordedZ += 8 * v[2];
        std::copy(v + 3, v + 6, recordedAttitude);
        recordedSmoke = (r.position.flags & 1) != 0;
        if (r.position.aircraftType == ownType) {
            if (follow_) {
                FilmRecordedAircraft a;
                a.type = ownType;
                a.x = recordedX * 16;
                a.y = recordedY * 16;
                // Widened to 64 bits because the multiplication by 64 could overflow 32 bits. A
                // recordedZ of 3120 gives 640.
                a.z = static_cast<int32_t>(int64_t{recordedZ} * 64 / 312);
                a.heading = recordedAttitude[0];
                a.bank = recordedAttitude[1];
                a.pitch = recordedAttitude[2];
                world_->ShowRecorded(a);
            }
            return;
        }
        // Another aircraft type: the film takes the aircraft back and goes on from here
        // (the recorded position has moved already).
        Lock();
        // The moves are zeroed in a copy so that they are not added twice. Lock has cleared
        // released_, so the nested call takes the interpolating path and cannot come back here.
        FilmRecord& moved = *moved_;
        moved = r;
        std::fill(std::begin(moved.position.values), std::begin(moved.position.values) + 3, int16_t{0});
        ApplyPosition(moved, due, now);
        return;
    }
    // Look ahead for the next position record (or the end of this stretch).
    const long here = std::ftell(file_);
    FilmRecord& next = *ahead_;
    int kind = kFilmError;
    for (;;) {
        kind = NextFrame(&next, -1);
        if (kind == kFilmPosition || kind == kFilmStationPosition || kind == kFilmEnd || kind == kFilmStart ||
            kind == kFilmError)
            break;
    }
    // Only the look-ahead skipped the records in between; with the position restored they are
    // still applied when they fall due.
    std::fseek(file_, here, SEEK_SET);
    // When the stretch ends here there is no pair to set up. A pair already running stays in
    // force, and Interpolate, limited to its span, holds the aircraft at its far end, which is
    // this record's position.
    if (kind != r.kind) return;
    valueCount = r.kind == kFilmStationPosition ? 14 : 11;
    interpolating = true;
    const int16_t* v = r.position.values;
    recordedX += v[0];
    recordedY += v[1];
    recordedZ += 8 * v[2];
    pose.smoke = (r.position.flags & 1) != 0;
    // Motion is not interpolated between two aircraft types. The flight is reset to the new type,
    // and interpolation resumes with a later position record.
    if (next.position.aircraftType != ownType) {
        ownType = next.position.aircraftType;
        world_->ResetFlight(ownType - 1, ownStation, now);
        interpolating = false;
        return;
    }
    const int16_t* nv = next.position.values;
    for (int i = 0; i < 14; ++i) startValues[i] = v[i];
    // Values 6 and 7 are stored in eighths of their working size. The clamp keeps the product
    // within int16_t: 5000 would give 40000, which does not fit, and becomes 32767.
    startValues[6] = static_cast<int16_t>(std::clamp(v[6] * 8, -32768, 32767));
    startValues[7] = static_cast<int16_t>(std::clamp(v[7] * 8, -32768, 32767));
    lastPosition = due;
    for (int i = 0; i < 14; ++i) {
        int32_t n = nv[i];
        if (i == 2 || i == 6 || i == 7) n *= 8;
        // Values 0 to 2 of the next record are already moves, so they serve as deltas directly;
        // the others are absolute and need the start value subtracted.
        deltas[i] = i < 3 ? n : n - startValues[i];
    }
    // Angles take the shorter way round.
    for (int i : {3, 4, 5, 11, 12, 13}) deltas[i] = FilmWrapTenths(deltas[i]);
    // A film is untrusted: two records at the same time interpolate over one tick.
    span = std::max<int32_t>(1, next.time - r.time);
    (void)now;
}

void FilmPlayback::Interpolate(uint32_t now) {
    if (!interpolating) return;
    // Clamping to the span keeps the aircraft from running past the next recorded position when
    // that record is applied late.
    const int32_t t = std::clamp<int32_t>(static_cast<int32_t>(now - lastPosition), 0, span);
    int32_t q[14] = {};
    for (int i = 0; i < valueCount; ++i) {
        // What the division loses is carried into the next frame instead of being dropped. With
        // delta 10 and span 4, t = 1 gives part 2 and remainder 2; t = 2 then gives 22 / 4, part 5
        // and remainder 2. The product is formed in 64 bits so that it cannot overflow.
        const int64_t sum = int64_t{remainders[i]} + int64_t{deltas[i]} * t;
        const int64_t part = sum / span;
        remainders[i] = static_cast<int32_t>(sum - part * span);
        q[i] = static_cast<int32_t>(part) + (i > 2 ? startValues[i] : 0);
    }
    pose.x = recordedX + q[0];
    pose.y = recordedY + q[1];
    pose.altitude = recordedZ + q[2];
    // Heading and bank are brought into 0..3599, also from below zero: -20 becomes 3580. Pitch
    // keeps its sign and goes through FilmWrapTenths instead.
    auto angle = [](int32_t a) { return static_cast<int16_t>(((a % 3600) + 3600) % 3600); };
    pose.heading = angle(q[3]);
    pose.bank = angle(q[4]);
    pose.pitch = static_cast<int16_t>(FilmWrapTenths(q[5]));
    pose.airspeed = q[6];
    pose.verticalSpeed = q[7];
    pose.gLoad = static_cast<int16_t>(q[8]);
    pose.stickX = static_cast<int16_t>(q[9]);
    pose.stickY = static_cast<int16_t>(q[10]);
    for (int i = 0; i < 3; ++i) pose.station[i] = static_cast<int16_t>(valueCount > 11 ? q[11 + i] : 0);
    world_->PlaceOwn(pose);
}

bool FilmPlayback::Step(uint32_t now) {
    if (ended) return true;
    // While paused no records are read, and Frame is not called. Records that fall due by the
    // caller's tick in the meantime are applied together at the first step afterwards.
    if (paused) return false;
    if (seeking && !seekForward) {
        seeking = false;
        ratioNumerator = ratioDenominator = 1;
        world_->TimeRatio(1, 1);
    }
    if (!seeking && seekBack) {
        // Picks the latest kept break at or before the present film time. It runs before
        // PlayRecords so that this frame already reads from the new place.
        const int i = FindSeekPoint(FilmSeconds(now));
        if (i >= 0) SeekTo(seekPoints_[i].seconds, now);
        seekBack = false;
    }
    StepObjects(now);
    // Records come before placement because they may set up a new position pair, or lock the
    // controls and so change which branch below runs.
    if (PlayRecords(now)) {
        ended = true;
        return true;
    }
    world_->Frame(now);
    if (released_) world_->FlyOwn(now);
    else Interpolate(now);
    return false;
}

void FilmPlayback::Lock() {
    // The world is told first, so the held values applied by the next call reach the aircraft
    // after the controls are locked.
    world_->LockControls();
    SetControlsReleased(false);
}

void FilmPlayback::SetControlsReleased(bool released) {
    if (released == released_) return;
    released_ = released;
    if (!released) SetFollowRecorded(false);
    if (released) {
        held_.clear();
        // The current pair is given up because the recorded position moves on without it. After
        // locking, the next position record sets up a fresh one.
        interpolating = false;
        return;
    }
    for (const auto& [kind, value] : held_) world_->ApplyState(kind, value);
    held_.clear();
}

void FilmPlayback::SetFollowRecorded(bool on) {
    // Following needs released controls, so a request made while they are locked counts as off.
    // HideRecorded is called only when following really stops.
    on = on && released_;
    if (on == follow_) return;
    follow_ = on;
    if (!on) world_->HideRecorded();
}

void FilmPlayback::FreeObject(int slot) {
    if (slot < 0 || slot >= kObjects) return;
    FilmObject& o = objects_[slot];
    o.active = false;
    o.state = o.endTick != 0 && o.state == -48 ? 32 : 80;
    ShowObject(slot);
}

void FilmPlayback::FreeAllObjects() {
    for (int i = 0; i < kObjects; ++i)
        if (objects_[i].active) FreeObject(i);
}

// Advances each blinking object by at most one blink per call, so after a long gap it catches up
// over several frames. Placed at 1000 and stepped every tick, it shows -48 at 1020, 48 at 1040,
// and so on to -48 at 1100; at 1120 it settles on 48. It stays active afterwards, but an end tick
// of 0 takes it out of the blinking.
void FilmPlayback::StepObjects(uint32_t now) {
    for (int i = 0; i < kObjects; ++i) {
        FilmObject& o = objects_[i];
        if (!o.active || o.endTick == 0 || static_cast<int32_t>(now - o.blinkTick) < 0) continue;
        if (static_cast<int32_t>(now - o.endTick) >= 0) {
            o.endTick = 0;
            o.state = o.state < 0 ? -o.state : 0;
        } else {
            o.blinkTick += 20;
            o.state = o.state == 80 ? -48 : -o.state;
        }
        ShowObject(i);
    }
}

void FilmPlayback::AddSeekPoint(long position, uint32_t seconds) {
    // The first point is always taken; later ones must lie at least kSeekGap seconds after the
    // latest. With the latest at 40, 43 is refused and 45 kept. Earlier times are refused too, so
    // replaying a stretch after a seek back does not add its breaks again.
    if (seekCount_ > 0 && (seconds < latestSeekSeconds_ || seconds - latestSeekSeconds_ < kSeekGap)) return;
    latestSeekSeconds_ = seconds;
    if (seekCount_ == kSeekPoints) {
        // A full table drops its oldest point and shifts the rest down, which keeps the times
        // ascending as FindSeekPoint's backward search requires.
        std::move(seekPoints_ + 1, seekPoints_ + kSeekPoints, seekPoints_);
        --seekCount_;
    }
    seekPoints_[seekCount_++] = FilmSeekPoint{position, seconds};
}

int FilmPlayback::FindSeekPoint(uint32_t seconds) const {
    for (int i = seekCount_ - 1; i >= 0; --i)
        if (seekPoints_[i].seconds <= seconds) return i;
    return -1;
}

void FilmPlayback::SeekTo(uint32_t seconds, uint32_t now) {
    if (seekCount_ == 0 || !file_) return;
    const uint32_t current = FilmSeconds(now);
    // A target ahead of the present time is given up when playback is already past the last known
    // break, since no later break has been found yet.
    if (seconds > current && current > seekPoints_[seekCount_ - 1].seconds) return;
    const int i = FindSeekPoint(seconds);
    if (i < 0) return;
    std::fseek(file_, seekPoints_[i].position, SEEK_SET);
    // Shifts the film clock so that FilmSeconds(now) equals the point's time: with now 10000 and a
    // point at 40 seconds the base is 7600, and 2400 / 60 is 40.
    displayBase = now - seekPoints_[i].seconds * 60;
    origin = now;
    interpolating = false;
}

void FilmPlayback::TogglePause() {
    paused = !paused;
    world_->PauseChanged(paused);
}

void FilmPlayback::SeekBack() {
    if (seeking) return;
    // Step returns early while paused, so the pause must end or the request would wait. The jump
    // itself is made by the next Step.
    EndPause();
    if (announce) Say(kFilmSeekBack);
    seekBack = true;
}

void FilmPlayback::SeekForward() {
    if (seeking) return;
    EndPause();
    FreeAllObjects();
    if (announce) Say(kFilmSeekForward);
    // Both flags are needed: Step takes seeking without seekForward as a finished seek and
    // restores normal speed.
    seekForward = seeking = true;
    ratioNumerator = 60;
    ratioDenominator = 1;
    world_->TimeRatio(60, 1);
}

void FilmPlayback::Slower() {
    // During a seek the ratio of 60 belongs to the seek, so the speed commands leave it alone.
    // Otherwise the speed goes down in whole steps and stops at 1.
    if (seeking) return;
    if (ratioNumerator / ratioDenominator > 1) --ratioNumerator;
    int n = ratioNumerator / ratioDenominator;
    if (n < 1) {
        n = 1;
        ratioNumerator = ratioDenominator = 1;
    }
    world_->TimeRatio(ratioNumerator, ratioDenominator);
    char text[64];
    std::snprintf(text, sizeof text, kFilmTimeRatio, n);
    Say(text);
}

void FilmPlayback::Faster() {
    if (seeking) return;
    // The speed stops at 10, and the message is shown even when nothing changed.
    if (ratioNumerator / ratioDenominator < 10) ++ratioNumerator;
    world_->TimeRatio(ratioNumerator, ratioDenominator);
    char text[64];
    std::snprintf(text, sizeof text, kFilmTimeRatio, ratioNumerator / ratioDenominator);
    Say(text);
}
