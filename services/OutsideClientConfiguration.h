#pragma once

// Start-up's one-time set-up of the outside clients: the face-analysis client with its endpoint
// (whose key also goes into the current user record) and the sharing client with its 18 networks, in
// the share sheet's order. Every key, secret and address comes from Settings; none is written to the log.
class OutsideClientConfiguration {
public:
    OutsideClientConfiguration() = delete;

    // Main thread, once, during the launch. Results of the clients are not looked at.
    static void configure();
};
