#include "phonebook_answers.h"

#include <strings.h>

#include "answer_text.h"

namespace k2760 {

namespace {

constexpr std::string_view kSearchLabel = "$HTSRPB:";
constexpr std::string_view kCapacityLabel = "$HTMAXUIMNUM:";
constexpr std::string_view kLineEnd = "\r\n";
// The number of a free entry starts with this word, in any case.
constexpr std::string_view kFreeMark = "EMPTY";

// The fields of one entry line after its label: "3,13800138000,Li Lei". The index must be there;
// a line that ends after the number holds an entry without a name.
bool ReadEntryFields(std::string_view line, PbEntry* entry) {
  AnswerCursor cursor(line);
  std::string_view index;
  int value;
  if (!cursor.TakeUntil(",", &index) || !ParseDecimalStrict(index, &value)) return false;
  const std::string_view number = cursor.TakeUntilOrEnd(",");
  PbEntry read{};
  read.index = value;
  CopyField(number, read.number, sizeof read.number);
  CopyField(cursor.rest(), read.name, sizeof read.name);
  *entry = read;
  return true;
}

}  // namespace

bool ParsePhonebookEntry(std::string_view answer, std::string_view label, PbEntry* entry) {
  std::string_view after;
  if (!TextAfterLabel(answer, label, &after)) return false;
  return ReadEntryFields(AnswerCursor(after).TakeUntilOrEnd(kLineEnd), entry);
}

bool IsFreeEntry(const PbEntry& entry) {
  return strncasecmp(entry.number, kFreeMark.data(), kFreeMark.size()) == 0;
}

int32_t ParsePhonebookSearch(std::string_view answer, PbEntry* out, int32_t capacity) {
  int32_t count = 0;
  AnswerCursor lines(answer);
  while (count < capacity && !lines.rest().empty()) {
    const std::string_view line = lines.TakeUntilOrEnd(kLineEnd);
    if (line.substr(0, kSearchLabel.size()) != kSearchLabel) continue;
    const std::string_view fields = line.substr(kSearchLabel.size());
    // A line with the index alone is the card's "nothing found".
    if (fields.find(',') == std::string_view::npos) continue;
    if (ReadEntryFields(fields, &out[count])) ++count;
  }
  return count;
}

bool ParseUimCapacity(std::string_view answer, int32_t* capacity) {
  std::string_view after;
  if (!TextAfterLabel(answer, kCapacityLabel, &after)) return false;
  AnswerCursor cursor(AnswerCursor(after).TakeUntilOrEnd(kLineEnd));
  int value;
  if (!ParseDecimalStrict(cursor.TakeUntilOrEnd(","), &value)) return false;
  *capacity = value;
  return true;
}

}  // namespace k2760
