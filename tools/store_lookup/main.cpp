#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include <pthread.h>

#include "tools/store_lookup/StoreLookupServer.h"

// tingxi-store-lookup [--port P] [--data FILE] [--version V]: answers the store's lookup from the
// data file on 127.0.0.1 until SIGINT or SIGTERM. Port 0 (the default) lets the system choose; once
// it listens it prints "listening on 127.0.0.1:<port>". --version makes every product report V.
int main(int argc, char** argv)
{
    int port = 0;
    std::string data = TINGXI_STORE_SAMPLE_FILE;
    std::string version;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--port" && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (*argv[i] == '\0' || *end != '\0' || value < 0 || value > 65535) {
                std::cerr << "tingxi-store-lookup: bad port " << argv[i] << "\n";
                return 2;
            }
            port = static_cast<int>(value);
        } else if (argument == "--data" && i + 1 < argc) {
            data = argv[++i];
        } else if (argument == "--version" && i + 1 < argc) {
            version = argv[++i];
        } else {
            std::cerr << "usage: tingxi-store-lookup [--port P] [--data FILE] [--version V]\n";
            return 2;
        }
    }

    // Block the stop signals before the server's threads exist so that only sigwait() sees them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    StoreLookupServer server(data);
    server.setVersion(version);
    const int bound = server.start(port);
    if (bound < 0) {
        std::cerr << "tingxi-store-lookup: " << server.error() << "\n";
        return 1;
    }
    std::cout << "listening on 127.0.0.1:" << bound << std::endl;

    int received = 0;
    sigwait(&signals, &received);
    server.stop();
    return 0;
}
