// Runs the simulated card for "k2760 --simulate": k2760-sim --root <temporary directory>,
// started next to the program's binary. Once the simulator reports its port, K2760_SYSROOT
// points at its root, so discovery and the library find it like a plugged-in card. The
// simulator is stopped and its root removed when this object goes away.
#pragma once

#include <QString>

#include <memory>

class QProcess;
class QTemporaryDir;

namespace k2760 {

class SimulatorProcess {
 public:
  SimulatorProcess();
  ~SimulatorProcess();

  // The default binary: <directory of the running program>/k2760-sim.
  static QString DefaultBinary();

  // Starts the simulator and waits (at most timeoutMs) for its "k2760-sim: port ..." line.
  // On success sets K2760_SYSROOT to its root and returns true.
  bool Start(const QString& binary = DefaultBinary(), int timeoutMs = 10000);
  void Stop();
  bool IsRunning() const;

  QString Root() const;        // the simulator's root directory
  QString PortPath() const;    // the port it reported
  QString ErrorText() const;   // why Start failed

 private:
  std::unique_ptr<QTemporaryDir> root_;
  std::unique_ptr<QProcess> process_;
  QString portPath_;
  QString error_;
};

}  // namespace k2760
