#include "frontend/game_sound_links.h"

#include <atomic>
#include <string_view>

#include "core/game_clock.h"
#include "films/film_recorder.h"
#include "frontend/h2h_link.h"
#include "frontend/shell.h"
#include "gamesound/sound_manager.h"
#include "screen/message_lines.h"
#include "sim/model/flight_globals.h"
#include "sound/quelto.h"

namespace {

bool LinksFilmRecording() { return g_Film.recording; }

void LinksRecordFilmVoice(int flags, int channel, int length, const unsigned char* data) {
    put_film_voice(channel, flags, length, data);
}

void LinksFlightMessage(const char* text) { AddMessageLineText(text, 1); }

// The flight's own modes (set as it starts) decide where its voice goes.
bool LinksHeadToHead() { return g_headToHead != 0; }

bool LinksSendHeadToHead(const unsigned char* message, int length) {
    if (!g_H2HLink.IsConnected() || length <= 0) return false;
    return g_H2HLink.SendText(std::string_view(reinterpret_cast<const char*>(message), static_cast<size_t>(length)));
}

bool LinksOfflineFlight() { return g_offlineSim != 0; }

// A received packet goes to the main frame as a voice record, as the host link's voice does.
void LinksQueueVoicePacket(const SpeechPacket* p) {
    CMainFrame* frame = GetMainFrame();
    if (!p || !frame) return;
    VoiceRecord record;
    if (p->data && p->dataLength > 0) record.data.assign(p->data, p->data + p->dataLength);
    if (p->tail && p->tailLength > 0) record.tail.assign(p->tail, p->tail + p->tailLength);
    record.channel = p->channel;
    record.flags = p->flags;
    frame->SendMessage(kMsgVoiceData, 0, reinterpret_cast<LPARAM>(&record));
}

// The main frame's window, read by the capture thread.
std::atomic<HWND> g_linksCaptureWindow{0};

// Called on the sound library's capture thread with a filled buffer: the buffer goes to the
// main frame as a posted message, which hands it back to the library on the UI thread.
void LinksCaptureNotice(QELT_CaptureBuffer* buffer) {
    const HWND w = g_linksCaptureWindow.load();
    if (w) ::PostMessage(w, kMsgVoiceCapture, 0, reinterpret_cast<LPARAM>(buffer));
}

}  // namespace

intptr_t ProgramCaptureNotice() {
    if (CMainFrame* frame = GetMainFrame()) g_linksCaptureWindow = frame->GetSafeHwnd();
    return reinterpret_cast<intptr_t>(&LinksCaptureNotice);
}

void InstallGameSoundLinks() {
    GameSoundLinks links = SoundLinks();
    links.filmRecording = LinksFilmRecording;
    links.recordFilmVoice = LinksRecordFilmVoice;
    links.flightMessage = LinksFlightMessage;
    links.headToHead = LinksHeadToHead;
    links.sendHeadToHead = LinksSendHeadToHead;
    links.offlineFlight = LinksOfflineFlight;
    links.queueVoicePacket = LinksQueueVoicePacket;
    SetGameSoundLinks(links);
}
