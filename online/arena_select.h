// The theaters and arenas the host offers, as the selection dialog keeps and shows them: the
// arena list (2,33), the arena records (2,24), the rows of the theater page and of the arena
// page of one theater, and the choice of an arena (3,4). A plain model: the dialog's window
// shows its rows, tests drive it without a display.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/host_message.h"

struct TheaterRecord {
    std::array<int32_t, 16> arenas{};  // the list ends at the first 0
    std::string name;                  // at most 16 characters
    std::string description;
    std::string picture;
};

struct ArenaRecord {
    int16_t number = 0;
    int16_t players = 0;  // never negative
    int16_t maxPlayers = 0;
    int16_t lineCount = 1;  // 1..10
    std::string name;       // at most 16 characters
    std::array<std::string, 10> columns;  // column 0 is the description
    std::string picture;
};

// A host text "name::description": the name before the first "::" (cut to 16 characters,
// trailing blanks removed) and the description after it; without "::", or when the text
// begins with it, the name is its first 16 characters and the description the whole text.
void SplitNameAndDescription(const std::string& text, std::string& name, std::string& description);

struct ArenaSelectHooks {
    std::function<void(CHostMessage&)> send;
    // Whether a picture of the pictures folder opens.
    std::function<bool(const std::string&)> pictureExists;
    // Opens the wait dialog "Moving to the selected arena...".
    std::function<void()> openWait;
};

class CArenaSelect {
public:
    static constexpr const char* kSection = "Last Arena Selected";
    static constexpr const char* kMissingPicture = "icoNotFd.dib";

    explicit CArenaSelect(ArenaSelectHooks hooks) : m_hooks(std::move(hooks)) {}

    // True when the message is the selection's: (2,33) and (2,24).
    bool OnHostMessage(CHostMessage message);
    void OnHostArenaList(CHostMessage& message);
    void OnHostPlayersOnline(CHostMessage& message);

    // The pages: the theater page's rows, or the arena page's lines of the chosen theater
    // with the arena behind each line.
    std::vector<std::string> TheaterRows() const;
    void FillArenas();
    // Adds the lines of the chosen theater's arenas that are not listed yet (newest record).
    void AddNewArenas();
    const std::vector<std::string>& ArenaLines() const { return m_lines; }
    const std::vector<int32_t>& ListedArenas() const { return m_listed; }
    // The line the remembered arena selects; -1 none.
    int32_t SelectedLine() const { return m_selectedLine; }

    void ShowTheaters() { m_arenaPage = false; }
    void ShowArenas(int32_t theater);
    bool ArenaPage() const { return m_arenaPage; }
    int32_t ChosenTheater() const { return m_chosenTheater; }
    int32_t PreselectedTheater() const { return m_preselected; }
    int32_t PlayersOnline() const { return m_playersOnline; }
    // "There are currently %d players online." (the player counts himself).
    std::string PlayersOnlineText() const;
    const std::vector<TheaterRecord>& Theaters() const { return m_theaters; }
    const std::vector<ArenaRecord>& Arenas() const { return m_arenas; }
    // The newest record of an arena, or null.
    const ArenaRecord* FindArena(int32_t number) const;

    // Asks the host for arena n, remembers the choice in the profile.
    void GoToArena(int32_t number);
    // Asks the host for a fresh list.
    void Refresh();
    // Forgets the theaters and arena records (the dialog's window is gone); the preselected
    // theater stays.
    void Clear();

private:
    std::string Picture(const std::string& name) const;
    void AddArenaLines(const ArenaRecord& record, bool update);

    ArenaSelectHooks m_hooks;
    bool m_arenaPage = false;
    int32_t m_chosenTheater = -1;
    int32_t m_preselected = -1;
    int32_t m_playersOnline = 0;
    int32_t m_selectedLine = -1;
    std::string m_rememberedArena;
    std::vector<TheaterRecord> m_theaters;
    std::vector<ArenaRecord> m_arenas;
    std::vector<int32_t> m_listed;
    std::vector<std::string> m_lines;
};
