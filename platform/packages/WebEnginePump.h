#pragma once

// Turns the browser engine's Qt events from the main run loop while no Qt event loop runs (tests, a
// screenshot run): the engine answers only through Qt's event queue. Inside Qt's own loop (the
// desktop shell) the engine runs by itself and the pump stays idle. Main thread only.
class WebEnginePump {
public:
    // Says whether some web view still has work in flight (a load, a script, a settling page).
    using HasWork = bool (*)();

    // Queues a pass on the main run loop unless one is queued already; passes go on, a few
    // milliseconds each, for as long as `hasWork` says so.
    static void schedule(HasWork hasWork);
};
