#include <iostream>
#include <string>

#include "tools/stand_in/StandInHttpServer.h"
#include "tools/stand_in/StopSignals.h"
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
            const auto value = StandInHttpServer::parsePort(argv[++i]);
            if (!value) {
                std::cerr << "tingxi-store-lookup: bad port " << argv[i] << "\n";
                return 2;
            }
            port = *value;
        } else if (argument == "--data" && i + 1 < argc) {
            data = argv[++i];
        } else if (argument == "--version" && i + 1 < argc) {
            version = argv[++i];
        } else {
            std::cerr << "usage: tingxi-store-lookup [--port P] [--data FILE] [--version V]\n";
            return 2;
        }
    }

    // Before the server's threads exist, so that only the wait below sees the signals.
    StopSignals stopSignals;
    StoreLookupServer server(data);
    server.setVersion(version);
    const int bound = server.start(port);
    if (bound < 0) {
        std::cerr << "tingxi-store-lookup: " << server.error() << "\n";
        return 1;
    }
    std::cout << "listening on " << StandInHttpServer::kHost << ":" << bound << std::endl;

    stopSignals.wait();
    server.stop();
    return 0;
}
