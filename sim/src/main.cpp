// k2760-sim: a simulated K2760 card on a pseudo-terminal.
//
//   k2760-sim [--root DIR] [--baud N] [--help]
//
// With --root it makes the card visible under DIR (DIR/dev/ttyK2760 and the sysfs entries
// discovery looks for) and takes control lines on the Unix socket DIR/control: any number of
// clients, one command a line, one answer line each. Without --root the control lines come on
// standard input and the answers go to standard output; the end of standard input ends the
// program. Once ready it prints
// "k2760-sim: port <pty path> root <DIR>". SIGINT and SIGTERM end it and remove its entries;
// the control command "unplug" does the same after answering.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "k2760sim/simulated_card.h"

namespace {

void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "Usage: k2760-sim [--root DIR] [--baud N] [--help]\n"
               "A simulated K2760 card on a pseudo-terminal.\n\n"
               "  --root DIR  create DIR/dev/ttyK2760 (link to the pty), the sysfs entries under\n"
               "              DIR/sys that discovery recognises, and the control socket DIR/control\n"
               "  --baud N    pace both directions like a serial line of N bit/s (10 bits a byte);\n"
               "              default: as fast as the pty goes\n"
               "  --help      this text\n\n"
               "Control commands (socket, or standard input without --root); each answer is one\n"
               "line starting \"OK\" or \"ERROR\":\n%s",
               k2760sim::SimulatedCard::ControlHelp().c_str());
}

int ListenOn(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return -1;
  std::strcpy(address.sun_path, path.c_str());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  unlink(path.c_str());
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  k2760sim::SimOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintUsage(stdout);
      return 0;
    }
    if ((arg == "--root" || arg == "--baud") && i + 1 < argc) {
      const std::string value = argv[++i];
      if (arg == "--root") {
        options.root = value;
        continue;
      }
      char* end = nullptr;
      const long baud = std::strtol(value.c_str(), &end, 10);
      if (*end == '\0' && baud > 0 && baud <= 4'000'000) {
        options.baud = static_cast<int>(baud);
        continue;
      }
    }
    std::fprintf(stderr, "k2760-sim: bad argument '%s'\n", arg.c_str());
    PrintUsage(stderr);
    return 2;
  }
  while (options.root.size() > 1 && options.root.back() == '/') options.root.pop_back();

  // Signals are taken through a descriptor; blocked before the card's thread starts so it
  // inherits the mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);
  const int signal_fd = signalfd(-1, &signals, SFD_CLOEXEC);

  k2760sim::SimulatedCard card(options);
  if (!card.Start()) {
    std::fprintf(stderr, "k2760-sim: cannot open a pseudo-terminal%s\n",
                 options.root.empty() ? "" : " or create the entries under the root");
    return 1;
  }
  const std::string socket_path = options.root.empty() ? "" : options.root + "/control";
  const int listener = socket_path.empty() ? STDIN_FILENO : ListenOn(socket_path);
  if (listener < 0) {
    std::fprintf(stderr, "k2760-sim: cannot listen on %s\n", socket_path.c_str());
    return 1;
  }
  if (options.root.empty())
    std::printf("k2760-sim: port %s\n", card.PortPath().c_str());
  else
    std::printf("k2760-sim: port %s root %s\n", card.PortPath().c_str(), options.root.c_str());
  std::fflush(stdout);

  // Client descriptor -> bytes of its unfinished line. Without a root, standard input is the
  // one client and answers go to standard output.
  std::map<int, std::string> clients;
  if (options.root.empty()) clients[STDIN_FILENO] = {};
  bool done = false;
  while (!done && card.Running()) {
    std::vector<pollfd> fds = {{signal_fd, POLLIN, 0}};
    if (!options.root.empty()) fds.push_back({listener, POLLIN, 0});
    for (const auto& [fd, pending] : clients) fds.push_back({fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) continue;
    if (fds[0].revents & POLLIN) break;
    for (std::size_t i = 1; i < fds.size() && !done; ++i) {
      if (!fds[i].revents) continue;
      const int fd = fds[i].fd;
      if (!options.root.empty() && fd == listener) {
        const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) clients[client] = {};
        continue;
      }
      char buffer[4096];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) {
        // Without a root, the end of standard input ends the card: nothing can steer it any more.
        if (fd == STDIN_FILENO)
          done = true;
        else
          close(fd);
        clients.erase(fd);
        continue;
      }
      std::string& pending = clients[fd];
      pending.append(buffer, static_cast<std::size_t>(n));
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        WriteAll(fd == STDIN_FILENO ? STDOUT_FILENO : fd, card.Control(line) + "\n");
        if (!card.Running()) {
          done = true;
          break;
        }
      }
    }
  }
  for (const auto& [fd, pending] : clients)
    if (fd != STDIN_FILENO) close(fd);
  if (!socket_path.empty()) {
    close(listener);
    unlink(socket_path.c_str());
  }
  card.Stop();
  return 0;
}
