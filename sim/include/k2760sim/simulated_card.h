// A simulated K2760 card on a pseudo-terminal. Tests start it in-process; the k2760-sim
// program wraps it with its --root directory and the Unix control socket.
#pragma once

#include <memory>
#include <string>

namespace k2760sim {

struct SimOptions {
  // When set: creates ROOT/dev/ttyK2760 (link to the pty), ROOT/sys/class/tty/ttyK2760 (the
  // entry discovery recognises), ROOT/dev/ttyK2760s with its sysfs entry (the device channel) and, in the program only, the control socket ROOT/control.
  std::string root;
  // Paces the card's output like a serial line at this speed (10 bits a byte); 0 = unpaced.
  int baud = 0;
};

class SimulatedCard {
 public:
  explicit SimulatedCard(SimOptions options = {});
  ~SimulatedCard();
  SimulatedCard(const SimulatedCard&) = delete;
  SimulatedCard& operator=(const SimulatedCard&) = delete;

  // Opens the pty, creates the root entries and starts answering. False on failure.
  bool Start();
  // Stops answering and closes the pty (the card's side of the line hangs up).
  void Stop();
  // True from a successful Start() until Stop() or the control command "unplug".
  bool Running() const;

  // Path of the pty's terminal side, the card's "serial port".
  std::string PortPath() const;
  // Path of the second pty's terminal side, the device channel (ROOT/dev/ttyK2760s).
  std::string ChannelPath() const;

  // Runs one control command (the control socket's language) and returns its one-line answer,
  // which starts with "OK" or "ERROR". Safe from any thread; works before Start() too (lines
  // the card would send then wait for the line). The language is listed in ControlHelp().
  std::string Control(const std::string& line);

  // Usage of every control command, one a line.
  static std::string ControlHelp();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace k2760sim
