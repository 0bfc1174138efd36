// A headless online room with the main frame's loopback link: what the room sends is in
// link->sent, what it shows is in RoomText() and the message boxes of the headless UI.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/message_format.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/shell.h"
#include "frontend/shell_strings.h"
#include "net/host_message.h"
#include "net/player_directory.h"
#include "online/known_players.h"
#include "online/online_room.h"
#include "online/online_strings.h"
#include "platform/net/host_link.h"
#include "platform/net/loopback/loopback_links.h"
#include "testsupport/headless_ui.h"
#include "screen/flight_strings.h"
#include "testsupport/core_sandbox.h"
#include "testsupport/temp_dir.h"
#include "testsupport/world_writers.h"
#include "world/world_files.h"
#include "world/world_objects.h"

namespace onlinetest {

// A received body: the id as the host writes it (class + 38), then the fields.
class Body {
public:
    Body(int16_t cls, int16_t kind) { m_msg.Begin(1).PutByte(cls + 38).PutByte(kind); }
    Body& Byte(int32_t v) { m_msg.PutByte(v); return *this; }
    Body& Num2(int32_t v) { m_msg.PutNumber(1, static_cast<uint32_t>(v)); return *this; }
    Body& Num3(int32_t v) { m_msg.PutNumber(2, static_cast<uint32_t>(v)); return *this; }
    Body& Num4(int32_t v) { m_msg.PutNumber(3, static_cast<uint32_t>(v)); return *this; }
    Body& Num5(int32_t v) { m_msg.PutNumber(4, static_cast<uint32_t>(v)); return *this; }
    Body& Str(const std::string& s) { m_msg.PutShortString(s); return *this; }
    // A player record.
    Body& Player(int16_t id, char country, const std::string& cpid, const std::string& handle) {
        return Num2(id).Num5(7).Byte(country).Str(cpid).Str(handle).Num5(9).Str("lbl");
    }
    std::string Text() { return std::string(m_msg.Finish()); }
    CHostMessage Message() {
        CHostMessage m;
        m.FromText(Text());
        return m;
    }

private:
    CHostMessage m_msg;
};

// A sent frame's body (the framing and checksum removed).
inline std::string SentBody(const std::string& framed) {
    return framed.size() >= 6 ? framed.substr(2, framed.size() - 6) : std::string();
}
// The (class, kind) of a sent body.
inline std::pair<int, int> SentId(const std::string& body) {
    return {static_cast<unsigned char>(body[0]) - 33 - 22, static_cast<unsigned char>(body[1]) - 33};
}

// A player list that keeps rows as item pointers; removing a row reads the item it held.
class FakeRows : public IPlayerRows {
public:
    bool shown = true;
    bool all = true;
    std::vector<CPlayerItem*> rows;
    std::vector<int16_t> selected;
    int sorts = 0, redraws = 0;
    bool IsShown() const override { return shown; }
    CPlayerItem* LookupItem(int16_t id) const override {
        for (CPlayerItem* item : rows)
            if (item->GetId() == id) return item;
        return nullptr;
    }
    void AddItem(CPlayerItem* item) override { rows.push_back(item); }
    void RemovePlayer(int16_t id) override {
        for (auto it = rows.begin(); it != rows.end(); ++it) {
            // Reads the item behind the row, as the list's delete notification does.
            if ((*it)->m_playerId == id) {
                lastRemovedCpid = (*it)->GetCPID();
                rows.erase(it);
                return;
            }
        }
    }
    void RedrawPlayer(int16_t) override { ++redraws; }
    void Sort() override { ++sorts; }
    void RemoveAllRows() override { rows.clear(); }
    int32_t RowCount() const override { return static_cast<int32_t>(rows.size()); }
    std::vector<int16_t> SelectedIds() const override { return selected; }
    bool AllGroupSelected() const override { return all; }
    std::string lastRemovedCpid;
};

// The screen the room framework moves rooms through: the rooms asked for are kept, and the
// picture mode follows the text-window toggle.
struct FakeScreen : OnlineScreen {
    std::vector<std::string> wentTo;
    bool picture = true;
    bool ControlsCreated() const override { return false; }
    void SetControlsCreated() override {}
    bool IsPictureMode() const override { return picture; }
    void SetPictureMode(bool on) override { picture = on; }
    void GoToRoom(const std::string& name) override { wentTo.push_back(name); }
    RECT ClientRect() const override { return RECT{0, 0, 1024, 768}; }
    void CreateControls(const RECT*, bool) override {}
    void PlaceControl(int, const RECT&, bool) override {}
    void ChatKeyDown(UINT) override {}
    void ChatKeyUp(UINT) override {}
    void ChatChar(UINT) override {}
    void ClearText() override {}
    void AppendText(const std::string&) override {}
};

struct OnlineFixture : ::testing::Test {
    testsupport::CoreSandbox box;
    HeadlessUi ui;
    CMainFrame frame;
    net::LoopbackHostLink* link = nullptr;
    std::unique_ptr<CRoom> room;
    FakeRows rows;

    void SetUp() override {
        RegisterCoreStrings();
        RegisterShellStrings();
        RegisterOnlineRoomStrings();
        RegisterFlightStrings();
        // The rooms' temporary files (a received mission, downloads) go to a folder of this
        // test's own, never to one that tests running beside it share.
        std::filesystem::create_directories(box.dir().path() / "game" / "TEMP");
        g_System.SetDir(kDirTemp, box.Doc("game\\TEMP"));
        auto l = std::make_unique<net::LoopbackHostLink>();
        link = l.get();
        ASSERT_TRUE(frame.Create("Skyrend III", std::move(l)));
        g_System.SetHostState(1);
        SetHostSendPath([] { return g_System.IsConnected(); }, [](std::string_view t) { SendNetworkText(t); });
        PDIR_Init(50);
        room = std::make_unique<CRoom>();
        g_pOnlineRoom = room.get();
        g_pPlayerRows = &rows;
        ClearRoomText();
        g_scenarioState = 0;
        g_User.SetPlayerNumber(1);
        g_User.SetHandle("Me");
        g_User.SetPlayerID("ME1");
    }
    void TearDown() override {
        g_pPlayerRows = nullptr;
        g_pOnlineRoom = nullptr;
        room.reset();
        ClearKnownPlayers();
        ClearHostSendPath();
        g_System.SetHostState(0);
    }
    void Deliver(Body b) { room->OnHostMessage(b.Message()); }
    void DeliverText(const std::string& text) {
        CHostMessage m;
        m.FromText(text);
        room->OnHostMessage(m);
    }
    std::vector<std::string> SentBodies() {
        std::vector<std::string> out;
        for (const std::string& s : link->sent) out.push_back(SentBody(s));
        return out;
    }
    std::vector<std::pair<int, int>> SentIds() {
        std::vector<std::pair<int, int>> ids;
        for (const std::string& b : SentBodies()) ids.push_back(SentId(b));
        return ids;
    }
    // The first 2-digit number of the sent message with this id; -1 when none was sent.
    int SentNum2(int cls, int kind) {
        for (const std::string& b : SentBodies())
            if (SentId(b) == std::make_pair(cls, kind) && b.size() > 3) {
                CHostMessage m;
                m.FromText(b);
                m.SetPosition(2);
                return m.GetNumber(1);
            }
        return -1;
    }
};

// Every cut of each sample and a few random changes of it (no NUL: a body ends there),
// delivered to the fixture's room, for `rounds` rounds from the seed.
inline void FuzzDeliver(OnlineFixture& f, const std::vector<std::string>& samples, int rounds, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int round = 0; round < rounds; ++round) {
        for (const std::string& sample : samples) {
            for (size_t n = 0; n <= sample.size(); ++n) {
                f.ui.AnswerMessageBox(IDNO);
                f.DeliverText(sample.substr(0, n));
            }
            std::string m = sample;
            const int edits = 1 + static_cast<int>(rng() % 4);
            for (int e = 0; e < edits && !m.empty(); ++e) {
                const size_t at = rng() % m.size();
                switch (rng() % 3) {
                    case 0: m[at] = static_cast<char>(1 + rng() % 255); break;
                    case 1: m.erase(at, 1); break;
                    default: m.insert(at, 1, static_cast<char>(33 + rng() % 90)); break;
                }
            }
            f.ui.AnswerMessageBox(IDNO);
            f.DeliverText(m);
        }
        f.link->sent.clear();
    }
}

// A world of three airfields: 1 and 2 of country A, 11 of country B.
struct MapWorld {
    testsupport::TempDir dir;
    MapWorld() {
        SetWorldFileOpener([this](const std::string& name, const char* mode) {
            return std::fopen((dir.str() + "/" + name).c_str(), mode);
        });
        testsupport::OdtFile f;
        auto field = [](int32_t id, uint16_t number, int32_t x, int32_t y, uint8_t country, const char* name) {
            testsupport::OdtObject o;
            o.id = id, o.type = 1, o.x = x, o.y = y, o.country = country, o.number = number, o.name = name;
            o.recX = x, o.recY = y, o.recZ = 0;
            return o;
        };
        f.objects.push_back(field(10, 1, 5 * 0x80000 + 4000, 9 * 0x80000 + 8000, 0, "Biggin Hill"));
        f.objects.push_back(field(20, 2, 7 * 0x80000, 9 * 0x80000, 0, "Manston"));
        f.objects.push_back(field(30, 11, 12 * 0x80000 + 160, 4 * 0x80000 + 320, 1, "Saint-Omer"));
        dir.Write("t.odt", testsupport::BuildOdt(f));
        EXPECT_EQ(ODT_Load("t.odt", 0), 1);
    }
    ~MapWorld() {
        ODT_Free();
        SetWorldFileOpener(nullptr);
    }
};


}  // namespace onlinetest
