/*
 * Notes the first quit signal in a global that the frame loop polls. The constructor clears it and
 * installs the handler, remembering what was there, and the destructor restores just the handlers
 * that were replaced. This state is shared by the whole process, so two objects alive at once
 * would overwrite it.
 */
#include "app/session/quit_signals.h"

#include <signal.h>

#include <csignal>
#include <iterator>

namespace tolvane {
namespace {

constexpr int kSignals[] = {SIGHUP, SIGINT, SIGTERM};

// The type the standard lets a signal handler write; volatile makes each poll read it afresh.
volatile std::sig_atomic_t g_caught = 0;
struct sigaction g_previous[std::size(kSignals)];
bool g_taken[std::size(kSignals)] = {};

extern "C" void noteQuitSignal(int signal) {
    if (g_caught == 0) g_caught = signal;
}

}  // namespace

QuitSignals::QuitSignals() {
    g_caught = 0;
    struct sigaction catching{};
    catching.sa_handler = noteQuitSignal;
    sigemptyset(&catching.sa_mask);
    catching.sa_flags = SA_RESTART;  // a read or write under way just goes on
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        g_taken[i] = false;
        // Asks before installing, so that an ignored signal is never caught even briefly.
        if (::sigaction(kSignals[i], nullptr, &g_previous[i]) != 0 || g_previous[i].sa_handler == SIG_IGN) continue;
        g_taken[i] = ::sigaction(kSignals[i], &catching, nullptr) == 0;
    }
}

QuitSignals::~QuitSignals() {
    for (size_t i = 0; i < std::size(kSignals); ++i)
        if (g_taken[i]) ::sigaction(kSignals[i], &g_previous[i], nullptr);
}

int QuitSignals::caught() { return g_caught; }

const char* QuitSignals::name(int signal) {
    switch (signal) {
        case SIGHUP: return "SIGHUP";
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        default: return "a signal";
    }
}

}  // namespace tolvane
