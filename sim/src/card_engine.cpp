/*
 * Runs the card's AT commands from a table that the constructor fills through the Add*Commands
 * functions. A line is dispatched to the longest command name that prefixes the text after "AT".
 * Execute, Control and RunDueTimers each store the given time in now_ first, and After dates new
 * timers from it. Timers sit in an unsorted vector and run in due order, ties in insertion order.
 * Unsolicited lines and raw bytes collect until taken. The card clock is the host clock plus
 * clock_offset_s.
 */
#include "k2760sim/card_engine.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "card_calls.h"
#include "card_replies.h"
#include "control_commands.h"

namespace k2760sim {
namespace {

// The text after "AT" (either case); nothing when the line is not an AT command.
std::optional<std::string_view> CommandBody(std::string_view command) {
  if (command.size() < 2 || std::toupper(static_cast<unsigned char>(command[0])) != 'A' ||
      std::toupper(static_cast<unsigned char>(command[1])) != 'T')
    return std::nullopt;
  return command.substr(2);
}

// Only `text` is uppercased, so "at+cdv" matches "+CDV", but a prefix holding lowercase letters
// never matches.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

CardEngine::CardEngine() {
  AddStatusCommands(commands_);
  AddPhonebookCommands(commands_);
  AddMessageCommands(commands_);
  AddCallCommands(commands_);
  AddSecurityCommands(commands_);
  AddDataCommands(commands_);
}

std::optional<CommandResponse> CardEngine::Execute(std::string_view line, Clock::time_point now) {
  now_ = now;
  std::string_view command = line;
  while (!command.empty() && (command.back() == '\r' || command.back() == '\n')) command.remove_suffix(1);
  state_.last_command = std::string(command);
  // A silent card gives no response at all: no echo and no answer.
  if (state_.behaviour.silent) return std::nullopt;

  CommandResponse response;
  // The echo belongs to the line as it arrived, so "ATE0" is still echoed.
  if (state_.line.echo) response.echo = std::string(line);
  response.delay_ms = state_.behaviour.delay_ms;

  const auto body = CommandBody(command);
  // When two table names both prefix the body, the longer one wins. The handler gets the rest of
  // the body, so AT+CDV"123" passes "\"123\"" to "+CDV". A non-AT line or a line with no match
  // answers ERROR.
  const CommandTable::value_type* best = nullptr;
  if (body) {
    for (const auto& entry : commands_)
      if (StartsWithIgnoringCase(*body, entry.first) && (!best || entry.first.size() > best->first.size()))
        best = &entry;
  }
  response.answer = best ? best->second(*this, body->substr(best->first.size())) : reply::Error();
  return response;
}

std::string CardEngine::Control(std::string_view line, Clock::time_point now) {
  now_ = now;
  return RunControl(*this, line);
}

void CardEngine::After(std::chrono::milliseconds delay, TimerAction action) {
  timers_.push_back(Timer{now_ + delay, timer_order_++, std::move(action)});
}

void CardEngine::RunDueTimers(Clock::time_point now) {
  now_ = now;
  // The earliest timer is found again on each pass, because an action may add timers; one due at
  // or before `now` still runs in this call.
  for (;;) {
    auto due = std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
      return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    if (due == timers_.end() || due->due > now) return;
    // The action is moved out and erased before it runs, since it may call After, and push_back
    // could invalidate `due`.
    TimerAction action = std::move(due->action);
    timers_.erase(due);
    action(*this);
  }
}

// Linear scan; nothing when no timer is pending.
std::optional<Clock::time_point> CardEngine::NextTimerDue() const {
  std::optional<Clock::time_point> next;
  for (const auto& timer : timers_)
    if (!next || timer.due < *next) next = timer.due;
  return next;
}

std::deque<std::string> CardEngine::TakeUnsolicited() { return std::exchange(unsolicited_, {}); }

std::string CardEngine::TakeRawBytes() { return std::exchange(raw_, {}); }

std::time_t CardEngine::CardTime() const {
  return std::time(nullptr) + static_cast<std::time_t>(state_.clock_offset_s);
}

std::tm CardEngine::CardLocalTime() const {
  const std::time_t now = CardTime();
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

std::string CardEngine::CardDate() const {
  const std::tm t = CardLocalTime();
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d", t.tm_mon + 1, t.tm_mday);
  return text;
}

std::string CardEngine::CardClockMinutes() const {
  const std::tm t = CardLocalTime();
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", t.tm_hour, t.tm_min);
  return text;
}

void CardEngine::PowerCycle() {
  // The call is dropped without a record, and pending timers and unsolicited lines are discarded,
  // so READY is the only line left queued.
  DropCall(*this);
  timers_.clear();
  unsolicited_.clear();
  state_.line.echo = true;
  state_.service_open = false;
  state_.spc_presented = false;
  state_.tcp.open = false;
  // Other UIM statuses stay as they are. Ready or needs-PIN is worked out again: PIN is needed
  // only when protection is on and entry_mode is 1.
  if (state_.uim_status == kUimReady || state_.uim_status == kUimNeedsPin) {
    const bool user_enters_pin = state_.pin.protection && state_.pin.entry_mode == 1;
    state_.uim_status = user_enters_pin ? kUimNeedsPin : kUimReady;
  }
  Notify(unsolicited::Ready());
}

}  // namespace k2760sim
