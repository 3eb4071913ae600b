// A card that answers from a script, in place of the port: each command the library sends is
// recorded and gets the next queued answer. Installed for the life of the object.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "k2760.h"
#include "transaction.h"

namespace k2760::testing {

// An answer as the card gives it with echo off: its information line, an empty line and OK.
inline std::string Ok(const std::string& line) { return "\r\n" + line + "\r\n\r\nOK\r\n"; }
// The card's refusal.
inline const std::string kError = "\r\nERROR";

// What the card's transaction returns for an answer after which an export returns `expected`:
// the card's ERROR passes through; every other result comes from an answer completed with OK.
inline int TransactionResultFor(int32_t expected) {
  return expected == K2760_CARD_ERROR ? K2760_CARD_ERROR : K2760_OK;
}

class ScriptedCard {
 public:
  ScriptedCard() { SetTransactHookForTesting(&Answer, this); }
  ~ScriptedCard() { SetTransactHookForTesting(nullptr, nullptr); }
  ScriptedCard(const ScriptedCard&) = delete;
  ScriptedCard& operator=(const ScriptedCard&) = delete;

  // The next command completes with `result` and the answer bytes `text`.
  void Will(int result, std::string text) { script_.push_back({result, std::move(text)}); }
  // The next command is answered OK after an information line (echo off).
  void WillAnswer(const std::string& line) { Will(K2760_OK, Ok(line)); }
  void WillAnswerOk() { Will(K2760_OK, "\r\nOK\r\n"); }
  void WillAnswerError() { Will(K2760_CARD_ERROR, kError); }

  const std::vector<std::string>& commands() const { return commands_; }

 private:
  struct Reply {
    int result;
    std::string text;
  };

  static int Answer(void* context, const char* command, char* answer) {
    auto* card = static_cast<ScriptedCard*>(context);
    card->commands_.emplace_back(command);
    if (card->script_.empty()) {
      ADD_FAILURE() << "no answer scripted for " << command;
      return K2760_TIMEOUT;
    }
    const Reply reply = card->script_.front();
    card->script_.pop_front();
    const std::size_t n = std::min(reply.text.size(), kAnswerSize - 1);
    std::memcpy(answer, reply.text.data(), n);
    answer[n] = '\0';
    return reply.result;
  }

  std::deque<Reply> script_;
  std::vector<std::string> commands_;
};

// One export's call, the answer the card gives, and the one command it must have sent.
struct SentCase {
  const char* what;
  std::function<int32_t()> call;
  std::string answer;
  std::string command;
};

// Runs every case against a fresh scripted card: each call succeeds and sends exactly its bytes.
inline void ExpectEachSends(const std::vector<SentCase>& cases) {
  for (const SentCase& c : cases) {
    ScriptedCard card;
    card.Will(K2760_OK, c.answer);
    EXPECT_EQ(c.call(), K2760_OK) << c.what;
    EXPECT_EQ(card.commands(), std::vector<std::string>{c.command}) << c.what;
  }
}

}  // namespace k2760::testing
