// klo-sample-backend: serves the sample backend until SIGINT or SIGTERM.
//
//   klo-sample-backend --port 0 --access-log /tmp/access.log --fault 'matches/1005$=status:503'
//
// The first line on stdout is "listening on http://HOST:PORT/", so a script that asked for
// port 0 can read the address it got.
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "SampleBackend.h"

int main(int argc, char** argv) {
    SampleBackend::Options options;
    std::string dataDir = options.dataDir.string();
    std::string accessLog;

    CLI::App app{"Local stand-in for the match and filter backend."};
    app.add_option("--host", options.host, "address to listen on")->capture_default_str();
    app.add_option("--port", options.port, "port to listen on, 0 for any free one")
        ->capture_default_str();
    app.add_option("--data", dataDir, "folder with the documents and pictures to serve")
        ->capture_default_str();
    app.add_option("--access-log", accessLog, "append one line per request to this file");
    app.add_option("--fault", options.faults,
                   "PATTERN=ACTION: for requests whose path and query match PATTERN, drop, "
                   "status:CODE, delay:MS, truncate:BYTES or garbage (repeatable; first match "
                   "wins)")
        ->take_all()
        ->allow_extra_args(false);
    app.add_option("--live-speed", options.liveSpeed,
                   "play the running and upcoming matches live, the day's clock moving F "
                   "seconds per second; without it every document is served as stored")
        ->type_name("F")
        ->check(CLI::PositiveNumber);
    CLI11_PARSE(app, argc, argv);
    options.dataDir = dataDir;
    options.accessLogFile = accessLog;

    // Every thread started from here on inherits this mask, so the two stop signals are only
    // ever taken by the sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    SampleBackend backend(options);
    std::string error;
    if (!backend.Start(&error)) {
        std::cerr << "klo-sample-backend: " << error << '\n';
        return 1;
    }
    std::cout << "listening on " << backend.BaseUrl() << std::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    backend.Stop();
    return 0;
}
