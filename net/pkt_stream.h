// The in-flight stream above the line codec: the dispatcher and its kind handlers, the
// other aircraft's state records with the host clock estimate, the own records and the
// network-delay notices, and the receive pump that feeds received text to the line
// receiver. Everything acts on the flight through FlightEffects (net/flight_effects.h), on
// the other players' slots (sim/model/player_slots.h) and, for a slot already known, on the flight
// model's dead reckoning (sim/model/flight_model.h).
//
// A handler reads only within the line it is given: every record is checked against the
// characters left before it is read; a short, long or lying record fails (the dispatcher
// abandons the rest of the line) and is counted in g_PktStream.droppedRecords. Every slot,
// player, object and crew-station number is range-checked before it indexes anything.
//
// The state is global (one flight at a time, UI thread only).
#pragma once

#include <array>
#include <cstdint>

#include "net/pkt_codec.h"

inline constexpr int kPktKindCount = 56;         // kinds '!' .. 'X'
inline constexpr int kPktPositionRingSize = 32;  // own position samples kept
inline constexpr int kPktCraterCount = 50;       // impact ring
inline constexpr int kPktGridSize = 16;          // sector grid rows and columns
inline constexpr int32_t kPktFarLimit = 422415;  // absolute records farther are dropped
inline constexpr int64_t kPktFarSquared = 696960000;  // 26400^2 coarse units

// Network-delay notice texts (flight string numbers).
inline constexpr int kPktTextTemporaryDelays = 181;
inline constexpr int kPktTextBadFrame = 117;

struct PktPositionSample {
    uint16_t sequence = 0;
    int32_t x = 0, y = 0, z = 0;
};

struct PktCrater {
    uint32_t endTime = 0;
    int16_t kind = 0;  // 32 while in use
    int16_t flag = 0;
    int32_t x = 0, y = 0;
};

struct PktSectorCell {
    uint8_t values[4] = {};
};

struct PktStreamState {
    // ---- host clock estimate and reference position ----
    int32_t clockOffset = 0;      // ticks added to a host time to get the local tick
    uint32_t hostTime = 0;        // last header's time, unwrapped around the estimate
    uint32_t hostEstimate = 0;    // hostTime + clockOffset at the last header
    uint32_t lastHeaderTick = 0;  // local tick of the last header
    int32_t sampleCount = 0;
    int32_t sampleSum = 0;
    int16_t lastReceivedSequence = 0;
    int16_t lastAcknowledged = -1;
    int32_t refX = 0, refY = 0, refZ = 0;
    bool afterCoarse = false;  // the last state record was a coarse one

    // ---- own position ring (written by the sender at every sent line) ----
    std::array<PktPositionSample, kPktPositionRingSize> ring{};
    int ringHead = 0;  // oldest
    int ringTail = 0;  // next write

    // ---- effects kept by the stream ----
    std::array<PktCrater, kPktCraterCount> craters{};
    int nextCrater = 0;
    std::array<std::array<PktSectorCell, kPktGridSize>, kPktGridSize> grid{};
    int gridOriginX = 0, gridOriginY = 0;
    int sectorX = 0, sectorY = 0;  // 'C' sector origin offsets
    int16_t outcomeCode = 0;       // 'S' '%'
    uint32_t nearBurstTick = 0;    // last flak burst near the own aircraft

    // ---- counters ----
    int32_t ackCounter = 0;      // '-' adds to it
    int32_t droppedRecords = 0;  // malformed records (each abandoned the rest of its line)
    int32_t droppedCells = 0;    // sector cells outside the grid

    // ---- send pacing ----
    int32_t sendInterval = 60;
    int32_t sendHalf = 30;
    int32_t sendValue = 15;

    // ---- network-delay notices ----
    bool countdownRunning = false;
    int32_t countdownDeadline = 0;  // -1 none, 0 cleared
    bool exitPending = false;

    // ---- head-to-head end of match ----
    bool endTimeSet = false;
    bool endContinuous = false;
};

extern PktStreamState g_PktStream;

// How the next flight starts: set by the offline rooms and the flight-start block before the
// flight begins, so PktResetStream leaves them alone.
struct PktStartParameters {
    int16_t startPositionCode = -1;  // -1 default start, -2 chosen, >= 0 attached slot
    bool startParametersSet = false;
    int16_t crewStation = 0;
    int16_t planeNumber = 0;
    int16_t selectedPlane = 0;
    int16_t takeOffField = 0;
    bool localFlight = false;
};
extern PktStartParameters g_PktStart;

// The label and visibility ranges (world units) and the 16.16 multiplier they were scaled
// by: 0x20000 offline, head to head and in films, 0x10000 online; kind 'G' sets it too.
struct VisibilityScale {
    int32_t multiplier = 0x20000;
    int32_t label = 9600 * 2;
    int32_t far = 42000 * 2;
    int32_t near = 4500 * 2;
};
extern VisibilityScale g_Visibility;
// Keeps the multiplier, scales the three ranges and tells the flight's effects.
void SetVisibilityScale(int32_t multiplier);

// The stream state of a new flight (the codec state is PktReset's).
void PktResetStream();

// ---- dispatch and kind handlers ----
void PktDispatchLine();
// Payload length of a kind (index 0..55), -1 for a kind without a handler.
int PktKindPayload(int kind);
// Runs the handler of one kind at the read cursor (the kind character already read);
// 0 success, non-zero a malformed record. For tests and the fuzz harness.
int PktRunKind(int kind);
// Reads the flight-start block of the host's launch message at the read cursor: the stream's
// mode, the own plane and start, the take-off field, and the link made live. The online
// room calls it for the host's launch message. 1 when the block is unreadable.
int PktOnFlightStart();
void PktSelectCrewStation(int station, int turretValue);

// ---- other aircraft and the host clock ----
int PktOnFrameHeader();
int PktReadPlaneState();
// The player id under which a film shows its recorded aircraft (beyond the two-digit ids of
// the lines, so no player of the film's lines shares its slot).
inline constexpr int16_t kPktRecordedPlayer = 100;
// A film's recorded aircraft, followed while its controls are released, taken as another
// aircraft's state record would be (flags 0): type code (type + 1), fine position, attitude,
// the own aircraft's side. The slot it takes is freed by PktForgetRecordedPlane.
void PktTakeRecordedPlane(int typeCode, int32_t x, int32_t y, int32_t z, int16_t heading, int16_t bank, int16_t pitch);
void PktForgetRecordedPlane();
int PktReadPlaneBundle();
void PktOnClockBase();
// The sender enters each sent own position with its sequence value.
void PktAddPositionSample(uint16_t sequence, int32_t x, int32_t y, int32_t z);

// ---- own records, player records and network-delay notices ----
struct PktOwnStateInput {
    int slot = 0;             // table slot of the aircraft
    int controlBits = 0;      // 4 control-state bits
    int disabledBits = 0;     // their disabled bits
    int flags = 0;            // the aircraft's flag word (bits 1 and 2 are sent)
};
int PktOwnStateWord(const PktOwnStateInput& a);
void PktPutOwnStateRecord(const PktOwnStateInput& a);
void PktRequestPlayer(int playerId);
struct PktPlayerRecord;
void PktPutPlayerRecord(const PktPlayerRecord& entry);
// 'T', sub-kind 0 and `players` (2 digits): the reader re-creates its player directory.
void PktPutPlayerDirectoryReset(int players);
int PktReadPlayerRecord(PktPlayerRecord* entry);
void PktSetSendInterval(int32_t interval, int32_t value);
void StartExitCountdown(int32_t delay, int textNumber);
void CancelExitCountdown();
void FinishExitCountdown();
// Once per frame after the simulation tick: ends the notices whose deadline has passed.
void CheckExitCountdown();
// The guns of the own aircraft are silent while the notices run.
bool PktGunsLocked();

// ---- receive pump ----
inline constexpr int32_t kHostInputSize = 4096;
// The front end's host input buffer: received text waiting to be read.
struct HostInputBuffer {
    char text[kHostInputSize + 1] = {};
    int32_t count = 0;
    int32_t readPos = 0;
};
// Where received text comes from: the host link or the head-to-head link. Read returns the
// bytes placed (0 when nothing waits).
class FlightLineSource {
public:
    virtual ~FlightLineSource() = default;
    virtual int32_t Read(char* out, int32_t room) = 0;
};
// Appends what the source has to the buffer, up to its size; returns the bytes taken.
int32_t FillHostInput(HostInputBuffer& buffer, FlightLineSource& source);
// The receiving routine the pump feeds one character at a time.
using FlightByteReceiver = void (*)(uint8_t c);
// Feeds the queued characters to the receiver while the stream's running flag does not change;
// returns the characters left.
int32_t DrainFlightReceiveBufferCount(HostInputBuffer& buffer, FlightByteReceiver receiver);

// The line receiver: assembles ESC-framed lines, verifies and dispatches them.
struct PktReceiverStats {
    int32_t goodLines = 0;
    int32_t rejectedLines = 0;
};
extern PktReceiverStats g_PktReceiverStats;
void ReceiveHostByte(uint8_t c);
void PktResetReceiver();
// Called with each received line the dispatcher has taken (checksum good), as it was
// received, once the dispatcher is done with it (the program records it into a film).
using PktLineTakenHook = void (*)(const char* line, int32_t length);
extern PktLineTakenHook g_PktLineTaken;

int MarkLocalFlight();
int SetFlightStartMode(char mode);
