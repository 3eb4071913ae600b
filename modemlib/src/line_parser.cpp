#include "line_parser.h"

#include <strings.h>

#include <cstring>

#include "answer_text.h"
#include "k2760.h"

namespace k2760 {
namespace {

enum Kind {
  kUnknownToken = -1,
  kVoiceMail,
  kMessage,
  kCall,
  kIr,
  kMp,
  kLc,
  kReady,
  kStatus,
  kSp,
};

enum SubKind { kUnknownWord = -1, kSubCall, kSubWaiting, kSubRing, kSubOrigination, kSubTermination, kSubEarphone };

// The card's unsolicited tokens. Inside an answer only these open a notification; any other "$"
// line there is the answer's own. The card also sends short status tokens of six characters
// ("$HTSRV:O...") and outside an answer any six-character token counts as one, but answers carry
// six-character labels too ("$HTPIN: INCORRECT:2", "$HTPUK: ..."): inside an answer that rule
// would eat them, so there only the status token the card is known to send counts.
struct Token {
  std::string_view text;
  Kind kind;
};
constexpr Token kUnsolicited[] = {
    {"$HTRXRM", kMessage}, {"$HTCALL", kCall}, {"$HTREADY", kReady}, {"$HTSRV", kStatus}, {"$HTRXVM", kVoiceMail},
    {"$HTRXSP", kSp},      {"$HTIR", kIr},     {"$HTMP", kMp},       {"$HTLC", kLc},
};
constexpr std::size_t kStatusTokenSize = 6;
// A status token reports the card on line when its text starts "O" ("$HTSRV:ONLINE"); the event
// then carries this value.
constexpr char kStatusOnMark = 'O';
constexpr intptr_t kStatusOn = 1;

// The card asks for its service code with a line ending in "CODE" ("PLEASE ENTER SERVICE CODE"),
// seen on the byte after the word. Only a line this long, that byte included, counts: a short line
// that merely ends in the word is not the request.
constexpr std::string_view kCodeWord = "CODE";
constexpr std::size_t kCodeRequestMinLength = 14;

Kind UnsolicitedKind(std::string_view token) {
  for (const Token& t : kUnsolicited)
    if (t.text == token) return t.kind;
  return kUnknownToken;
}

// Answers that carry a message text, and the header fields before it.
struct MessageLabel {
  std::string_view token;
  int header_fields;
};
constexpr MessageLabel kMessageLabels[] = {
    {"$HTRDRM", 4},  // index, number, date, time
    {"$HTRDSM", 1},  // index
};

// After a message text the card closes the answer: the end of the information line, an empty
// line and the OK line.
constexpr std::string_view kMessageClosing = "\r\n\r\nOK\r\n";
// A phonebook search may end with this opening a line (any case).
constexpr std::string_view kSearchEnd = "$HTSRPB::";

constexpr int kNoResult = 0;

// The result a whole answer line stands for (line end removed), kNoResult for any other line.
int ResultOfLine(std::string_view line) {
  constexpr std::string_view kErrorNumber = "ERROR:";
  constexpr std::string_view kRefused = "NO!";
  if (line == "OK") return K2760_OK;
  if (line == "ERROR") return K2760_CARD_ERROR;
  if (line.starts_with(kErrorNumber) &&
      line.find_first_not_of(" 0123456789", kErrorNumber.size()) == std::string_view::npos)
    return K2760_CARD_ERROR;
  if (line.ends_with(kRefused) && !line.starts_with('$') && !line.starts_with('+')) return K2760_CARD_ERROR;
  return kNoResult;
}

// The "$HTCALL" sub-word, delimiter included, matched by prefix in this order.
int MatchCallWord(std::string_view word) {
  struct Candidate {
    std::string_view prefix;
    SubKind kind;
  };
  static constexpr Candidate kCandidates[] = {
      {"EARPHONE", kSubEarphone}, {"CALL", kSubCall}, {"WAITING", kSubWaiting},
      {"RING", kSubRing},         {"ORIG", kSubOrigination}, {"TERM", kSubTermination},
  };
  for (const Candidate& c : kCandidates)
    if (word.starts_with(c.prefix)) return c.kind;
  return kUnknownWord;
}

// Received message fields: index, body length, then three more before the body.
constexpr int kMessageFields = 5;
constexpr int kMessageIndexField = 1;
constexpr int kBodyLengthField = 2;

// The words after "$HTCALL:CALL,". Each is told by its length and first bytes the moment that many
// bytes are in, before its line ends: "ALERTING" is eight bytes starting 'A', "CANCELED" eight
// starting "CA", "CONNECTED" nine starting 'C'.
constexpr std::string_view kAlerting = "ALERTING";
constexpr std::string_view kCanceled = "CANCELED";
constexpr std::string_view kConnected = "CONNECTED";
// "CANCELED" and "CONNECTED" share their first byte; the second tells them apart.
constexpr std::string_view kCanceledStart = kCanceled.substr(0, 2);
// "END,DURATION:35s": once this many bytes are in, a ':' marks where the seconds start and the
// line end reads them.
constexpr std::string_view kEndWithDuration = "END,DURATION:";

// After "$HTCALL:ORIGINATION," and "$HTCALL:TERMINATION," the card sends a fixed text (trailing
// blanks included); the event is posted on its last byte: 22 and 23 bytes in.
constexpr std::string_view kOriginationText = "VOICE CALL ORIGINATED ";
constexpr std::string_view kTerminationText = "VOICE CALL TERMINATED  ";

}  // namespace

void LineParser::ResetLine() {
  length_ = 0;
  state_ = kLineStart;
  in_answer_ = false;
}

void LineParser::DropAnswer() {
  if (state_ == kInAnswer)
    ResetLine();
  else
    in_answer_ = false;  // a notification under way ends as one outside any answer
}

void LineParser::Feed(uint8_t byte, bool pending) {
  if (pending && state_ == kLineStart) length_ = 0;  // a plain line begun while none waited
  line_[length_++] = byte;
  if (Step(byte, pending) || length_ >= kLineSize) ResetLine();
}

std::string_view LineParser::Text(std::size_t from, std::size_t to) const {
  return {reinterpret_cast<const char*>(line_) + from, to - from};
}

// True when the `word.size()` bytes ending `back` bytes before the end of the line are `word`.
bool LineParser::EndsWith(std::size_t back, std::string_view word) const {
  if (length_ < back + word.size()) return false;
  return std::memcmp(line_ + length_ - back - word.size(), word.data(), word.size()) == 0;
}

bool LineParser::Step(uint8_t byte, bool pending) {
  switch (state_) {
    case kLineStart:
      if (pending) {
        state_ = kInAnswer;
        answer_part_ = kAnswerLineStart;
        return StepAnswer(byte);
      }
      if (byte == '\n') return true;
      if (byte == '$') {
        state_ = kInToken;
        mark_ = length_ - 1;
        return false;
      }
      if (length_ >= kCodeRequestMinLength && EndsWith(1, kCodeWord)) {
        sink_.OnEvent(K2760_EV_CODE_REQUEST, 0, {});
        return true;
      }
      return false;
    case kInToken:
    case kInNotification: {
      const bool done = state_ == kInToken ? StepToken(byte) : StepNotification(byte);
      if (!done || !in_answer_) return done;
      LeaveNotification(byte);
      return false;
    }
    case kInAnswer:
      return StepAnswer(byte);
  }
  return true;
}

bool LineParser::StepAnswer(uint8_t byte) {
  switch (answer_part_) {
    case kNotificationTail:
      if (byte != '$') {
        --length_;
        if (byte == '\n') answer_part_ = kAnswerLineStart;
        return false;
      }
      [[fallthrough]];  // a notification may follow another without a line end between them
    case kAnswerLineStart:
      answer_line_ = length_ - 1;
      if (byte == '$') {
        state_ = kInToken;
        in_answer_ = true;
        mark_ = answer_line_;
        return false;
      }
      answer_part_ = kAnswerLine;
      [[fallthrough]];
    case kAnswerLine:
      if (length_ - answer_line_ == kSearchEnd.size() + 1 &&
          strncasecmp(reinterpret_cast<const char*>(line_) + answer_line_, kSearchEnd.data(), kSearchEnd.size()) == 0)
        return Complete(K2760_OK);
      return byte == '\n' && EndAnswerLine();
    case kMessageHeader:
      if (byte == '\n') return EndAnswerLine();  // no text follows ("NO MESSAGE")
      if (byte == ',' && --header_commas_ == 0) {
        answer_part_ = kMessageText;
        text_start_ = length_;
      }
      return false;
    case kMessageText:
      return byte == '\n' && length_ - text_start_ >= kMessageClosing.size() && EndsWith(0, kMessageClosing) &&
             Complete(K2760_OK);
  }
  return false;
}

bool LineParser::EndAnswerLine() {
  answer_part_ = kAnswerLineStart;
  std::string_view line = Text(answer_line_, length_ - 1);
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const int result = ResultOfLine(line);
  return result != kNoResult && Complete(result);
}

bool LineParser::Complete(int result) {
  sink_.OnAnswer(result, Text(0, length_));
  return true;
}

// A "$" line that is the answer's own. A message read back keeps its text whole from the field
// that starts it.
bool LineParser::StartLabelledLine(std::string_view token) {
  state_ = kInAnswer;
  in_answer_ = false;
  answer_part_ = kAnswerLine;
  for (const MessageLabel& label : kMessageLabels) {
    if (token == label.token) {
      answer_part_ = kMessageHeader;
      header_commas_ = label.header_fields;
    }
  }
  return false;
}

// A notification inside an answer is cut out of the answer text through the end of its line.
void LineParser::LeaveNotification(uint8_t byte) {
  length_ = answer_line_;
  state_ = kInAnswer;
  in_answer_ = false;
  // A message body is counted, so a line feed that ends it is text: the line end still follows.
  answer_part_ = (byte == '\n' && kind_ != kMessage) ? kAnswerLineStart : kNotificationTail;
}

bool LineParser::StepToken(uint8_t byte) {
  if (byte == '\n') {
    if (!in_answer_) return true;
    StartLabelledLine({});  // a "$" line without a colon is the answer's too
    return EndAnswerLine();
  }
  if (byte != ':') return false;
  const std::string_view token = Text(mark_, length_ - 1);
  kind_ = UnsolicitedKind(token);
  if (kind_ == kUnknownToken) {
    if (in_answer_) return StartLabelledLine(token);
    if (token.size() == kStatusTokenSize) kind_ = kStatus;  // unknown others run to their line end
  }
  if (kind_ == kReady) {
    sink_.OnEvent(K2760_EV_CARD_READY, 0, {});
    return true;
  }
  state_ = kInNotification;
  fields_ = 0;
  field_start_ = length_;
  if (kind_ == kMessage) {
    message_index_ = kUnreadableIndex;
    body_length_ = 0;
  } else if (kind_ == kCall) {
    sub_kind_ = kUnknownWord;
  }
  return false;
}

bool LineParser::StepNotification(uint8_t byte) {
  switch (kind_) {
    case kMessage:
      return StepMessage(byte);
    case kCall:
      return StepCall(byte);
    case kStatus:
      if (byte != '\n') return false;
      if (line_[field_start_] == kStatusOnMark) sink_.OnEvent(K2760_EV_STATUS_TOKEN, kStatusOn, {});
      return true;
    default:
      return byte == '\n';
  }
}

bool LineParser::StepMessage(uint8_t byte) {
  if (fields_ < kMessageFields) {
    if (byte != ',') return false;
    const std::string_view field = Text(field_start_, length_ - 1);
    ++fields_;
    if (fields_ == kMessageIndexField) {
      int index;
      message_index_ = ParseDecimalStrict(field, &index) ? index : kUnreadableIndex;
    } else if (fields_ == kBodyLengthField) {
      body_length_ = ParseDecimal(field);
    }
    field_start_ = length_;
    // An empty body is complete at once; waiting for a body byte would swallow the lines after it.
    if (fields_ == kMessageFields && body_length_ <= 0) return FinishMessage();
    return false;
  }
  if (length_ - field_start_ >= static_cast<std::size_t>(body_length_)) return FinishMessage();
  return false;
}

bool LineParser::FinishMessage() {
  if (message_index_ >= 0) sink_.OnEvent(K2760_EV_MESSAGE_STORED, message_index_, {});
  message_index_ = kUnreadableIndex;
  return true;
}

bool LineParser::StepCall(uint8_t byte) {
  if (fields_ == 0) {
    if (byte != ',' && byte != ' ') return false;
    sub_kind_ = MatchCallWord(Text(field_start_, length_));
    fields_ = 1;
    field_start_ = length_;
    if (sub_kind_ == kSubWaiting || sub_kind_ == kSubRing) mark_ = length_;
    return false;
  }
  const std::size_t n = length_ - field_start_;
  switch (sub_kind_) {
    case kSubCall: {
      const unsigned char first = line_[field_start_];
      if (n == kAlerting.size() && first == kAlerting.front()) {
        sink_.OnEvent(K2760_EV_REMOTE_ALERTING, 0, {});
        return true;
      }
      if (n == kCanceled.size() && Text(field_start_, length_).starts_with(kCanceledStart)) {
        sink_.OnEvent(K2760_EV_CALL_CANCELLED, 0, {});
        return true;
      }
      if (n == kConnected.size() && first == kConnected.front()) {
        sink_.OnEvent(K2760_EV_CALL_CONNECTED, 0, {});
        return true;
      }
      if (n >= kEndWithDuration.size() && byte == ':') {
        mark_ = length_;
      } else if (n >= kEndWithDuration.size() && byte == '\n') {
        const std::string_view rest = Text(mark_, length_);
        const std::string_view number = rest.substr(0, rest.find_first_of(" s\r\n"));
        sink_.OnEvent(K2760_EV_CALL_ENDED, ParseDecimal(number), {});
        return true;
      }
      return false;
    }
    case kSubWaiting:
    case kSubRing: {
      if (byte == ' ' || byte == ',') {
        mark_ = length_;
        return false;
      }
      if (byte != '\n') return false;
      std::string_view caller = Text(mark_, length_);
      caller = caller.substr(0, caller.find_first_of("\r\n"));
      sink_.OnEvent(sub_kind_ == kSubRing ? K2760_EV_RINGING : K2760_EV_CALL_WAITING, 0,
                    caller.substr(0, kMaxCallerBytes));
      return true;
    }
    case kSubOrigination:
      if (n != kOriginationText.size()) return false;
      sink_.OnEvent(K2760_EV_ORIGINATION, 0, {});
      return true;
    case kSubTermination:
      if (n != kTerminationText.size()) return false;
      sink_.OnEvent(K2760_EV_TERMINATION, 0, {});
      return true;
    case kSubEarphone:
      sink_.OnEvent(K2760_EV_EARPHONE, 0, {});
      return true;
    default:
      return byte == '\n';
  }
}

}  // namespace k2760
