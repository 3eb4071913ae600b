// The card's short number list: numbers added one at a time, read back all at once.
#include <string_view>

#include "card_list_answers.h"
#include "command_text.h"
#include "k2760.h"

// ---> AT$HTENSL=4     <--- OK
int32_t At_ENSL(int32_t value) { return k2760::SendCommand("AT$HTENSL=%d\r", value); }

// `list` receives the first number, the count n and the n numbers: 2 + n integers, never more
// than 2 + kMaxListCount (1,022), whatever the card sends.
int32_t At_RDSL(int32_t* list) {
  if (list == nullptr) return K2760_BAD_ARGUMENT;
  return k2760::QueryCommand("AT$HTRDSL\r", [list](std::string_view answer) -> int32_t {
    return k2760::ParseCardList(answer, list);
  });
}
