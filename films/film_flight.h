// Films over the flight's own aircraft: the recorder's source (what a position record
// holds, taken from slot 0) and the player's world (the film's poses put on slot 0, its
// theater's object data loaded as a flight loads it).
#pragma once

#include <functional>
#include <string>

#include "films/film_player.h"
#include "films/film_recorder.h"

struct Aircraft;

// The recorder's view of the flight: the own aircraft of g_aircraft[0] and the theater
// named by the caller (the plain names of the terrain and object data files).
class FilmAircraftSource : public FilmFlightSource {
public:
    explicit FilmAircraftSource(FilmTheaterInfo theater) : theater_(std::move(theater)) {}
    FilmStartInfo GetStart() override;
    FilmSnapshot GetSnapshot() override;
    FilmPositionInfo GetPosition() override;
    FilmTheaterInfo GetTheater() override { return theater_; }
    int GetDirectoryCapacity() override { return 0; }
    std::vector<FilmPlayer> GetDirectoryPlayers() override { return {}; }

private:
    FilmTheaterInfo theater_;
};

// The recorder's view of the objects destroyed for a while (the flight's timed restores),
// which a film keeps so that they stay down as long in its playback.
class FilmSceneTimedRestores : public FilmTimedRestores {
public:
    std::vector<FilmRestoreEntry> Entries() override;
};

// The player's world over g_aircraft[0]. A theater's object data loads as a flight's does
// (a failed load ends the film); the other hooks go to the optional message function. Film
// objects are left to the film document's world: they give the film view its colour state,
// and a film played without a view has none to give.
class FilmAircraftWorld : public FilmPlaybackWorld {
public:
    // The bounds of a place a film may give the own aircraft: x and y (coarse units) either
    // side of 0, the altitude (1/128 m) from sea level up.
    static constexpr int32_t kFilmFarthest = 1 << 26;
    static constexpr int32_t kFilmHighestAltitude = 20000 * 128;
    FilmAircraftWorld() = default;
    ~FilmAircraftWorld() override;
    FilmAircraftWorld(const FilmAircraftWorld&) = delete;
    FilmAircraftWorld& operator=(const FilmAircraftWorld&) = delete;
    bool LoadTheater(const FilmRecord::Theater& theater) override;
    void PlaceOwn(const FilmPose& pose) override;
    void ApplyState(int kind, int value) override;
    // A film's timed flag: the object (a world object number, 0..65535) is destroyed and
    // waits in the ring of timed restores, unless it waits there already or the ring is full.
    void TimedFlag(int32_t object, uint32_t restoreTick) override;
    // Objects whose restore tick has passed come back.
    void Frame(uint32_t now) override;
    // Released controls: the own aircraft's flight step.
    void FlyOwn(uint32_t now) override;
    void Message(const std::string& text) override {
        if (message) message(text);
    }
    std::function<void(const std::string&)> message;
    bool loaded = false;  // the object data of a film's theater is loaded (freed at the end)
};
