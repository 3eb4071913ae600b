#include "identity_answers.h"

#include <cstring>

#include "answer_text.h"

namespace k2760 {

int32_t ParseTextField(std::string_view answer, TextShape shape, char* out, std::size_t size) {
  std::string_view field;
  if (!FieldAfter(answer, shape.start, shape.end, &field)) return -6;
  return static_cast<int32_t>(CopyField(field, out, size));
}

int32_t ParseServiceDigit(std::string_view answer) {
  constexpr std::size_t kDigitAt = 8;
  if (answer.size() <= kDigitAt) return -6;
  const char digit = answer[kDigitAt];
  if (digit < '0' || digit > '9') return -6;
  return digit - '0';
}

static bool HasLineEnd(std::string_view word) { return word.find_first_of("\r\n") != word.npos; }

int32_t ParseModel(std::string_view answer, char* first, char* second) {
  AnswerCursor cursor(answer);
  std::string_view leading, model;
  if (!cursor.TakeUntil(" ", &leading)) return -6;
  cursor.SkipAll(" ");
  if (!cursor.TakeUntil(" ", &model) || HasLineEnd(model)) return -6;
  cursor.SkipAll(" ");
  const std::string_view detail = cursor.TakeUntilOrEnd(" \r\n");
  if (model.empty() || detail.empty()) return -6;
  CopyField(model, first, 25);
  // A long third word is cut short on purpose: only its head is of use.
  return static_cast<int32_t>(CopyField(detail, second, detail.size() < 20 ? 25 : 11));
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

static int TwoDigits(std::string_view digits, std::size_t at) {
  return (digits[at] - '0') * 10 + (digits[at + 1] - '0');
}

static bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

static int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool ParseNetworkTime(std::string_view answer, CalendarTime* time) {
  std::string_view digits;
  if (!FieldAfter(answer, ":", "\r\n", &digits) || digits.size() < 14) return false;
  for (std::size_t i = 0; i < 14; ++i)
    if (digits[i] < '0' || digits[i] > '9') return false;
  const CalendarTime t{TwoDigits(digits, 0) * 100 + TwoDigits(digits, 2),
                       TwoDigits(digits, 4),
                       TwoDigits(digits, 6),
                       TwoDigits(digits, 8),
                       TwoDigits(digits, 10),
                       TwoDigits(digits, 12)};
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

int32_t ParseNam(std::string_view answer, char nam[7][10]) {
  std::string_view fields[7];
  if (!SplitList(answer, fields, 7)) return -6;
  for (int i = 0; i < 7; ++i) CopyField(fields[i], nam[i], 9);
  return 1;
}

int32_t ParseNetInfo(std::string_view answer, int32_t info[7]) {
  std::string_view fields[7];
  int values[7];
  if (!SplitList(answer, fields, 7)) return -6;
  for (int i = 0; i < 7; ++i)
    if (!ParseDecimalStrict(fields[i], &values[i])) return -6;
  std::memcpy(info, values, sizeof values);
  return 1;
}

bool ParseSktTime(std::string_view answer, int32_t* value) {
  std::string_view field;
  if (!FieldAfter(answer, " :", " \r\n", &field) || field.size() < 4) return false;
  int d[4];
  for (int i = 0; i < 4; ++i) {
    if (field[i] < '0' || field[i] > '9') return false;
    d[i] = field[i] - '0';
  }
  const int hours = 16 * d[0] + d[1];
  *value = hours * 3600 + (16 * d[2] + d[3]) * 60 + hours;
  return true;
}

int32_t ParseCardType(std::string_view answer, char* kind, char text[20]) {
  std::string_view field;
  if (!FieldAfter(answer, " :", " \r\n", &field) || field.empty()) return -6;
  *kind = field[0];
  CopyField(field[0] == 'O' ? field.substr(1) : std::string_view{}, text, 20);
  return 1;
}

}  // namespace k2760
