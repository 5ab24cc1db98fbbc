#pragma once
// The signals that end a game as closing its window does: SIGHUP (the
// terminal or the session went away), SIGINT and SIGTERM. The handler only
// notes the signal; the frame loop polls it between frames and quits there,
// so the game's quit notification (and its save) runs as in any other quit,
// never inside the handler.
namespace tolvane {

class QuitSignals {
public:
    // Catches the three while alive and puts the previous handlers back
    // after; one at a time. A signal the program was started with ignored (nohup, a
    // background job of a script) stays ignored.
    QuitSignals();
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // The first of them caught since a QuitSignals was made, or 0.
    static int caught();
    // "SIGHUP", "SIGINT", "SIGTERM"; "a signal" for any other.
    static const char* name(int signal);
};

}  // namespace tolvane
