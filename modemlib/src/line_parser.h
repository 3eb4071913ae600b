// The card's byte stream, one byte at a time: answers to the waiting command and the card's
// own notification lines. Pure logic; the port link feeds it and acts on what it reports.
//
// An answer ends where the card puts its result, never on a word inside a line:
//   a line of its own reading "OK"                         K2760_OK
//   a line of its own reading "ERROR" or "ERROR: n"        K2760_CARD_ERROR
//   a line ending "NO!" that does not open with a label    K2760_CARD_ERROR   ("$..." / "+..."
//                                                                     are information lines)
// each recognised on the line's final "\n", which ends the answer text. A phonebook search may
// instead end with "$HTSRPB::" opening a line (K2760_OK, on the byte after it).
// A message read back ("$HTRDRM:" / "$HTRDSM:" opening a line) keeps its whole text, result
// words, line ends and "$..." look-alikes included: after the header fields (four for a received
// message, one for a sent one) nothing is recognised until the card's closing empty line and OK
// line ("\r\n\r\nOK\r\n"). A text that itself holds exactly that sequence cannot be told from
// the closing; the card gives no length to tell them apart.
// Inside an answer, a line opening with one of the card's unsolicited tokens (kUnsolicited in
// line_parser.cpp) is a notification: it is posted and left out of the answer text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace k2760 {

// The card's longest line, and the longest answer: a line that runs past it is dropped.
inline constexpr std::size_t kLineSize = 2048;

// Ringing and call waiting carry at most this many bytes of caller text; the event's block has
// one more for the NUL.
inline constexpr std::size_t kMaxCallerBytes = 20;

class ParserSink {
 public:
  virtual ~ParserSink() = default;
  // A command's answer is complete: `text` is every byte collected for it, notification lines
  // left out, up to the byte that completed it.
  virtual void OnAnswer(int result, std::string_view text) = 0;
  // A notification event. For ringing and call waiting (K2760_EV_RINGING, K2760_EV_CALL_WAITING)
  // `caller` holds the caller text, at most kMaxCallerBytes.
  virtual void OnEvent(uint32_t code, intptr_t param, std::string_view caller) = 0;
};

class LineParser {
 public:
  enum State { kLineStart = 0, kInToken = 1, kInNotification = 2, kInAnswer = 3 };

  explicit LineParser(ParserSink& sink) : sink_(sink) {}

  // One received byte. `pending`: a command waits for its answer; a line that starts while one
  // waits is that command's answer. A plain line that began while none waited is dropped when
  // the answer starts: it answers nothing.
  void Feed(uint8_t byte, bool pending);
  // Drops the line collected so far.
  void ResetLine();
  // The answer collected so far belongs to no command any more: drops it. A notification under
  // way inside it is still finished and posted.
  void DropAnswer();

  State state() const { return state_; }
  std::size_t line_length() const { return length_; }

 private:
  // Where an answer's current line stands.
  enum AnswerPart { kAnswerLineStart, kAnswerLine, kMessageHeader, kMessageText, kNotificationTail };
  // The storage index of a "$HTRXRM" whose index cannot be read; only indexes from 0 are posted.
  static constexpr int kUnreadableIndex = -1;

  bool Step(uint8_t byte, bool pending);
  bool StepAnswer(uint8_t byte);
  bool EndAnswerLine();
  bool Complete(int result);
  bool StartLabelledLine(std::string_view token);
  void LeaveNotification(uint8_t byte);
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
  int message_index_ = kUnreadableIndex;  // "$HTRXRM" storage index

  // The answer being collected. A notification inside it runs in the token and notification
  // states with `in_answer_` set; its bytes are cut off the answer when it ends.
  bool in_answer_ = false;
  AnswerPart answer_part_ = kAnswerLineStart;
  std::size_t answer_line_ = 0;  // where the answer's current line (or notification) starts
  int header_commas_ = 0;        // commas still to come before a message's text
  std::size_t text_start_ = 0;   // first byte of a message's text
};

}  // namespace k2760
