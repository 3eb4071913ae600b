/*
 * Checks phonebook numbers and entries; ValidEntry applies the number rule and then the limits on
 * name length and line ends.
 */
#include "phonebook_rules.h"

namespace k2760sim {

bool ValidNumber(std::string_view number) {
  if (number.empty() || number.size() > static_cast<std::size_t>(kPhoneNumberMax)) return false;
  for (char c : number)
    if (!((c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#' || c == 'P' || c == 'p')) return false;
  return true;
}

bool ValidEntry(const PhonebookEntry& entry) {
  if (!ValidNumber(entry.number)) return false;
  if (entry.name.size() > static_cast<std::size_t>(kPhonebookNameMax)) return false;
  return entry.name.find_first_of("\r\n") == std::string::npos;
}

}  // namespace k2760sim
