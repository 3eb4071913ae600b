// The card's behaviour without any I/O: runs AT command lines and control lines against the
// card's state, keeps the timers of calls in progress and the unsolicited lines waiting to be
// sent. The serving loop of SimulatedCard owns the line and the clock and calls in here; tests
// drive it directly with a clock of their own.
#pragma once

#include <chrono>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "k2760sim/card_state.h"

namespace k2760sim {

class CardEngine;

using Clock = std::chrono::steady_clock;

// One AT command: gets the text after the command's name (for "AT$HTRDPB=3" the "=3") and
// returns the whole answer, built with the shapes of card_replies.h.
using CommandHandler = std::string (*)(CardEngine& card, std::string_view args);
// The command table: command name (the text after "AT", upper case) -> handler. A command line
// goes to the entry with the longest name that starts it.
using CommandTable = std::map<std::string, CommandHandler, std::less<>>;

// One family of commands adds its entries (commands_*.cpp).
void AddStatusCommands(CommandTable& table);
void AddPhonebookCommands(CommandTable& table);
void AddMessageCommands(CommandTable& table);
void AddCallCommands(CommandTable& table);
void AddSecurityCommands(CommandTable& table);
void AddDataCommands(CommandTable& table);

struct CommandResponse {
  std::string echo;    // the command's own bytes, when echo is on
  std::string answer;  // held for delay_ms before it is sent
  int delay_ms = 0;
};

class CardEngine {
 public:
  using TimerAction = std::function<void(CardEngine&)>;

  CardEngine();

  // One received command line including its line end. Nothing when the card is silent.
  std::optional<CommandResponse> Execute(std::string_view line, Clock::time_point now);

  // One control line; its one-line answer starting "OK" or "ERROR".
  std::string Control(std::string_view line, Clock::time_point now);

  void RunDueTimers(Clock::time_point now);
  std::optional<Clock::time_point> NextTimerDue() const;

  // Unsolicited lines waiting for the gap between two answers.
  std::deque<std::string> TakeUnsolicited();
  // Bytes handed over with the control command "send": they go out at once.
  std::string TakeRawBytes();
  // Set by the control command "unplug"; the owner then removes the card.
  bool unplug_requested() const { return unplug_requested_; }
  void RequestUnplug() { unplug_requested_ = true; }

  // For the command and control handlers.
  CardState& state() { return state_; }
  const CardState& state() const { return state_; }
  Clock::time_point now() const { return now_; }
  void Notify(std::string line) { unsolicited_.push_back(std::move(line)); }
  void SendRaw(std::string_view bytes) { raw_.append(bytes); }
  void After(std::chrono::milliseconds delay, TimerAction action);
  // The card's network clock: host time plus the offset set with "time".
  std::time_t CardTime() const;
  std::tm CardLocalTime() const;
  // "MM/DD" and "hh:mm" of the card clock, as messages and call records carry them.
  std::string CardDate() const;
  std::string CardClockMinutes() const;
  // Restarts the card as after power-on: echo on, PIN needed again when protection is on and
  // the user enters it, calls dropped, service mode closed; then "$HTREADY:".
  void PowerCycle();

 private:
  struct Timer {
    Clock::time_point due;
    unsigned long long order;
    TimerAction action;
  };

  CardState state_;
  CommandTable commands_;
  Clock::time_point now_{};
  std::vector<Timer> timers_;
  unsigned long long timer_order_ = 0;
  std::deque<std::string> unsolicited_;
  std::string raw_;
  bool unplug_requested_ = false;
};

}  // namespace k2760sim
