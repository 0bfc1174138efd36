// The host program: plays the online service for game copies on this machine or a LAN.
//
//   skyren_host [--file host.ini] [--address 127.0.0.1] [--port 7760]
//               [--scenario channel_raid] [--scenario-start MINUTES]
//
// A scenario scheduled on the command line (or in host.ini) is read from
// data/scenarios/<name>.txt and starts its start minutes after the host.
//
// The host speaks TLS to every copy that asks for it, with the certificate in host.crt and
// its key in host.key beside the players file (made on the first start); a copy on this
// machine may also speak plain text, a copy on another machine must use TLS.
//   skyren_host --file host.ini --add-player NAME   (the password from
//                                                    $SKYREN3D_HOST_PASSWORD or stdin)
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "platform/net/host_login.h"
#include "platform/net/password_hash.h"
#include "platform/net/tcp_server.h"
#include "platform/net/tls.h"
#include "tools/host/host_core.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: skyren_host [--file FILE] [--address ADDR] [--port PORT] [--scenario NAME]\n"
                 "                   [--scenario-start MINUTES]\n"
                 "       skyren_host [--file FILE] --add-player NAME\n");
    return 2;
}

int AddPlayer(const std::string& file, const std::string& name) {
    host::HostSettings settings;
    std::string error;
    std::FILE* probe = std::fopen(file.c_str(), "rb");
    if (probe) {
        std::fclose(probe);
        if (!host::LoadHostSettings(file, settings, &error)) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
            return 1;
        }
    }
    std::string password;
    if (const char* env = std::getenv("SKYREN3D_HOST_PASSWORD")) {
        password = env;
    } else {
        std::getline(std::cin, password);
    }
    if (!IsValidLoginName(name) || !IsValidLoginPassword(password)) {
        std::fprintf(stderr, "a name is 1 to 28 characters without blanks; a password 1 to 128 characters\n");
        return 1;
    }
    host::HostPlayer* player = settings.FindPlayer(name);
    if (!player) {
        // A new player's ID is the first five letters of his name in capitals; his handle
        // his name. He changes both in the game.
        std::string id;
        for (const char c : name.substr(0, 5)) id += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        settings.players.push_back(host::HostPlayer{name, {}, id, name.substr(0, 27), 1});
        player = &settings.players.back();
    }
    player->password = net::HashPassword(password);
    if (player->password.empty() || !host::SaveHostSettings(file, settings)) {
        std::fprintf(stderr, "could not write %s\n", file.c_str());
        return 1;
    }
    std::printf("player %s written to %s\n", name.c_str(), file.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string file = "host.ini", address = "127.0.0.1", addPlayer, scenario;
    long scenarioStart = -1;
    long port = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return Usage();
        const std::string value = argv[++i];
        if (arg == "--file") file = value;
        else if (arg == "--address") address = value;
        else if (arg == "--port") port = std::strtol(value.c_str(), nullptr, 10);
        else if (arg == "--add-player") addPlayer = value;
        else if (arg == "--scenario") scenario = value;
        else if (arg == "--scenario-start") scenarioStart = std::strtol(value.c_str(), nullptr, 10);
        else return Usage();
    }
    if (!addPlayer.empty()) return AddPlayer(file, addPlayer);
    host::HostSettings settings;
    std::string error;
    if (!host::LoadHostSettings(file, settings, &error)) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
        return 1;
    }
    if (port >= 0 && port <= 65535) settings.port = static_cast<uint16_t>(port);
    if (!scenario.empty()) {
        if (!host::IsValidScenarioName(scenario)) return Usage();
        settings.scenario = scenario;
    }
    if (scenarioStart >= 0 && scenarioStart <= 200) settings.scenarioStart = static_cast<int>(scenarioStart);
    // The certificate and its key live beside the players file.
    const size_t slash = file.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    const std::string certFile = folder + "host.crt", keyFile = folder + "host.key";
    settings.squadronFile = folder + "squadrons.txt";
    if (!net::LoadOrMakeHostCertificate(certFile, keyFile, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::shared_ptr<net::TlsCredentials> credentials = net::TlsCredentials::Load(certFile, keyFile, &error);
    if (!credentials) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    net::TcpServer server;
    server.UseTls(credentials);
    if (!server.Listen(address, settings.port, &error)) {
        std::fprintf(stderr, "cannot listen on %s:%u: %s\n", address.c_str(), settings.port, error.c_str());
        return 1;
    }
    std::printf("skyren_host listening on %s:%u, certificate %s\n", address.c_str(), server.Port(),
                credentials->Fingerprint().c_str());
    std::fflush(stdout);
    host::HostCore core(
        settings, [](std::string_view pw, std::string_view stored) { return net::VerifyPassword(pw, stored); },
        [](const std::string& line) { std::printf("%s\n", line.c_str()); std::fflush(stdout); },
        [file](const host::HostSettings& s) { host::SaveHostSettings(file, s); });
    std::map<int, int> sessions;  // connection -> session
    net::TcpServer::Events events;
    events.opened = [&](int conn) { sessions[conn] = core.Open(); };
    events.received = [&](int conn, std::string_view text) { core.Receive(sessions[conn], text); };
    events.closed = [&](int conn) {
        core.Close(sessions[conn]);
        sessions.erase(conn);
    };
    int quietPolls = 0;
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
        server.Poll(1000, events);
        // The scheduled scenario's clock.
        core.Tick(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count());
        // A ping about every 30 polls (at most one a second) keeps the links honest.
        if (++quietPolls >= 30) {
            quietPolls = 0;
            core.PingAll();
        }
        for (const auto& [conn, sid] : sessions) {
            const std::string out = core.TakeOutput(sid);
            if (!out.empty()) server.Send(conn, out);
            if (core.WantsClose(sid)) server.CloseAfterSend(conn);
        }
    }
}
