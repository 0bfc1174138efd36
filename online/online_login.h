// The log-in to the host, run from the Main Airfield's heartbeat once per program run:
// the link is started, the host's greeting is awaited, the version message answers it,
// and the host's acceptance ends the log-in; a 60-second timer bounds it all.
#pragma once

#include <functional>
#include <string>

// What the log-in needs of the room and the program around it.
struct LoginHooks {
    // Starts the link to the host; false when it cannot be started.
    std::function<bool()> startLink;
    // Shuts the link down (a failed log-in leaves no connection behind).
    std::function<void()> closeLink;
    std::function<void()> enableLobby;
    // Shows (true) or destroys (false) the "Online Multiplayer" status window.
    std::function<void(bool show, const std::string& text)> status;
    // Starts (true) or kills (false) the 60-second log-in timer.
    std::function<void(bool start)> timer;
};

class COnlineLogin {
public:
    explicit COnlineLogin(LoginHooks hooks) : m_hooks(std::move(hooks)) {}
    // The first heartbeat: with an empty command line the program is stand-alone.
    void Start(const std::string& commandLine);
    // Every later heartbeat: at most one framed message or one line of the host input.
    void Heartbeat();
    // The log-in timer ran out, or the log-in failed.
    void OnLoginFailed();
    bool Complete() const { return m_complete; }
    const std::string& CollectedText() const { return m_collected; }

private:
    // The first framed message of the host input, with the character after its closing
    // escape: its length, 0 while it is incomplete.
    static size_t FramedLength();
    static void Consume(size_t n);
    void OnConnectedMessage(const std::string& body);

    LoginHooks m_hooks;
    std::string m_collected;
    bool m_complete = false;
    bool m_running = false;
};
