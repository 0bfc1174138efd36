// The radio room: players of one country talk on a numbered channel, in text and by network
// voice. One room serves every channel: host room 5000 + country x 1000 + channel. The player
// tunes in with "/tune n", leaves back to the room he came from, changes the channel with a
// small dialog and talks by holding the Network Voice hot spot (push-to-talk, ended by the
// button's release, by the host's time limit or by leaving the room). The room lays out the
// screen itself: a wide picture over the text window, no player or group list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "online/online_room.h"
#include "platform/ui/dialog.h"

// The host room number of a channel of a country.
inline int32_t RadioRoomNumber(int32_t country, int32_t channel) { return 5000 + country * 1000 + channel; }
inline bool IsRadioRoomNumber(int32_t number) { return number >= 5000 && number <= 9999; }
// A channel typed into the channel dialog: a whole number 1..999 (false otherwise).
bool ParseRadioChannel(const std::string& text, int32_t* channel);

// The voice capture of the push-to-talk (program-wide, as the sound code sees it).
extern int32_t g_VoiceCapturing;
extern int32_t g_VoiceCaptureMode;

// The rectangles of the radio room's own layout for a desktop size class and a font height.
struct RadioLayout {
    RECT screen, textWindow, complaint, page, chatLine;
};
RadioLayout ComputeRadioLayout(int sizeClass, int32_t fontHeight);

class CRadioChannelDlg : public CDialog {
public:
    static constexpr int kChannel = 1147;
    CRadioChannelDlg();
    bool OnInitDialog() override;
    // A channel 1..999 ends the dialog; anything else is refused with a message.
    void OnOK() override;
    int m_nChannel = 1;
};

class CRadioRoom : public CRoom {
public:
    static constexpr UINT_PTR kTalkTimer = 1;
    CRadioRoom();
    bool AcceptRoomNumber(int number) override;
    void MoveHere(const std::string& name) override;
    void Enter() override;
    void Leave() override;
    void OnLButtonUp(UINT flags, POINT pt) override;
    void OnTimer(UINT_PTR id) override;
    void OnNetworkVoice();
    void OnChangeChannel();
    int32_t Channel() const { return m_nChannel; }

private:
    // Ends a running push-to-talk capture and its time limit's timer.
    void StopTalking();
    int32_t m_nChannel = 1;
};

// Network voice on the host link: one message (1,20) a packet, its flags and channel as
// one-character fields and its data as a long string of hexadecimal digits. The host
// passes it to the other players of the radio channel.
inline constexpr int16_t kVoiceClass = 1, kVoiceKind = 20;
// The largest packet a message carries (a long string holds 7224 digits).
inline constexpr int kMaxVoiceBytes = 3600;
std::string VoiceDataText(const unsigned char* data, int length);
// The bytes of a data text; false for a text of odd length or with another character.
bool VoiceDataBytes(const std::string& text, std::vector<uint8_t>* bytes);
// A captured packet sent to the host (nothing for one too long to carry).
void SendOnlineVoice(const unsigned char* data, int length, int channel, int flags);
// The radio room's handler of (1,20): the packet goes to the main frame's voice queue.
void OnHostVoice(CHostMessage message);
// The sound code's sending of captured voice and its lines in the text window, installed
// by the program's online rooms.
void InstallOnlineVoice();

// The exit hot spot: "/tune" as a command line, then the move back to the room the player
// came from.
void RadioRoomExit();
