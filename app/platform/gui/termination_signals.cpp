/*
 * Routes SIGTERM, SIGINT and SIGHUP to the Qt signal terminationRequested through a socket pair.
 * The handler writes the signal number as one byte, and a QSocketNotifier on the other end reads
 * it on the GUI thread.
 */
#include "platform/gui/termination_signals.h"

#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>
#include <csignal>

namespace k2760 {

namespace {

// [0] is written by the handler, [1] read on the GUI thread.
int g_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Only async-signal-safe work here: one byte into the socket.
void OnSignal(int signalNumber) {
  const unsigned char byte = static_cast<unsigned char>(signalNumber);
  [[maybe_unused]] const ssize_t written = write(g_pipe[0], &byte, 1);
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  // When the pair cannot be made, no handler is installed and notifier_ stays null, which the
  // destructor checks.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) return;
  notifier_ = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::OnReadable);
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART makes system calls interrupted by the signal resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  for (int signalNumber : kSignals) sigaction(signalNumber, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
  if (notifier_ == nullptr) return;
  // The defaults go back before the sockets close, so no handler writes to a closed descriptor.
  for (int signalNumber : kSignals) std::signal(signalNumber, SIG_DFL);
  delete notifier_;
  close(g_pipe[0]);
  close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignals::OnReadable() {
  unsigned char byte = 0;
  if (read(g_pipe[1], &byte, 1) == 1) emit terminationRequested(byte);
}

}  // namespace k2760
