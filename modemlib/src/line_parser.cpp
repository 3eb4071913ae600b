#include "line_parser.h"

#include <strings.h>

#include <cstring>

#include "answer_text.h"
#include "k2760.h"

namespace k2760 {
namespace {

enum Kind {
  kUnknownToken = -1,
  kVoiceMail = 0,
  kMessage = 1,
  kCall = 2,
  kIr = 3,
  kMp = 4,
  kLc = 5,
  kStatus = 7,
  kSp = 8,
};

enum SubKind { kUnknownWord = -1, kSubCall, kSubWaiting, kSubRing, kSubOrigination, kSubTermination, kSubEarphone };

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
constexpr std::size_t kMaxCallerBytes = 20;

}  // namespace

void LineParser::ResetLine() {
  length_ = 0;
  state_ = kLineStart;
}

void LineParser::Feed(uint8_t byte, bool pending) {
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
        return StepAnswer();
      }
      if (byte == '\n') return true;
      if (byte == '$') {
        state_ = kInToken;
        mark_ = length_ - 1;
        return false;
      }
      if (length_ >= 14 && EndsWith(1, "CODE")) {
        sink_.OnEvent(K2760_EV_CODE_REQUEST, 0, {});
        return true;
      }
      return false;
    case kInToken:
      return StepToken(byte);
    case kInNotification:
      return StepNotification(byte);
    case kInAnswer:
      return StepAnswer();
  }
  return true;
}

// The result word is recognised on the byte after it, so the answer ends with that byte.
bool LineParser::StepAnswer() {
  int result = 0;
  if (length_ >= 5 && EndsWith(1, "OK\r")) {
    result = K2760_OK;
  } else if (length_ >= 7 && EndsWith(1, "ERROR:")) {
    result = K2760_CARD_ERROR;
  } else if (length_ >= 8 && EndsWith(1, "ERROR\r")) {
    result = K2760_CARD_ERROR;
  } else if (length_ >= 14 && EndsWith(1, "NO!\r")) {
    result = K2760_CARD_ERROR;
  } else if (length_ >= 10 && line_[length_ - 2] == ':' &&
             strncasecmp(reinterpret_cast<const char*>(line_) + length_ - 10, "$HTSRPB:", 8) == 0) {
    // A search answer may end in "$HTSRPB::". Earlier positions were tested on earlier
    // bytes, so looking at the newest colon alone is the whole backwards scan.
    result = K2760_OK;
  } else {
    return false;
  }
  sink_.OnAnswer(result, Text(0, length_));
  return true;
}

bool LineParser::StepToken(uint8_t byte) {
  if (byte == '\n') return true;
  if (byte != ':') return false;
  const std::string_view token = Text(mark_, length_ - 1);
  state_ = kInNotification;
  kind_ = kUnknownToken;
  fields_ = 0;
  field_start_ = length_;
  switch (token.size()) {
    case 5:
      if (token == "$HTIR") kind_ = kIr;
      else if (token == "$HTMP") kind_ = kMp;
      else if (token == "$HTLC") kind_ = kLc;
      return false;
    case 6:
      kind_ = kStatus;
      return false;
    case 7:
      if (token == "$HTRXVM") {
        kind_ = kVoiceMail;
      } else if (token == "$HTRXRM") {
        kind_ = kMessage;
        message_index_ = -1;
        body_length_ = 0;
      } else if (token == "$HTCALL") {
        kind_ = kCall;
        sub_kind_ = kUnknownWord;
      } else if (token == "$HTRXSP") {
        kind_ = kSp;
      }
      return false;
    case 8:
      if (token == "$HTREADY") sink_.OnEvent(K2760_EV_CARD_READY, 0, {});
      return true;
    default:
      return true;
  }
}

bool LineParser::StepNotification(uint8_t byte) {
  switch (kind_) {
    case kMessage:
      return StepMessage(byte);
    case kCall:
      return StepCall(byte);
    case kStatus:
      if (byte != '\n') return false;
      if (line_[field_start_] == 'O') sink_.OnEvent(K2760_EV_STATUS_TOKEN, 1, {});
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
    if (fields_ == 1) {
      int index;
      message_index_ = ParseDecimalStrict(field, &index) ? index : -1;
    } else if (fields_ == 2) {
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
  message_index_ = -1;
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
      if (n == 8 && first == 'A') {
        sink_.OnEvent(K2760_EV_REMOTE_ALERTING, 0, {});
        return true;
      }
      if (n == 8 && first == 'C' && line_[field_start_ + 1] == 'A') {
        sink_.OnEvent(K2760_EV_CALL_CANCELLED, 0, {});
        return true;
      }
      if (n == 9 && first == 'C') {
        sink_.OnEvent(K2760_EV_CALL_CONNECTED, 0, {});
        return true;
      }
      if (n >= 13 && byte == ':') {
        mark_ = length_;
      } else if (n >= 13 && byte == '\n') {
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
      if (n != 22) return false;
      sink_.OnEvent(K2760_EV_ORIGINATION, 0, {});
      return true;
    case kSubTermination:
      if (n != 23) return false;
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
