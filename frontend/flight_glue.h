// Glue of the flight commands to what the simulation does not reach: the film recorder,
// the camera's view inputs and the flight settings of the user object.
#pragma once

#include <cstdint>
#include <string>

#include "flight/flight_commands.h"
#include "flight/flight_sound.h"

class MissionFlight;

// The commands' sounds go to the game's sound (SoundCommandSeams).
class FlightCommandGlue : public SoundCommandSeams {
public:
    // The flight's computer groups (offline with a mission); without it squad orders,
    // released bombs and the clear-sky check reach no group.
    MissionFlight* mission = nullptr;
    void ApplySquadOrder(const SquadOrder& order) override;
    // Played, and kept in a film being recorded.
    void PlaySound(CommandSound sound, int arg) override;
    bool SkyClearOfTargets() override;
    void BombsReleased() override;
    // The film camera key: a recording pauses, a paused one resumes, else a new film starts.
    void FilmCameraKey() override;
    // The current film ends and a new one starts.
    void NewFilm() override;
    // The picture range keys' detail level; the map view (-1) draws with its own flags and
    // leaves the level as it was.
    void ApplyDetailLevel(int level) override;
    void SetMapCamera(int32_t x, int32_t y, int32_t step) override;
    void ToggleShowLongNames() override;
    // MinFPS alternates by 100: up when at most 100, else down.
    void StepMinFps() override;
    void ToggleShowSectorLabels() override;
    // In-flight records into the outgoing line.
    void SendKindText(int kind, const std::string& text) override;
    void SendKind(int kind, const std::vector<KindField>& fields) override;
    // Offline the crew station record goes straight to the flight.
    void SelectCrewStation(int index, int base) override;
    // The flight screen's visible page into the next "screen%d.dib" of the program directory.
    void SaveScreenshot() override;
    // With Ctrl held straight to the oldest or newest lines.
    void ScrollMessagesUp() override;
    void ScrollMessagesDown() override;
    // The input line of the message area: the prompt and the text typed ("" ends input).
    void ShowTypedLine(const std::string& text) override;
};

// Copies the commands' view state (and the bomb camera and viewed aircraft) into the
// camera's inputs; called once a frame before the camera is set up.
void ApplyFlightView(const FlightViewState& view);

// The exit countdown of the in-flight stream as the flight document and the main frame's
// link checks drive it: the guns fall silent while it runs ("Your guns are inoperative").
void StartFlightCountdown(int delay, int textNumber);
void FinishFlightCountdown();
void CheckFlightCountdown();  // ends it once its deadline has passed
bool FlightGunsSilenced();
