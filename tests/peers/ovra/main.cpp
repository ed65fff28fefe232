// kov-ovra-sim: a simulated Ovra recording server for the main job and for
// trying the client by hand. Runs until SIGINT or SIGTERM.

#include "OvraSimCommandLine.h"
#include "OvraSimServer.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

int main(int argc, char** argv)
{
    using namespace ovrasim;

    const OvraSimCommandLine::Result options =
        OvraSimCommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) {
        std::cout << OvraSimCommandLine::usage();
        return 0;
    }
    if (!options.error.empty()) {
        std::cerr << "kov-ovra-sim: " << options.error << "\n" << OvraSimCommandLine::usage();
        return 2;
    }

    // Block the stop signals before any thread starts, so that only the wait
    // below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    av_log_set_level(AV_LOG_ERROR);
    OvraSimServer server(options.config);
    if (options.verbose) {
        server.log().setObserver([](const OvraSimLogEntry& entry) {
            std::printf("%s\n", entry.describe().c_str());
            std::fflush(stdout);
        });
    }
    try {
        server.start();
    } catch (const std::exception& e) {
        std::cerr << "kov-ovra-sim: " << e.what() << "\n";
        return 1;
    }
    std::printf("kov-ovra-sim: listening on %s ports %u and %u\n", options.config.address.c_str(),
                unsigned(server.port()), unsigned(server.port()) + 1);
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
    std::printf("kov-ovra-sim: stopped\n");
    return 0;
}
