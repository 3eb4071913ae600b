// Phonebook commands: the UIM card's book and the card memory's book, 250 entries each.
#include "card_replies.h"
#include "command_args.h"
#include "k2760sim/card_engine.h"
#include "phonebook_rules.h"
#include "text_codec.h"

namespace k2760sim {
namespace {

using reply::Error;
using reply::Info;
using reply::Ok;

// The answers the library reads are at most 2,048 bytes; search answers stop adding matches
// before they reach this size.
constexpr std::size_t kSearchAnswerLimit = 1900;

// The UIM book is on the UIM card, so it is out of reach until the PIN is through.
Phonebook* Book(CardEngine& card, bool uim) {
  if (!uim) return &card.state().mem_book;
  return UimUsable(card.state().uim_status) ? &card.state().uim_book : nullptr;
}

std::optional<int> EntryIndex(std::string_view text) {
  const auto index = ParseInt(text);
  if (!index || *index < 0 || *index >= kPhonebookSize) return std::nullopt;
  return index;
}

std::string EntryLine(std::string_view label, int index, const PhonebookEntry& entry) {
  return std::string(label) + ":" + std::to_string(index) + "," +
         (entry.used() ? entry.number : std::string("EMPTY")) + "," + entry.name;
}

// ---> AT$HTRDUIMPB=3     <--- $HTRDUIMPB:3,13800138000,Name     (free: $HTRDUIMPB:3,EMPTY,)
std::string Read(CardEngine& card, std::string_view args, bool uim) {
  Phonebook* book = Book(card, uim);
  const auto value = AssignedValue(args);
  const auto index = value ? EntryIndex(*value) : std::nullopt;
  if (!book || !index) return Error();
  return Info(EntryLine(uim ? "$HTRDUIMPB" : "$HTRDPB", *index, (*book)[*index]));
}

// ---> AT$HTADUIMPB=3,13800138000,Name     <--- OK
std::string Write(CardEngine& card, std::string_view args, bool uim) {
  Phonebook* book = Book(card, uim);
  const auto value = AssignedValue(args);
  const auto fields = value ? SplitFirstCommas(*value, 3) : std::nullopt;
  const auto index = fields ? EntryIndex((*fields)[0]) : std::nullopt;
  if (!book || !index) return Error();
  PhonebookEntry entry{std::string((*fields)[1]), std::string((*fields)[2])};
  if (!ValidEntry(entry)) return Error();
  (*book)[*index] = std::move(entry);
  return Ok();
}

std::string Delete(CardEngine& card, std::string_view args, bool uim) {
  Phonebook* book = Book(card, uim);
  const auto value = AssignedValue(args);
  const auto index = value ? EntryIndex(*value) : std::nullopt;
  if (!book || !index) return Error();
  (*book)[*index] = PhonebookEntry{};
  return Ok();
}

}  // namespace

void AddPhonebookCommands(CommandTable& table) {
  table["$HTRDUIMPB"] = [](CardEngine& card, std::string_view args) { return Read(card, args, true); };
  table["$HTRDPB"] = [](CardEngine& card, std::string_view args) { return Read(card, args, false); };
  table["$HTADUIMPB"] = [](CardEngine& card, std::string_view args) { return Write(card, args, true); };
  table["$HTADPB"] = [](CardEngine& card, std::string_view args) { return Write(card, args, false); };
  table["$HTDLUIMPB"] = [](CardEngine& card, std::string_view args) { return Delete(card, args, true); };
  table["$HTDLPB"] = [](CardEngine& card, std::string_view args) { return Delete(card, args, false); };

  // Search of the UIM book. Selector 1 looks for the text inside names, 0 inside numbers.
  // ---> AT$HTSRPB=1,Li     <--- $HTSRPB:4,13800138000,Li Lei  (one line a match) ... OK
  //                          <--- $HTSRPB:0 then OK when nothing matches
  table["$HTSRPB"] = [](CardEngine& card, std::string_view args) {
    const auto value = AssignedValue(args);
    const auto fields = value ? SplitFirstCommas(*value, 2) : std::nullopt;
    const auto selector = fields ? ParseInt((*fields)[0]) : std::nullopt;
    Phonebook* book = Book(card, true);
    if (!book || !selector || (*selector != 0 && *selector != 1)) return Error();
    const std::string_view text = (*fields)[1];
    std::vector<std::string> lines;
    std::size_t size = 0;
    for (int index = 0; index < kPhonebookSize; ++index) {
      const PhonebookEntry& entry = (*book)[index];
      if (!entry.used()) continue;
      const std::string& field = *selector == 1 ? entry.name : entry.number;
      if (GbkFind(field, text) == std::string_view::npos) continue;
      std::string line = EntryLine("$HTSRPB", index, entry);
      size += line.size() + 2;
      if (size > kSearchAnswerLimit) break;
      lines.push_back(std::move(line));
    }
    if (lines.empty()) lines.push_back("$HTSRPB:0");
    return reply::InfoLines(lines);
  };

  // Ended by a line feed alone, as the library sends it.
  // ---> AT$HTMAXUIMNUM     <--- $HTMAXUIMNUM:250,<entries in use>
  table["$HTMAXUIMNUM"] = [](CardEngine& card, std::string_view args) {
    Phonebook* book = Book(card, true);
    if (!args.empty() || !book) return Error();
    int used = 0;
    for (const auto& entry : *book) used += entry.used() ? 1 : 0;
    return Info("$HTMAXUIMNUM:" + std::to_string(kPhonebookSize) + "," + std::to_string(used));
  };
}

}  // namespace k2760sim
