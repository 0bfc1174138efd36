/*
 * Runs a push-to-talk voice room in which one room object stands for a whole range of host room
 * numbers. Entering it registers the clickable regions and the screen rectangles, and the region
 * callbacks then start voice, ask for another channel or leave. Captured packets go out through
 * SendOnlineVoice as hexadecimal text, and OnHostVoice turns the same text back into bytes for the
 * main frame. Two program-wide variables record whether a capture runs and in which mode.
 * InstallOnlineVoice must have run before the sound code can reach the sending side.
 */
#include "online/radio_room.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <algorithm>

#include "core/system.h"
#include "core/user.h"
#include "frontend/hot_spots.h"
#include "frontend/shell.h"
#include "gamesound/sound_manager.h"
#include "online/host_reader.h"
#include "online/kill_board.h"
#include "gamesound/sound_entries.h"
#include "frontend/offline_front.h"
#include "platform/ui/app.h"

int32_t g_VoiceCapturing = 0;
// Mode 1 marks a capture begun by OnNetworkVoice; StopTalking ends no other kind.
int32_t g_VoiceCaptureMode = 0;

namespace {

const DialogResource kRadioChannelDialog{214, "Change Radio Channel", {
    {Control::Edit, CRadioChannelDlg::kChannel, "Enter New Radio Channel:"},
    {Control::Button, IDOK, "OK", Style::DefaultButton},
    {Control::Button, IDCANCEL, "Cancel"},
}};

const POINT kChannelSpot[] = {{184, 370}, {500, 363}, {531, 370}, {531, 511}, {197, 534}, {185, 516}};
const POINT kExitSpot1[] = {{792, 42}, {978, 61}, {977, 120}, {792, 107}};
const POINT kExitSpot2[] = {{787, 148}, {981, 159}, {971, 598}, {784, 597}};

// Null when there is no current room or it is of another type, so a hot spot callback that runs
// then does nothing.
CRadioRoom* CurrentRadioRoom() { return dynamic_cast<CRadioRoom*>(CurrentOnlineRoom()); }

CView* TimerView() { return g_System.GetView(); }

}  // namespace

// Surrounding blanks are ignored and leading zeros count as characters: " 042 " gives 42, but
// "0042" is refused for its length. The output is written only on success.
bool ParseRadioChannel(const std::string& text, int32_t* channel) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    size_t end = text.size();
    while (end > i && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    // The three-character limit also keeps the sum below from overflowing.
    if (i == end || end - i > 3) return false;
    int32_t v = 0;
    for (size_t k = i; k < end; ++k) {
        if (!std::isdigit(static_cast<unsigned char>(text[k]))) return false;
        v = v * 10 + (text[k] - '0');
    }
    if (v < 1 || v > 999) return false;
    *channel = v;
    return true;
}

// The picture height is fixed per size class, while the bottom strip is h + 8 pixels high. For
// class 2 and h = 16 the strip starts at 600 - 16 - 8 = 576, the text window spans 469 to 576, and
// the chat line ends at 743, where the page button begins.
RadioLayout ComputeRadioLayout(int sizeClass, int32_t h) {
    int32_t width = 1024, height = 768, picture = 599;
    if (sizeClass == 1) width = 640, height = 480, picture = 380;
    else if (sizeClass == 2) width = 800, height = 600, picture = 468;
    RadioLayout l;
    l.screen = RECT{0, 0, width, picture};
    l.textWindow = RECT{0, picture + 1, width, height - h - 8};
    l.complaint = RECT{width - 29, height - h - 8, width - 1, height};
    l.page = RECT{width - 57, height - h - 8, width - 29, height};
    l.chatLine = RECT{0, height - h - 8, width - 57, height};
    return l;
}

CRadioChannelDlg::CRadioChannelDlg() : CDialog(kRadioChannelDialog) {}

bool CRadioChannelDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The caller sets m_nChannel before DoModal, so the edit box opens with the current channel.
    SetDlgItemInt(kChannel, m_nChannel);
    return true;
}

void CRadioChannelDlg::OnOK() {
    int32_t channel = 0;
    if (!ParseRadioChannel(GetDlgItemText(kChannel), &channel)) {
        AfxMessageBox("Please enter a whole number from 1 to 999.", MB_OK | MB_ICONEXCLAMATION);
        GotoDlgCtrl(kChannel);
        // Returning without the base class OnOK keeps the dialog open, with m_nChannel unchanged.
        return;
    }
    m_nChannel = channel;
    CDialog::OnOK();
}

CRadioRoom::CRadioRoom() {
    RegisterBoardStrings();
    RegisterRoom("radioroom", this);
    m_strTitle = "Radio Room";
    m_nHelpContext = 137;
    m_nMusicState = 4;
    m_nRoomNumber = 5000;
    RegisterHandler(CHostMsgId(kVoiceClass, kVoiceKind), OnHostVoice);
    // The size classes match those of ComputeRadioLayout, where any value other than 1 or 2 means
    // the largest screen.
    switch (g_User.GetScreenResolution()) {
        case 1: m_strPicture = "radiorm0.dib"; break;
        case 2: m_strPicture = "radiorm1.dib"; break;
        default: m_strPicture = "radiorm2.dib"; break;
    }
}

// Takes the channel from the last three digits: 7037 gives channel 37. This is the one place where
// the room's channel changes, and a number outside the range leaves it alone.
bool CRadioRoom::AcceptRoomNumber(int number) {
    if (!IsRadioRoomNumber(number)) return false;
    m_nChannel = number % 1000;
    m_nRoomNumber = number;
    return true;
}

void CRadioRoom::MoveHere(const std::string& name) {
    // The number is rebuilt from the player's country before the base class moves: country 2 on
    // channel 37 becomes 5000 + 2000 + 37 = 7037.
    m_nRoomNumber = RadioRoomNumber(g_User.GetCountry(), m_nChannel);
    CRoom::MoveHere(name);
}

void CRadioRoom::Enter() {
    AddCallbackHotSpotById(NewPolyRegion(kChannelSpot), [](int32_t, int32_t, int32_t) {
        if (CRadioRoom* room = CurrentRadioRoom()) room->OnChangeChannel();
    }, 5421);
    auto* voice = new CPolyRegion;
    voice->SetRect(RECT{139, 427, 185, 561});
    AddCallbackHotSpotById(voice, [](int32_t, int32_t, int32_t) {
        if (CRadioRoom* room = CurrentRadioRoom()) room->OnNetworkVoice();
    }, 6179);
    // The sector chart leads to the situation map, when the program has that room: a hot
    // spot naming a room there is not would leave this one answering nothing.
    if (CBaseRoom::FindRoom("sitmap")) {
        auto* map = new CPolyRegion;
        map->SetRect(RECT{616, 406, 807, 503});
        AddRoomHotSpotById(map, "sitmap", 5019);
    }
    auto* exit = new CPolyRegion;
    const POINT rings[] = {kExitSpot1[0], kExitSpot1[1], kExitSpot1[2], kExitSpot1[3],
                           kExitSpot2[0], kExitSpot2[1], kExitSpot2[2], kExitSpot2[3]};
    // Both four-point outlines form one region, so either area leaves the room. The sizes must add
    // up to the number of points in rings.
    const int32_t ringSizes[] = {4, 4};
    exit->SetRings(rings, ringSizes, 2);
    AddCallbackHotSpotById(exit, [](int32_t, int32_t, int32_t) { RadioRoomExit(); }, 5420);

    const RadioLayout l = ComputeRadioLayout(g_User.GetScreenResolution(), g_TextHeight);
    m_rcScreen = l.screen;
    m_rcTextWindow = l.textWindow;
    m_rcComplaintButton = l.complaint;
    m_rcPageButton = l.page;
    m_rcChatLine = l.chatLine;
    // The room shows neither list, so both get an empty rectangle at -1.
    m_rcPlayerList = RECT{-1, -1, -1, -1};
    m_rcGroupList = RECT{-1, -1, -1, -1};
    m_nMusicState = g_User.GetSpeechMode() != 0 ? -2 : 4;
    CRoom::Enter();
}

void CRadioRoom::Leave() {
    StopTalking();
    CRoom::Leave();
}

void CRadioRoom::StopTalking() {
    // The time limit's timer goes with the capture: left running it would end a later
    // capture early, or one the host gave no limit.
    if (CView* view = TimerView()) view->KillTimer(kTalkTimer);
    // A capture in another mode was not started by this room and keeps running.
    if (!g_VoiceCapturing || g_VoiceCaptureMode != 1) return;
    SRS_VoiceStop();
    g_VoiceCapturing = 0;
    g_VoiceCaptureMode = 0;
}

void CRadioRoom::OnLButtonUp(UINT flags, POINT pt) {
    StopTalking();
    CRoom::OnLButtonUp(flags, pt);
}

void CRadioRoom::OnTimer(UINT_PTR id) {
    StopTalking();
    // StopTalking has already killed the talk timer by now, so the time limit fires once per
    // capture.
    CRoom::OnTimer(id);
}

void CRadioRoom::OnNetworkVoice() {
    // A capture already running, in whichever mode, is neither restarted nor taken over.
    if (g_VoiceCapturing) return;
    g_VoiceCapturing = 1;
    g_VoiceCaptureMode = 1;
    SRS_VoiceStart(static_cast<unsigned char>(m_nChannel & 0xFF));
    // The limit is counted in sixtieths of a second and the timer in milliseconds: 600 becomes
    // 10000. Zero means no limit, so no timer is set.
    if (g_VoiceTimeLimit != 0)
        if (CView* view = TimerView()) view->SetTimer(kTalkTimer, static_cast<UINT>(g_VoiceTimeLimit * 1000 / 60));
}

void CRadioRoom::OnChangeChannel() {
    CRadioChannelDlg dlg;
    dlg.m_nChannel = m_nChannel;
    if (dlg.DoModal() != IDOK) return;
    char line[32];
    std::snprintf(line, sizeof line, "/tune %d", dlg.m_nChannel);
    // The choice goes through the chat line parser as if typed, and m_nChannel is not touched
    // here; it follows when AcceptRoomNumber gets the new room number.
    if (CRoom* room = CurrentOnlineRoom()) room->ParseChatLine(line);
}

std::string VoiceDataText(const unsigned char* data, int length) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(static_cast<size_t>(std::max(length, 0)) * 2);
    for (int i = 0; i < length; ++i) {
        // High half first, so the byte 0x4F becomes "4F"; VoiceDataBytes relies on this order.
        text += kDigits[data[i] >> 4];
        text += kDigits[data[i] & 15];
    }
    return text;
}

// Lower-case digits are refused too. An odd length leaves the output untouched, but a bad
// character leaves the bytes decoded before it, so use the result only on true.
bool VoiceDataBytes(const std::string& text, std::vector<uint8_t>* bytes) {
    if (text.size() % 2 != 0) return false;
    const auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    bytes->clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = digit(text[i]), lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes->push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return true;
}

void SendOnlineVoice(const unsigned char* data, int length, int channel, int flags) {
    // An unsuitable packet is dropped silently. A length of zero is allowed even with null data
    // and sends an empty text.
    if (length < 0 || length > kMaxVoiceBytes || (length > 0 && !data)) return;
    CHostMessage msg;
    msg.Begin(0).PutMessageId(CHostMsgId(kVoiceClass, kVoiceKind)).PutByte(flags & 0xFF).PutByte(channel & 0xFF)
        .PutLongString(VoiceDataText(data, length));
    SendHostMessage(msg);
}

void OnHostVoice(CHostMessage message) {
    HostFieldReader r(message, "CRadioRoom (1,20)");
    const int16_t flags = r.Byte();
    const int16_t channel = r.Byte();
    const std::string text = r.LongString();
    if (!r.Done()) return;
    VoiceRecord record;
    // The fields are checked while still signed 16-bit values, since narrowing would turn -1 into
    // 255.
    if (flags < 0 || channel < 0 || !VoiceDataBytes(text, &record.data)) {
        LogDroppedHostMessage("CRadioRoom (1,20)");
        return;
    }
    record.flags = static_cast<uint8_t>(flags);
    record.channel = static_cast<uint8_t>(channel);
    // Received voice is marked as such, as the head-to-head peer's is.
    record.flags |= 0x10;
    // The record lives on this stack frame, which works because SendMessage returns only after the
    // message is handled. A receiver must copy what it keeps, and a posted message would point to
    // a dead record.
    if (CMainFrame* frame = GetMainFrame()) frame->SendMessage(kMsgVoiceData, 0, reinterpret_cast<LPARAM>(&record));
}

void InstallOnlineVoice() {
    // Starts from the links already installed, so that the ones not set here survive.
    GameSoundLinks links = SoundLinks();
    links.sendOnline = SendOnlineVoice;
    links.conferenceText = [](const char* text) { AddRoomText(text); };
    SetGameSoundLinks(links);
}

void RadioRoomExit() {
    CHostMessage tune;
    tune.Begin(0).PutByte(21).PutShortString("/tune");
    SendHostMessage(tune);
    CRoom* room = CurrentOnlineRoom();
    CHostMessage move;
    // Without a current room the move asks for room 0.
    move.Begin(0).PutMessageId(CHostMsgId(3, 2)).PutNumber(3, static_cast<uint32_t>(room ? room->m_nPrevRoomNumber : 0));
    SendHostMessage(move);
}
