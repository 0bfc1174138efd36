// musicgen PIECES.TXT OUT.QTB
//
// Turns the readable music pieces into MIDI sequences and writes them as one QTB sound data
// file. The source, line by line (a word starting with '#' starts a comment):
//
//   piece NAME BPM [loop] [volume V] [priority P]
//   voice CHANNEL PROGRAM VELOCITY : NOTE/BEATS NOTE/BEATS ...
//   end
//
// NAME is the sound's four-character name. A NOTE is a pitch such as C4, F#3 or Bb2 (C4 is
// MIDI key 60), a plain key number (drum keys on channel 9), r for a rest, or several
// pitches joined with '+' for a chord. BEATS counts quarter notes and may be a fraction
// such as 1/2 written as 0.5. Every voice of a piece starts at its beginning; the piece
// lasts as long as its longest voice.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/smf_writer.h"
#include "testsupport/qtb_writer.h"

namespace {

constexpr int kTicksPerQuarter = 480;

struct Piece {
    std::string name;
    int bpm = 120;
    bool loop = false;
    int volume = 127;
    int priority = 100;
    std::vector<quelto::SmfEvent> events;
    uint32_t length = 0;
};

[[noreturn]] void Fail(int line, const std::string& text) {
    std::fprintf(stderr, "musicgen: line %d: %s\n", line, text.c_str());
    std::exit(1);
}

int Key(const std::string& token, int line) {
    if (!token.empty() && std::isdigit(static_cast<unsigned char>(token[0]))) {
        const int key = std::atoi(token.c_str());
        if (key < 0 || key > 127) {
            Fail(line, "key out of range: " + token);
        }
        return key;
    }
    static const int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (token.empty() || token[0] < 'A' || token[0] > 'G') {
        Fail(line, "bad note: " + token);
    }
    int key = kSteps[token[0] - 'A'];
    std::size_t i = 1;
    if (i < token.size() && token[i] == '#') {
        ++key, ++i;
    } else if (i < token.size() && token[i] == 'b') {
        --key, ++i;
    }
    if (i >= token.size()) {
        Fail(line, "note without octave: " + token);
    }
    const int octave = std::atoi(token.c_str() + i);
    key += (octave + 1) * 12;
    if (key < 0 || key > 127) {
        Fail(line, "note out of range: " + token);
    }
    return key;
}

void Voice(Piece& piece, std::istringstream& in, int line) {
    int channel = 0, program = 0, velocity = 100;
    std::string colon;
    if (!(in >> channel >> program >> velocity >> colon) || colon != ":" || channel < 0 || channel > 15 ||
        program < 0 || program > 127 || velocity < 1 || velocity > 127) {
        Fail(line, "voice CHANNEL PROGRAM VELOCITY : notes");
    }
    const auto status = [&](int kind) { return static_cast<uint8_t>(kind | channel); };
    if (channel != 9) {
        piece.events.push_back({0, status(0xC0), static_cast<uint8_t>(program), 0});
    }
    uint32_t tick = 0;
    std::string token;
    while (in >> token) {
        const std::size_t slash = token.find('/');
        if (slash == std::string::npos) {
            Fail(line, "note without length: " + token);
        }
        const double beats = std::atof(token.c_str() + slash + 1);
        if (!(beats > 0) || beats > 64) {
            Fail(line, "bad length: " + token);
        }
        const auto ticks = static_cast<uint32_t>(std::lround(beats * kTicksPerQuarter));
        const std::string notes = token.substr(0, slash);
        if (notes != "r") {
            std::size_t start = 0;
            while (start <= notes.size()) {
                std::size_t plus = notes.find('+', start);
                if (plus == std::string::npos) {
                    plus = notes.size();
                }
                const int key = Key(notes.substr(start, plus - start), line);
                // Notes sound for 90% of their length, so repeated notes are heard apart.
                piece.events.push_back({tick, status(0x90), static_cast<uint8_t>(key), static_cast<uint8_t>(velocity)});
                piece.events.push_back({tick + ticks * 9 / 10, status(0x80), static_cast<uint8_t>(key), 0});
                start = plus + 1;
            }
        }
        tick += ticks;
    }
    piece.length = std::max(piece.length, tick);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: musicgen PIECES.TXT OUT.QTB\n");
        return 1;
    }
    std::ifstream source(argv[1]);
    if (!source) {
        std::fprintf(stderr, "musicgen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<Piece> pieces;
    Piece* open = nullptr;
    std::string text;
    for (int line = 1; std::getline(source, text); ++line) {
        // A comment starts at a '#' that begins a word (a sharp sits inside a note name).
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(text[i - 1])))) {
                text.erase(i);
                break;
            }
        }
        std::istringstream in(text);
        std::string word;
        if (!(in >> word)) {
            continue;
        }
        if (word == "piece") {
            if (open != nullptr) {
                Fail(line, "piece inside a piece");
            }
            Piece p;
            if (!(in >> p.name >> p.bpm) || p.name.size() != 4 || p.bpm < 20 || p.bpm > 300) {
                Fail(line, "piece NAME BPM [loop] [volume V] [priority P]");
            }
            std::string option;
            while (in >> option) {
                if (option == "loop") {
                    p.loop = true;
                } else if (option == "volume" && in >> p.volume && p.volume >= 0 && p.volume <= 127) {
                } else if (option == "priority" && in >> p.priority && p.priority >= 0 && p.priority <= 127) {
                } else {
                    Fail(line, "bad piece option: " + option);
                }
            }
            pieces.push_back(p);
            open = &pieces.back();
        } else if (word == "voice") {
            if (open == nullptr) {
                Fail(line, "voice outside a piece");
            }
            Voice(*open, in, line);
        } else if (word == "end") {
            if (open == nullptr || open->length == 0) {
                Fail(line, "end of an empty piece");
            }
            open = nullptr;
        } else {
            Fail(line, "unknown word: " + word);
        }
    }
    if (open != nullptr || pieces.empty()) {
        std::fprintf(stderr, "musicgen: the pieces are not complete\n");
        return 1;
    }
    std::vector<testsupport::QtbSound> sounds;
    for (const Piece& p : pieces) {
        testsupport::QtbSound s;
        s.name = p.name;
        s.kind = 1;
        s.pan = 0;
        s.rateCode = 0;
        s.tempo = 100;
        s.volume = static_cast<uint8_t>(p.volume);
        s.priority = static_cast<uint8_t>(p.priority | (p.loop ? 0x80 : 0));
        s.data = quelto::WriteSmf(kTicksPerQuarter, static_cast<uint32_t>(60000000 / p.bpm), p.events, p.length);
        sounds.push_back(s);
    }
    const std::string qtb = testsupport::BuildQtb(sounds);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(qtb.data(), static_cast<std::streamsize>(qtb.size()));
    if (!out) {
        std::fprintf(stderr, "musicgen: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("musicgen: %zu pieces into %s\n", pieces.size(), argv[2]);
    return 0;
}
