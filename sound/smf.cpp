/*
 * Turns Standard MIDI File bytes into one time-ordered list of channel events. The tracks are
 * first read into a common list stamped in ticks, tempo changes included; that list is sorted, and
 * a single pass then converts ticks to microseconds while following the tempo. Reading goes
 * through a bounds-checked cursor whose failure flag stays set, so several reads can be made
 * before the flag is tested. The song is filled only after every check has passed, so a failed
 * read leaves it empty.
 */
#include "sound/smf.h"

#include <algorithm>

namespace quelto {

namespace {

struct Reader {
    const uint8_t* p;
    const uint8_t* end;
    bool ok = true;

    // Past the end this gives 0 and clears ok, which nothing sets again.
    uint32_t Byte() {
        if (p >= end) {
            ok = false;
            return 0;
        }
        return *p++;
    }
    uint32_t Be(int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            v = v << 8 | Byte();
        }
        return v;
    }
    // Seven bits a byte, high group first, with the top bit meaning that more follows: 0x81 0x48
    // is 1 * 128 + 72 = 200. A fourth byte that still asks for more is an error.
    uint32_t Vlq() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const uint32_t b = Byte();
            v = v << 7 | (b & 0x7F);
            if (!(b & 0x80)) {
                return v;
            }
        }
        ok = false;
        return 0;
    }
    void Skip(uint32_t n) {
        // Compares with the bytes left instead of adding first, since p + n could go beyond the
        // buffer.
        if (static_cast<std::size_t>(end - p) < n) {
            ok = false;
            p = end;
        } else {
            p += n;
        }
    }
};

struct TickEvent {
    uint64_t tick;
    int order;
    bool tempo;
    uint32_t tempoUs;
    MidiEvent event;
};

}  // namespace

bool ReadSmf(const uint8_t* data, std::size_t size, MidiSong* song, std::string* error) {
    song->events.clear();
    song->lengthUs = 0;
    Reader r{data, data + size};
    if (size < 14 || r.Be(4) != 0x4D546864 /* MThd */) {
        *error = "not a MIDI file";
        return false;
    }
    const uint32_t headerLength = r.Be(4);
    const uint32_t format = r.Be(2);
    const uint32_t tracks = r.Be(2);
    const uint32_t division = r.Be(2);
    if (headerLength < 6 || format > 2 || division == 0) {
        *error = "bad MIDI header";
        return false;
    }
    // A header may be longer than the six bytes used here; the rest is passed over.
    r.Skip(headerLength - 6);
    std::vector<TickEvent> all;
    uint64_t trackOffset = 0;
    uint64_t lastTick = 0;
    int order = 0;
    for (uint32_t t = 0; t < tracks && r.ok; ++t) {
        if (r.Be(4) != 0x4D54726B /* MTrk */) {
            *error = "bad MIDI track";
            return false;
        }
        const uint32_t length = r.Be(4);
        if (!r.ok || static_cast<std::size_t>(r.end - r.p) < length) {
            *error = "MIDI track runs past the end";
            return false;
        }
        // Each track gets its own cursor ending at its chunk, so a broken event cannot read on
        // into the next track.
        Reader tr{r.p, r.p + length};
        r.Skip(length);
        // Format 2 tracks follow one another, each starting at the tick where the last one ended;
        // in the other formats all start at 0.
        uint64_t tick = format == 2 ? trackOffset : 0;
        uint8_t running = 0;
        bool ended = false;
        while (tr.ok && tr.p < tr.end && !ended) {
            tick += tr.Vlq();
            uint32_t status = tr.Byte();
            if (status < 0x80) {
                if (running == 0) {
                    tr.ok = false;
                    break;
                }
                // After 0x90 0x3C 0x64, a next event of just 0x3E 0x64 is another note-on. The
                // byte is given back so that it can be read as data1.
                --tr.p;  // running status: this byte is the first data byte
                status = running;
            }
            if (status == 0xFF) {
                const uint32_t type = tr.Byte();
                const uint32_t len = tr.Vlq();
                if (type == 0x51 && len == 3) {
                    const uint32_t us = tr.Be(3);
                    all.push_back({tick, order++, true, us == 0 ? 1 : us, {}});
                } else {
                    tr.Skip(len);
                }
                if (type == 0x2F) {
                    ended = true;
                }
                continue;
            }
            if (status == 0xF0 || status == 0xF7) {
                tr.Skip(tr.Vlq());
                continue;
            }
            if (status > 0xF0) {
                tr.ok = false;  // system messages have no place in a file
                break;
            }
            running = static_cast<uint8_t>(status);
            MidiEvent e;
            e.status = static_cast<uint8_t>(status);
            e.data1 = static_cast<uint8_t>(tr.Byte() & 0x7F);
            const uint32_t kind = status & 0xF0;
            // Program change and channel pressure carry one data byte, the other channel messages
            // two.
            if (kind != 0xC0 && kind != 0xD0) {
                e.data2 = static_cast<uint8_t>(tr.Byte() & 0x7F);
            }
            all.push_back({tick, order++, false, 0, e});
        }
        if (!tr.ok) {
            *error = "broken MIDI event";
            return false;
        }
        lastTick = std::max(lastTick, tick);
        trackOffset = tick;
    }
    if (!r.ok) {
        *error = "MIDI file runs past the end";
        return false;
    }
    // The sort must be stable: events on the same tick keep their file order, so a bank select
    // stays ahead of its program change.
    std::stable_sort(all.begin(), all.end(), [](const TickEvent& a, const TickEvent& b) { return a.tick < b.tick; });
    // Ticks to microseconds through the tempo map.
    const bool smpte = (division & 0x8000) != 0;
    double usPerTick = 0;
    if (smpte) {
        // The high byte is the negative frame rate: 0xE728 means 25 frames of 40 ticks, 1000 ticks
        // a second, or 1000 microseconds a tick.
        const int fps = -static_cast<int8_t>(division >> 8);
        const int perFrame = static_cast<int>(division & 0xFF);
        if (fps <= 0 || perFrame == 0) {
            *error = "bad MIDI time division";
            return false;
        }
        usPerTick = 1e6 / (fps * perFrame);
    } else {
        // Until a tempo event comes, a quarter note lasts 500,000 microseconds, which is 120 beats
        // a minute.
        usPerTick = 500000.0 / division;
    }
    double timeUs = 0;
    uint64_t at = 0;
    for (const TickEvent& e : all) {
        // Time is added piece by piece, so a new tempo affects only later ticks. With division 480
        // and a tempo of 1,000,000 set at tick 480, tick 960 falls at 500,000 + 1,000,000
        // microseconds.
        timeUs += static_cast<double>(e.tick - at) * usPerTick;
        at = e.tick;
        if (e.tempo) {
            if (!smpte) {
                usPerTick = static_cast<double>(e.tempoUs) / division;
            }
            continue;
        }
        MidiEvent m = e.event;
        m.timeUs = timeUs;
        song->events.push_back(m);
    }
    // Counts the silence between the last event and the end of the longest track.
    song->lengthUs = timeUs + static_cast<double>(lastTick - at) * usPerTick;
    return true;
}

}  // namespace quelto
