// The fixed command sequence that prepares the card once its port is open: probe, echo off,
// signal, the two message statuses, the count of stored messages. The commands run on the card
// thread; the pauses between probes are timer steps on the GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace k2760 {

class Timer;
struct AppContext;
struct CardLibrary;

struct CardStartupResult {
  int result = -1;             // 1 done, -1 the card answered no probe
  bool portLost = false;       // the card went away (a command found the port closed)
  int probes = 0;              // At calls made
  int signal = 0;              // last At_RSSI value (0 when it failed)
  bool receivedStatus = true;  // the card keeps received messages
  bool sentStatus = true;      // the card keeps sent messages
  int storedMessages = 0;      // At_RECMSCNT, 0 when it failed: the start-up unread count
};

inline constexpr int kStartupProbeAttempts = 4;
inline constexpr int kStartupProbePauseMs = 500;
// A card that is there answers "AT" within milliseconds; one that does not answer must not cost
// four whole answer timeouts before the user hears of it.
inline constexpr int kStartupProbeTimeoutMs = 500;

// On the card thread: one "AT" under the probe's own short answer timeout; the program's timeout
// is in force again afterwards. Returns the library's result.
int ProbeCard(const CardLibrary& card, int resendCount, int answerTimeoutMs);

// On the card thread: echo off, signal, message statuses and count (the part after the probe).
CardStartupResult ReadCardState(const CardLibrary& card);

// Runs the whole sequence: up to four probes 500 ms apart, then ReadCardState. `done` runs once,
// on the GUI thread, unless the object is destroyed first.
//
// A probe that timed out may still be answered, and its late "OK" may be what made a later
// probe succeed; the later probe's own answer is then still on its way and would complete the
// next command. So after a success that followed a timed-out probe the sequence lets the line
// settle, with no command waiting (the library drops what arrives then), for as long as the
// probes may have owed answers: the probe count times the time since the first probe.
class CardStartup {
 public:
  explicit CardStartup(AppContext& context);
  ~CardStartup();

  void Start(std::function<void(CardStartupResult)> done);

 private:
  void Probe();
  void OnProbe(int result);
  void ReadState();
  void Finish(const CardStartupResult& result);

  AppContext& context_;
  std::function<void(CardStartupResult)> done_;
  std::unique_ptr<Timer> pause_;
  int probes_ = 0;
  std::int64_t firstProbeAtMs_ = 0;
  // Shared with the queued results, which must not touch a destroyed object.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace k2760
