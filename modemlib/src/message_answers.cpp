#include "message_answers.h"

#include "answer_text.h"

namespace k2760 {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// The kinds, in the card's code page: "文本短信" (text message) and "语音短信" (voice mail).
constexpr char kTextMessageKind[] = "\xCE\xC4\xB1\xBE\xB6\xCC\xD0\xC5";
constexpr char kVoiceMailKind[] = "\xD3\xEF\xD2\xF4\xB6\xCC\xD0\xC5";

// A message text runs from its field to the end of the answer, which the card closes with the end
// of the information line, an empty line and the OK line. The line parser ends such an answer
// only there, so whatever the text holds (line ends, "OK") stays in it.
constexpr std::string_view kClosing = "\r\n\r\nOK\r\n";

std::string_view WithoutClosing(std::string_view text) {
  if (text.ends_with(kClosing)) text.remove_suffix(kClosing.size());
  return text;
}

// The answer's information line after `label`, and the whole rest of the answer from there.
bool FindLine(std::string_view answer, std::string_view label, std::string_view* line,
              std::string_view* rest) {
  if (!TextAfterLabel(answer, label, rest)) return false;
  *line = AnswerCursor(*rest).TakeUntilOrEnd(kLineEnd);
  return true;
}

}  // namespace

int32_t ParseReceivedMessage(std::string_view answer, CardMessage* message) {
  std::string_view line, rest;
  if (!FindLine(answer, "$HTRDRM:", &line, &rest)) return K2760_BAD_ARGUMENT;
  AnswerCursor fields(line);
  std::string_view index, date, time;
  if (!fields.TakeUntil(",", &index)) return K2760_BAD_ARGUMENT;
  const std::string_view number = fields.TakeUntilOrEnd(",");
  if (number.starts_with("NO MESSAGE")) return K2760_NO_MESSAGE;
  int value;
  if (!ParseDecimalStrict(index, &value) || !fields.TakeUntil(",", &date) ||
      !fields.TakeUntil(",", &time))
    return K2760_BAD_ARGUMENT;
  // The text starts on this line but may run over several.
  const std::string_view text = WithoutClosing(rest.substr(fields.rest().data() - rest.data()));

  message->indexOrCount = value;
  CopyField(number, message->number, sizeof message->number);
  CopyField(kTextMessageKind, message->kind, sizeof message->kind);
  CopyField(date, message->date, sizeof message->date);
  CopyField(time, message->time, sizeof message->time);
  CopyField(text, message->text, sizeof message->text);
  return K2760_OK;
}

bool ParseSentMessage(std::string_view answer, std::string_view* text) {
  std::string_view line, rest;
  if (!FindLine(answer, "$HTRDSM:", &line, &rest)) return false;
  const std::size_t comma = line.find(',');
  if (comma == std::string_view::npos) return false;
  *text = WithoutClosing(rest.substr(comma + 1));
  return true;
}

int32_t ParseVoiceMailNotice(std::string_view answer, CardMessage* notice) {
  std::string_view line, rest;
  if (!FindLine(answer, "$FXRDVM:", &line, &rest)) return K2760_BAD_ARGUMENT;
  AnswerCursor fields(line);
  int count;
  if (!ParseDecimalStrict(fields.TakeUntilOrEnd(","), &count)) return K2760_BAD_ARGUMENT;
  if (count == 0) {
    notice->indexOrCount = 0;
    return K2760_OK;
  }
  std::string_view number, date;
  if (!fields.TakeUntil(",", &number) || !fields.TakeUntil(",", &date)) return K2760_BAD_ARGUMENT;
  const std::string_view time = fields.rest();

  notice->indexOrCount = count;
  CopyField(number, notice->number, sizeof notice->number);
  CopyField(kVoiceMailKind, notice->kind, sizeof notice->kind);
  CopyField(date, notice->date, sizeof notice->date);
  CopyField(time, notice->time, sizeof notice->time);
  CopyField(kVoiceMailKind, notice->text, sizeof notice->text);
  return K2760_OK;
}

bool ParseLabelledNumber(std::string_view answer, std::string_view label, int32_t* value) {
  std::string_view line, rest;
  int parsed;
  if (!FindLine(answer, label, &line, &rest) || !ParseDecimalStrict(line, &parsed)) return false;
  *value = parsed;
  return true;
}

}  // namespace k2760
