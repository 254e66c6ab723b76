#include <iostream>
#include <string>

#include "tools/shop_server/ShopServer.h"
#include "tools/stand_in/StandInHttpServer.h"
#include "tools/stand_in/StopSignals.h"

// tingxi-shop-server [--port N] [--data DIR]: serves the shop's data folder on 127.0.0.1 until
// SIGINT or SIGTERM. Once it listens it prints "listening on 127.0.0.1:<port>" on standard output, as
// the other stand-in services do, so a caller that asked for port 0 learns the port the system chose.
int main(int argc, char** argv)
{
    int port = 0;
    std::string data = TINGXI_SHOP_SAMPLE_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--port" && i + 1 < argc) {
            const auto value = StandInHttpServer::parsePort(argv[++i]);
            if (!value) {
                std::cerr << "tingxi-shop-server: bad port " << argv[i] << "\n";
                return 2;
            }
            port = *value;
        } else if (argument == "--data" && i + 1 < argc) {
            data = argv[++i];
        } else {
            std::cerr << "usage: tingxi-shop-server [--port N] [--data DIR]\n";
            return 2;
        }
    }

    // Before the server's threads exist, so that only the wait below sees the signals.
    StopSignals stopSignals;

    ShopServer server(data);
    if (server.start(port) < 0) {
        std::cerr << "tingxi-shop-server: " << server.error() << "\n";
        return 1;
    }
    std::cout << "listening on 127.0.0.1:" << server.port() << std::endl;
    std::cerr << "tingxi-shop-server: serving " << data << "\n";

    stopSignals.wait();
    server.stop();
    return 0;
}
