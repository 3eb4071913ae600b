// The card's byte stream, one byte at a time: answers to the waiting command and the card's
// own notification lines. Pure logic; the port link feeds it and acts on what it reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace k2760 {

inline constexpr std::size_t kLineSize = 2048;

class ParserSink {
 public:
  virtual ~ParserSink() = default;
  // A command's answer is complete: `text` is every byte collected for it, the byte after the
  // result word included.
  virtual void OnAnswer(int result, std::string_view text) = 0;
  // A notification event. For ringing (24) and call waiting (25) `caller` holds the caller
  // text, at most 20 bytes.
  virtual void OnEvent(uint32_t code, intptr_t param, std::string_view caller) = 0;
};

class LineParser {
 public:
  enum State { kLineStart = 0, kInToken = 1, kInNotification = 2, kInAnswer = 3 };

  explicit LineParser(ParserSink& sink) : sink_(sink) {}

  // One received byte. `pending`: a command waits for its answer; a line that starts while one
  // waits is that command's answer.
  void Feed(uint8_t byte, bool pending);
  // Drops the line collected so far.
  void ResetLine();

  State state() const { return state_; }
  std::size_t line_length() const { return length_; }

 private:
  bool Step(uint8_t byte, bool pending);
  bool StepAnswer();
  bool StepToken(uint8_t byte);
  bool StepNotification(uint8_t byte);
  bool StepMessage(uint8_t byte);
  bool StepCall(uint8_t byte);
  bool FinishMessage();
  bool EndsWith(std::size_t back, std::string_view word) const;
  std::string_view Text(std::size_t from, std::size_t to) const;

  ParserSink& sink_;
  unsigned char line_[kLineSize];
  std::size_t length_ = 0;
  State state_ = kLineStart;
  std::size_t mark_ = 0;        // the "$", later just past the last separator of interest
  int kind_ = -1;               // which token the line carries
  int fields_ = 0;              // fields passed since the token
  std::size_t field_start_ = 0; // just past the last field delimiter
  int body_length_ = 0;         // "$HTRXRM" body bytes still to come, in total
  int sub_kind_ = -1;           // word after "$HTCALL"
  int message_index_ = -1;      // "$HTRXRM" storage index; -1 when unreadable
};

}  // namespace k2760
