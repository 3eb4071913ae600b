#include "identity_answers.h"

#include <cstring>

#include "answer_text.h"
#include "k2760.h"

namespace k2760 {

int32_t ParseTextField(std::string_view answer, TextShape shape, char* out, std::size_t size) {
  std::string_view field;
  if (!FieldAfter(answer, shape.start, shape.end, &field)) return K2760_BAD_ARGUMENT;
  return static_cast<int32_t>(CopyField(field, out, size));
}

int32_t ParseServiceDigit(std::string_view answer) {
  constexpr std::size_t kDigitAt = 8;
  if (answer.size() <= kDigitAt) return K2760_BAD_ARGUMENT;
  const char digit = answer[kDigitAt];
  if (digit < '0' || digit > '9') return K2760_BAD_ARGUMENT;
  return digit - '0';
}

static bool HasLineEnd(std::string_view word) { return word.find_first_of("\r\n") != word.npos; }

// A third word of this many bytes or more is cut to its head: only that is of use.
constexpr std::size_t kLongDetail = 20;
constexpr std::size_t kDetailHeadSize = 11;  // ten bytes and the NUL

int32_t ParseModel(std::string_view answer, char first[kModelFieldSize], char second[kModelFieldSize]) {
  AnswerCursor cursor(answer);
  std::string_view leading, model;
  if (!cursor.TakeUntil(" ", &leading)) return K2760_BAD_ARGUMENT;
  cursor.SkipAll(" ");
  if (!cursor.TakeUntil(" ", &model) || HasLineEnd(model)) return K2760_BAD_ARGUMENT;
  cursor.SkipAll(" ");
  const std::string_view detail = cursor.TakeUntilOrEnd(" \r\n");
  if (model.empty() || detail.empty()) return K2760_BAD_ARGUMENT;
  CopyField(model, first, kModelFieldSize);
  return static_cast<int32_t>(
      CopyField(detail, second, detail.size() < kLongDetail ? kModelFieldSize : kDetailHeadSize));
}

bool ParseNumberPair(std::string_view answer, int32_t* first, int32_t* second) {
  AnswerCursor cursor(answer);
  std::string_view head;
  int a, b;
  if (!cursor.SkipPast(" :") || !cursor.TakeUntil(",", &head) || HasLineEnd(head) ||
      !ParseDecimalStrict(head, &a))
    return false;
  cursor.SkipAll(" ");
  if (!ParseDecimalStrict(cursor.TakeUntilOrEnd(" \r\n"), &b)) return false;
  *first = a;
  *second = b;
  return true;
}

bool ParseRegistrationStatus(std::string_view answer, int32_t* status) {
  std::string_view field;
  int value;
  if (!FieldAfter(answer, ",", "\n\r ", &field) || !ParseDecimalStrict(field, &value)) return false;
  *status = value;
  return true;
}

// The network time's digits, and where each part of the time sits in them.
constexpr std::string_view kTimeLayout = "YYYYMMDDhhmmss";

// The decimal number the digits marked `letter` in kTimeLayout make.
static int TimePart(std::string_view digits, char letter) {
  int value = 0;
  for (std::size_t i = kTimeLayout.find(letter); i <= kTimeLayout.rfind(letter); ++i)
    value = value * 10 + (digits[i] - '0');
  return value;
}

static bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

static int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool ParseNetworkTime(std::string_view answer, CalendarTime* time) {
  std::string_view digits;
  if (!FieldAfter(answer, ":", "\r\n", &digits) || digits.size() < kTimeLayout.size()) return false;
  for (std::size_t i = 0; i < kTimeLayout.size(); ++i)
    if (digits[i] < '0' || digits[i] > '9') return false;
  const CalendarTime t{TimePart(digits, 'Y'), TimePart(digits, 'M'), TimePart(digits, 'D'),
                       TimePart(digits, 'h'), TimePart(digits, 'm'), TimePart(digits, 's')};
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) ||
      t.hour > 23 || t.minute > 59 || t.second > 59)
    return false;
  *time = t;
  return true;
}

// After ':', `count - 1` fields each ended by ',' and the last ended by a line end.
static bool SplitList(std::string_view answer, std::string_view* fields, std::size_t count) {
  AnswerCursor cursor(answer);
  if (!cursor.SkipPast(":")) return false;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    cursor.SkipAll(" ");
    if (!cursor.TakeUntil(",", &fields[i]) || HasLineEnd(fields[i])) return false;
  }
  cursor.SkipAll(" ");
  fields[count - 1] = cursor.TakeUntilOrEnd("\r\n");
  return true;
}

// A NAM field keeps at most eight bytes (and its NUL) of its ten-byte slot.
constexpr std::size_t kNamFieldCut = 9;

int32_t ParseNam(std::string_view answer, char nam[kNamFields][kNamSlotSize]) {
  std::string_view fields[kNamFields];
  if (!SplitList(answer, fields, kNamFields)) return K2760_BAD_ARGUMENT;
  for (std::size_t i = 0; i < kNamFields; ++i) CopyField(fields[i], nam[i], kNamFieldCut);
  return K2760_OK;
}

int32_t ParseNetInfo(std::string_view answer, int32_t info[kNetInfoFields]) {
  std::string_view fields[kNetInfoFields];
  int values[kNetInfoFields];
  if (!SplitList(answer, fields, kNetInfoFields)) return K2760_BAD_ARGUMENT;
  for (std::size_t i = 0; i < kNetInfoFields; ++i)
    if (!ParseDecimalStrict(fields[i], &values[i])) return K2760_BAD_ARGUMENT;
  std::memcpy(info, values, sizeof values);
  return K2760_OK;
}

// The card's time: hours and minutes as two digit pairs, each pair read with its first digit
// worth sixteen (the card's own reckoning, kept as it is).
constexpr std::size_t kSktDigits = 4;
constexpr int kSktPairWeight = 16;
constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerMinute = 60;

bool ParseSktTime(std::string_view answer, int32_t* value) {
  std::string_view field;
  if (!FieldAfter(answer, " :", " \r\n", &field) || field.size() < kSktDigits) return false;
  int d[kSktDigits];
  for (std::size_t i = 0; i < kSktDigits; ++i) {
    if (field[i] < '0' || field[i] > '9') return false;
    d[i] = field[i] - '0';
  }
  const int hours = kSktPairWeight * d[0] + d[1];
  const int minutes = kSktPairWeight * d[2] + d[3];
  *value = hours * kSecondsPerHour + minutes * kSecondsPerMinute + hours;
  return true;
}

// The kind of card whose answer carries a text after its kind byte.
constexpr char kKindWithText = 'O';

int32_t ParseCardType(std::string_view answer, char* kind, char text[kCardTypeTextSize]) {
  std::string_view field;
  if (!FieldAfter(answer, " :", " \r\n", &field) || field.empty()) return K2760_BAD_ARGUMENT;
  *kind = field[0];
  CopyField(field[0] == kKindWithText ? field.substr(1) : std::string_view{}, text, kCardTypeTextSize);
  return K2760_OK;
}

}  // namespace k2760
