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

#include "transaction.h"

namespace k2760::testing {

class ScriptedCard {
 public:
  ScriptedCard() { SetTransactHookForTesting(&Answer, this); }
  ~ScriptedCard() { SetTransactHookForTesting(nullptr, nullptr); }
  ScriptedCard(const ScriptedCard&) = delete;
  ScriptedCard& operator=(const ScriptedCard&) = delete;

  // The next command completes with `result` and the answer bytes `text`.
  void Will(int result, std::string text) { script_.push_back({result, std::move(text)}); }
  // The next command is answered OK after an information line (echo off).
  void WillAnswer(const std::string& line) { Will(1, "\r\n" + line + "\r\n\r\nOK\r\n"); }
  void WillAnswerOk() { Will(1, "\r\nOK\r\n"); }
  void WillAnswerError() { Will(-2, "\r\nERROR"); }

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
      return -11;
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
    card.Will(1, c.answer);
    EXPECT_EQ(c.call(), 1) << c.what;
    EXPECT_EQ(card.commands(), std::vector<std::string>{c.command}) << c.what;
  }
}

}  // namespace k2760::testing
