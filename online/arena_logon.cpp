/*
 * Runs the arena log-on as a state machine driven by host messages, with every outside effect
 * going through the hooks. A normal run goes from kWaitList to kWaitAccept when the list arrives,
 * to kWaitGreeting when the host accepts the choice, to kWaitEntry after the greeting, and to
 * kInArena once the player's own entry is stored. The chosen number travels through g_System: the
 * selection writes it there, and InWaitAccept copies it into m_chosen. Refusals of the entry set
 * both back to 0 and wait for another greeting. In kInArena just the theater message is still
 * acted on.
 */
#include "online/arena_logon.h"

#include "core/system.h"
#include "core/user.h"
#include "net/player_directory.h"
#include "online/host_reader.h"
#include "online/online_room.h"
#include "platform/net/host_login.h"
#include "world/world_objects.h"

int32_t g_TheaterLoadFailed = 0;

// Builds up to two parts, old files in a and missing files in b, then the closing text 6003. With
// result 9 (1 and 8), a names the object data, b names the terrain, and a blank gap separates
// them.
std::string TheaterFailureReport(int32_t result, const std::string& terrain, const std::string& objects) {
    std::string a, b, names;
    const bool terrainOld = (result & 2) != 0, objectsOld = (result & 8) != 0;
    const bool terrainMissing = (result & 1) != 0, objectsMissing = (result & 4) != 0;
    if (terrainOld || objectsOld) {
        a = OnlineString(6002);
        if (terrainOld && objectsOld) names = terrain + "\n" + objects;
        else names = terrainOld ? terrain : objects;
        a += "\n" + names + "\n";
    }
    if (terrainMissing || objectsMissing) {
        b = OnlineString(6001);
        if (!a.empty()) a += "\n\n";
        if (terrainMissing && objectsMissing) names = terrain + OnlineString(6000) + objects;
        else names = terrainMissing ? terrain : objects;
        b += names + "\n";
    } else {
        // The terrain library's own failures, the first that applies.
        static constexpr struct {
            // Looked at only when no file is missing. The order of the table decides, not the size
            // of the bit: 0x300 gives text 61217 for 0x200, and 0x100 is reported only when it
            // stands alone among the four.
            int32_t bit;
            UINT text;
        } kLibrary[] = {{0x200, 61217}, {0x400, 61218}, {0x800, 61219}, {0x100, 61216}};
        for (const auto& f : kLibrary) {
            if (result & f.bit) {
                b += OnlineString(f.text) + "\n";
                break;
            }
        }
    }
    // A result without a known bit must give an empty text, since OnArenaData takes that as
    // nothing to report.
    if (a.empty() && b.empty()) return {};
    return a + b + OnlineString(6003);
}

CHostMessage MakeVersionMessage() {
    CHostMessage version;
    version.Begin(0).PutByte(24).PutByte(13).PutShortString(OnlineString(6125) + "b");
    version.PutByte(g_ObjectHeaderByte & 0xFF).PutShortString(kHostHandshakeAnswer);
    return version;
}

namespace {

// An error reply: the one-character field 0, then the error's and the answered message's
// class and kind.
bool ReadErrorReply(CHostMessage& message, int16_t& cls, int16_t& kind) {
    // Earlier IsMessage and field reads may have moved the read position, so the reply is read
    // from its start. The last two bytes are read just to prove the reply whole; cls and kind
    // count only when the result is true.
    message.SetPosition(0);
    if (message.GetTextLength() < 5 || message.GetText()[0] != '!') return false;
    HostFieldReader r(message, "CArenaLogon error reply");
    r.Byte();
    cls = r.Byte();
    kind = r.Byte();
    r.Byte();
    r.Byte();
    return r.Ok();
}

}  // namespace

// Reads the whole record before storing anything, so a cut one leaves g_User as it was. The read
// position moves past the record; a caller that needs the players again must save it first, as
// InWaitEntry does.
bool StoreOwnEntry(CHostMessage& message, const char* where) {
    HostFieldReader own(message, where);
    if (own.Byte() <= 0) return false;
    const int32_t number = own.Num2();
    own.Num5();
    const int16_t country = own.Byte();
    const std::string cpid = own.ShortString();
    const std::string handle = own.ShortString();
    if (!own.Done()) return false;
    g_User.SetPlayerNumber(number);
    g_User.SetPlayerID(cpid);
    // The country is sent with 64 added: a byte of 65 is stored as 1.
    g_User.SetCountry(static_cast<int16_t>(country - 64));
    g_User.SetHandle(handle);
    return true;
}

CHostMessage MakeBareMessage(const CHostMsgId& id) {
    CHostMessage m;
    m.Begin(0).PutMessageId(id);
    return m;
}

void CArenaLogon::Enter() {
    m_chosen = 0;
    // A number other than 0 means an arena was set before, so the greeting is awaited instead of a
    // list being asked for. Clearing it makes the next Enter ask for the list.
    if (g_System.GetArenaNumber() == 0) {
        RequestArenaList();
    } else {
        m_state = kWaitGreeting;
        g_System.SetArenaNumber(0);
    }
}

void CArenaLogon::RequestArenaList() {
    CHostMessage request = MakeBareMessage(CHostMsgId(2, 34));
    if (m_hooks.send) m_hooks.send(request);
    m_state = kWaitList;
    if (m_hooks.listTimer) m_hooks.listTimer(true);
}

void CArenaLogon::OnTimer(int32_t id) {
    // A tick that comes after the state has moved on is ignored. Otherwise the timer is stopped
    // and RequestArenaList starts it afresh with the new request.
    if (id != kListTimerId || m_state != kWaitList) return;
    if (m_hooks.listTimer) m_hooks.listTimer(false);
    RequestArenaList();
}

bool CArenaLogon::OnHostMessage(CHostMessage message) {
    message.SetPosition(0);
    switch (m_state) {
        case kWaitList: return InWaitList(message);
        case kWaitAccept: return InWaitAccept(message);
        case kWaitGreeting: return InWaitGreeting(message);
        case kWaitEntry: return InWaitEntry(message);
        case kInArena:
            // The theater is loaded here, yet false is returned, so the room's common dispatch
            // sees the message too.
            if (message.IsMessage(CHostMsgId(0, 8))) OnArenaData(message);
            return false;
        default: return false;
    }
}

bool CArenaLogon::InWaitList(CHostMessage& message) {
    // Whatever the host sends in this state stops the repeated request, even a message that is not
    // taken.
    if (m_hooks.listTimer) m_hooks.listTimer(false);
    if (message.IsMessage(CHostMsgId(2, 33))) {
        Cursor(false);
        // Must come before the list is shown: a choice made there overwrites this number, and
        // InWaitAccept reads it back.
        g_System.SetArenaNumber(m_chosen);
        m_state = kWaitAccept;
        Cursor(true);
        if (m_hooks.arenaList) m_hooks.arenaList(message);
        return true;
    }
    if (message.IsMessage(CHostMsgId(2, 1))) {
        m_state = kInArena;
        CHostMessage answer;
        answer.Begin(0).PutByte(31).PutInt5(3);
        if (m_hooks.send) m_hooks.send(answer);
        Show(OnlineString(5345));
        return true;
    }
    int16_t cls = 0, kind = 0;
    if (ReadErrorReply(message, cls, kind) && cls == 23 && kind >= 7 && kind <= 9) {
        m_state = kInArena;
        // Kinds 7, 8 and 9 map to texts 5346, 5347 and 5348.
        Show(OnlineString(static_cast<UINT>(5346 + kind - 7)));
        return true;
    }
    return false;
}

bool CArenaLogon::InWaitAccept(CHostMessage& message) {
    if (message.IsMessage(CHostMsgId(3, 3)) || message.IsMessage(CHostMsgId(3, 4))) {
        Cursor(false);
        // The number is the one CArenaSelect::GoToArena stored when it sent the choice. It becomes
        // m_chosen only now that the host has accepted it.
        m_chosen = g_System.GetArenaNumber();
        m_state = kWaitGreeting;
        Cursor(true);
        return true;
    }
    int16_t cls = 0, kind = 0;
    if (!ReadErrorReply(message, cls, kind)) return false;
    if (cls == 7 && kind == 0) {
        m_state = kInArena;
        // The choice is dropped: the number from before it is put back, and the log-on ends with a
        // move to another room.
        g_System.SetArenaNumber(m_chosen);
        if (m_hooks.goToRoom) m_hooks.goToRoom("oc1");
        return true;
    }
    Cursor(false);
    CloseWait();
    if (cls == 24 && kind == 0) {
        Show(OnlineString(5349));
        RequestArenaList();
        return true;
    }
    // Other errors also lead back to a new list, but false lets the common dispatch handle the
    // error itself.
    RequestArenaList();
    return false;
}

bool CArenaLogon::InWaitGreeting(CHostMessage& message) {
    // The greeting is recognised by a word anywhere in the raw text, not by a message id.
    const std::string text(message.GetText(), static_cast<size_t>(message.GetTextLength()));
    if (text.find(kHostGreetingWord) == std::string::npos) return false;
    Cursor(false);
    // With no arena chosen, this greeting follows a return or a refusal, so no entry is requested
    // and only the version goes out. With one chosen, the entry request (2,28) is sent ahead of
    // the version.
    if (m_chosen == 0) {
        m_state = kWaitList;
    } else {
        m_state = kWaitEntry;
        CHostMessage enter = MakeBareMessage(CHostMsgId(2, 28));
        if (m_hooks.send) m_hooks.send(enter);
    }
    CHostMessage version = MakeVersionMessage();
    if (m_hooks.send) m_hooks.send(version);
    Cursor(true);
    return true;
}

void CArenaLogon::Refused(const std::string& text) {
    Cursor(false);
    CloseWait();
    Told(text);
}

void CArenaLogon::Told(const std::string& text) {
    Show(text);
    // Both numbers go to 0 so that the next greeting leads to kWaitList; a number left in m_chosen
    // would ask for the refused arena again.
    m_state = kWaitGreeting;
    g_System.SetArenaNumber(0);
    m_chosen = 0;
}

bool CArenaLogon::InWaitEntry(CHostMessage& message) {
    if (message.IsMessage(CHostMsgId(13, 0))) {
        HostFieldReader r(message, "CArenaLogon (13,0)");
        const int32_t size = r.Num2();
        // A broken message is taken but changes nothing: the state is still kWaitEntry.
        if (!r.Done()) return true;
        m_state = kInArena;
        Cursor(false);
        PDIR_Init(size);
        CHostMessage rest = message;
        // The player list (13,1) follows in the same message, so the test goes on from the read
        // position after the size. The own entry is read first, then the position is set back to
        // the player count for the roomPlayers hook, which needs the list from its beginning.
        if (rest.IsMessage(CHostMsgId(13, 1))) {
            const int32_t playersAt = rest.GetPosition();
            if (StoreOwnEntry(rest, "CArenaLogon (13,1)")) {
                g_System.SetArenaNumber(m_chosen);
                rest.SetPosition(playersAt);
                if (m_hooks.roomPlayers) m_hooks.roomPlayers(rest);
            }
        }
        Cursor(true);
        return true;
    }
    // Another form of the entry, with the player's own data but no number and no player list. The
    // state and g_User change only after all fields have been read.
    if (message.IsMessage(CHostMsgId(2, 9))) {
        HostFieldReader r(message, "CArenaLogon (2,9)");
        const std::string cpid = r.ShortString();
        const std::string handle = r.ShortString();
        r.ShortString();
        const int16_t country = r.Byte();
        r.Byte();
        if (!r.Done()) return true;
        m_state = kInArena;
        Cursor(false);
        g_User.SetPlayerID(cpid);
        g_User.SetCountry(static_cast<int16_t>(country - 64));
        g_System.SetArenaNumber(m_chosen);
        g_User.SetHandle(handle);
        Cursor(true);
        return true;
    }
    if (message.IsMessage(CHostMsgId(9, 8))) {
        Refused(OnlineString(5408));
        return true;
    }
    if (message.IsMessage(CHostMsgId(9, 9))) {
        Refused(OnlineString(5350));
        return true;
    }
    if (message.IsMessage(CHostMsgId(9, 10))) {
        HostFieldReader r(message, "CArenaLogon (9,10)");
        std::string why = r.ShortString();
        // A cut text is dropped, so the standard text 5407 stands in for it as it does for an
        // empty one.
        if (!r.Ok()) why.clear();
        Refused(why.empty() ? OnlineString(5407) : why);
        return true;
    }
    int16_t cls = 0, kind = 0;
    if (!ReadErrorReply(message, cls, kind)) return false;
    Cursor(false);
    CloseWait();
    UINT text = 0;
    if (cls == 23 && kind == 7) text = 5351;
    else if (cls == 23 && kind == 8) text = 5352;
    else if (cls == 23 && kind == 9) text = 5348;
    else if (cls == 26 && kind == 20) text = 5350;
    // An unknown error leaves the state at kWaitEntry and goes on to the common dispatch, with the
    // wait dialog already closed.
    if (text == 0) return false;
    Told(OnlineString(text));
    return true;
}

void CArenaLogon::OnArenaData(CHostMessage& message) {
    HostFieldReader r(message, "CArenaLogon (0,8)");
    const std::string terrain = r.ShortString();
    const int32_t t1 = r.Num5(), t2 = r.Num5();
    const std::string objects = r.ShortString();
    const int32_t o1 = r.Num5(), o2 = r.Num5();
    // The load starts only with both names and all four numbers read.
    if (!r.Done() || !m_hooks.loadTheater) return;
    const int32_t result = m_hooks.loadTheater(terrain, t1, t2, objects, o1, o2);
    if (result == 0) return;
    const std::string report = TheaterFailureReport(result, terrain, objects);
    if (report.empty()) return;
    Show(report);
    g_TheaterLoadFailed = 1;
}
