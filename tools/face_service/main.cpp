#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "tools/face_service/FaceServiceStandIn.h"
#include "tools/stand_in/StandInHttpServer.h"
#include "tools/stand_in/StopSignals.h"

namespace {

void usage()
{
    std::cerr << "usage: tingxi-face-service [--port P] [--mode analysing] [--api-key K] [--api-secret S]\n"
                 "                           [--age N] [--gender Male|Female]\n"
                 "  the key and secret default to $TINGXI_FACE_KEY and $TINGXI_FACE_SECRET\n";
}

std::optional<long> wholeNumber(const char* text, long lowest, long highest)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

}

// tingxi-face-service: the stand-in face-analysis service on 127.0.0.1 until SIGINT or SIGTERM. Once
// it listens it prints "listening on 127.0.0.1:<port>" on standard output, so that a script that
// asked for port 0 learns the port chosen.
int main(int argc, char** argv)
{
    int port = 0;
    FaceServiceStandIn::Configuration configuration;
    configuration.mode = FaceServiceStandIn::Mode::Analysing;
    // The key and secret may come from the environment, the application's own setting names, so
    // that they need not stand on a command line that every local user can list.
    if (const char* key = std::getenv("TINGXI_FACE_KEY"); key && *key)
        configuration.apiKey = key;
    if (const char* secret = std::getenv("TINGXI_FACE_SECRET"); secret && *secret)
        configuration.apiSecret = secret;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value) {
            usage();
            return 2;
        }
        ++i;
        if (argument == "--port") {
            const auto number = StandInHttpServer::parsePort(value);
            if (!number) {
                std::cerr << "tingxi-face-service: bad port " << value << "\n";
                return 2;
            }
            port = *number;
        } else if (argument == "--mode" && std::string(value) == "analysing") {
            // The only mode a separate process can use: scripted replies are set from inside a test.
        } else if (argument == "--api-key") {
            configuration.apiKey = value;
        } else if (argument == "--api-secret") {
            configuration.apiSecret = value;
        } else if (argument == "--age") {
            const auto number = wholeNumber(value, 0, 150);
            if (!number) {
                std::cerr << "tingxi-face-service: bad age " << value << "\n";
                return 2;
            }
            configuration.age = static_cast<int>(*number);
        } else if (argument == "--gender" && (std::string(value) == "Male" || std::string(value) == "Female")) {
            configuration.gender = value;
        } else {
            usage();
            return 2;
        }
    }

    // Before the server's threads exist, so that only the wait below sees the signals.
    StopSignals stopSignals;

    FaceServiceStandIn service(std::move(configuration));
    const int bound = service.start(port);
    if (bound < 0) {
        std::cerr << "tingxi-face-service: " << service.error() << "\n";
        return 1;
    }
    std::cout << "listening on 127.0.0.1:" << bound << std::endl;

    stopSignals.wait();
    service.stop();
    return 0;
}
