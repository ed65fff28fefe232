// kov-mgmt-sim: the simulated management server as a program of its own.
//   kov-mgmt-sim <port> <folder> <login> <password> <admin: 0|1>
// Listens on 127.0.0.1 (port 0: any free port), prints the port it got and
// one line per connection and frame, and stops cleanly on SIGINT or SIGTERM.

#include "MgmtServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: kov-mgmt-sim <port> <folder> <login> <password> <admin: 0|1>\n");
    return 2;
}

bool parsePort(const char* text, uint16_t* port)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < 0 || value > 65535)
        return false;
    *port = static_cast<uint16_t>(value);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
        return usage();
    mgmtsim::MgmtConfig config;
    const std::string admin = argv[5];
    if (!parsePort(argv[1], &config.port) || (admin != "0" && admin != "1"))
        return usage();
    config.folder = argv[2];
    config.login = argv[3];
    config.password = argv[4];
    config.admin = admin == "1";

    // The signals are taken by sigwait below; the server's thread inherits
    // the blocked mask, so neither signal interrupts it.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    mgmtsim::MgmtServer server(config);
    server.log().setListener([](const mgmtsim::MgmtLogEntry& entry) {
        std::printf("%s\n", entry.text().c_str());
        std::fflush(stdout);
    });
    if (!server.start()) {
        std::fprintf(stderr, "kov-mgmt-sim: %s\n", server.errorText().c_str());
        return 1;
    }
    std::printf("kov-mgmt-sim listening on 127.0.0.1:%u\n", unsigned(server.port()));
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    server.stop();
    std::printf("kov-mgmt-sim stopped (%s)\n", received == SIGINT ? "SIGINT" : "SIGTERM");
    std::fflush(stdout);
    return 0;
}
