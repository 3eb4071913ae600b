#include "voice_answers.h"

#include "answer_text.h"

namespace k2760 {

namespace {

// The next token: separators of `set` before it are skipped; it ends at the next one, which is
// consumed. Empty when only separators are left.
std::string_view NextToken(AnswerCursor& cursor, std::string_view set) {
  cursor.SkipAll(set);
  return cursor.TakeUntilOrEnd(set);
}

bool ReadNumber(std::string_view token, int32_t* value) {
  int parsed;
  if (!ParseDecimalStrict(token, &parsed)) return false;
  *value = parsed;
  return true;
}

}  // namespace

bool ParseCallDuration(std::string_view answer, int32_t* seconds) {
  AnswerCursor cursor(answer);
  const std::string_view first = NextToken(cursor, ": ");
  AnswerCursor within(first);
  const std::string_view part = NextToken(within, " s");
  if (part.empty()) return false;
  *seconds = ParseDecimal(part);
  return true;
}

bool ParseVolume(std::string_view answer, int32_t* volume) {
  AnswerCursor cursor(answer);
  NextToken(cursor, ":= ");
  const std::string_view token = NextToken(cursor, " \r\n");
  if (token.empty()) return false;
  const char last = token.back();
  *volume = (last >= '0' && last <= '9') ? last - '0' : 0;
  return true;
}

// A second field of this or more is no gain of its own: the fourth field holds it then.
constexpr int32_t kGainInFourthField = 4;

bool ParseMicrophoneGain(std::string_view answer, int32_t* gain) {
  AnswerCursor cursor(answer);
  NextToken(cursor, ",");
  int32_t second;
  if (!ReadNumber(NextToken(cursor, ","), &second)) return false;
  if (second < kGainInFourthField) {
    *gain = second;
    return true;
  }
  NextToken(cursor, ",");
  return ReadNumber(NextToken(cursor, ","), gain);
}

bool ParseAutoAnswer(std::string_view answer, int32_t* rings) {
  AnswerCursor cursor(answer);
  NextToken(cursor, " \n");
  return ReadNumber(NextToken(cursor, " \r"), rings);
}

}  // namespace k2760
