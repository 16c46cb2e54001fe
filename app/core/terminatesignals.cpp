#include "app/core/terminatesignals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <csignal>

namespace tvx::app {

namespace {

// The pipe from the signal handler to the event loop: [0] is read, [1] written.
int signalPipe[2] = {-1, -1};
// The window a signal closes, and whether a signal came before it was named.
QPointer<QWidget> target;
bool requested = false;

void OnSignal(int) {
    const char byte = 1;
    // Only async-signal-safe work here; a full pipe means a close is already on its way.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

void Deliver() {
    char byte = 0;
    [[maybe_unused]] const ssize_t read = ::read(signalPipe[0], &byte, 1);
    while (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        if (QApplication::activeModalWidget() == modal) break;  // it refused
    }
    if (target)
        target->close();
    else
        requested = true;
}

}  // namespace

void CatchTerminateSignals() {
    if (signalPipe[0] >= 0 || QCoreApplication::instance() == nullptr) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
    // The handler must never wait on a full pipe.
    ::fcntl(signalPipe[1], F_SETFL, ::fcntl(signalPipe[1], F_GETFL) | O_NONBLOCK);
    auto* notifier =
        new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { Deliver(); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaction(signal, &action, nullptr);
}

void CloseOnTerminateSignals(QWidget& window) {
    CatchTerminateSignals();
    target = &window;
    if (requested) {
        requested = false;
        // Through the event loop, after whatever is under way now.
        QTimer::singleShot(0, QCoreApplication::instance(), [] {
            if (target) target->close();
        });
    }
}

}  // namespace tvx::app
