// The arena's log-on over the host's messages: the arena list asked for and repeated, the
// host's acceptance of the chosen arena, the switchboard greeting answered with the version
// message, the player's own entry, and the theater named by the host loaded. A plain model:
// what it shows, sends and loads goes through its hooks, so tests drive it without a display.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "net/host_message.h"

// What a theater load that failed tells the player: empty when the result has no failure
// bit. The bits are LoadTheater's result values: 1 terrain not found, 2 terrain old or
// invalid, 4 object data not found, 8 object data old or invalid, 0x100 to 0x800 failures of
// the terrain library.
std::string TheaterFailureReport(int32_t result, const std::string& terrain, const std::string& objects);

// Set when the arena's theater failed to load: the first officers club entered sends the
// player back to the arena screen.
extern int32_t g_TheaterLoadFailed;

// The entry's first player record, the player's own, read (read position at the player
// count) and stored: his number, ID, country and handle; false when there is none or it is cut.
bool StoreOwnEntry(CHostMessage& message, const char* where);

// A message to the host of an id and no fields.
CHostMessage MakeBareMessage(const CHostMsgId& id);

// The version message (2,13) that answers a switchboard greeting.
CHostMessage MakeVersionMessage();

struct ArenaLogonHooks {
    std::function<void(CHostMessage&)> send;
    std::function<void(const std::string&)> show;
    std::function<void(bool on)> waitCursor;
    std::function<void()> closeWait;
    // Starts (true) or kills (false) the 10-second timer of the list request.
    std::function<void(bool start)> listTimer;
    std::function<void(const std::string&)> goToRoom;
    // The arena list for the selection dialog, read position after the id.
    std::function<void(CHostMessage)> arenaList;
    // The room's players, read position at the player count.
    std::function<void(CHostMessage)> roomPlayers;
    std::function<int32_t(const std::string& terrain, int32_t t1, int32_t t2, const std::string& objects, int32_t o1,
                          int32_t o2)>
        loadTheater;
};

class CArenaLogon {
public:
    enum State : int32_t { kInArena = 0, kWaitList = 2, kWaitAccept = 10, kWaitGreeting = 11, kWaitEntry = 13 };
    static constexpr int32_t kListTimerId = 1;
    static constexpr int32_t kListPeriodMs = 10000;

    explicit CArenaLogon(ArenaLogonHooks hooks) : m_hooks(std::move(hooks)) {}

    // The arena entered: asks for the list, or waits for the greeting after a return.
    void Enter();
    void RequestArenaList();
    void OnTimer(int32_t id);
    // True when the log-on took the message; otherwise the room's common dispatch handles it.
    bool OnHostMessage(CHostMessage message);

    int32_t State() const { return m_state; }
    int32_t ChosenArena() const { return m_chosen; }

private:
    bool InWaitList(CHostMessage& message);
    bool InWaitAccept(CHostMessage& message);
    bool InWaitGreeting(CHostMessage& message);
    bool InWaitEntry(CHostMessage& message);
    void OnArenaData(CHostMessage& message);
    // A refusal of the entry: told, and the log-on waits for the next greeting.
    void Refused(const std::string& text);
    // The refusal's text once the wait dialog is closed.
    void Told(const std::string& text);
    void Cursor(bool on) {
        if (m_hooks.waitCursor) m_hooks.waitCursor(on);
    }
    void Show(const std::string& text) {
        if (m_hooks.show) m_hooks.show(text);
    }
    void CloseWait() {
        if (m_hooks.closeWait) m_hooks.closeWait();
    }

    ArenaLogonHooks m_hooks;
    int32_t m_state = kInArena;
    int32_t m_chosen = 0;
};
