// SIGTERM and SIGINT as a request to quit: the handler only notes the signal; the frame loops
// finish the frame they are in, the program saves and exits 0. A second signal ends the program
// at once (for a game that no longer gets through its frames).
#pragma once

namespace app {

class QuitSignals {
public:
    // Installs the handlers for the lifetime of the object and puts the previous ones back after.
    QuitSignals();
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // The signal that asked to quit, or 0.
    static int Received();
};

}  // namespace app
