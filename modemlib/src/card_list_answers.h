// Reading the answer of the card's short number list. A pure function over the answer text; it
// fills the caller's list only when every number it needs is there.
#pragma once

#include <cstdint>
#include <string_view>

namespace k2760 {

// Most numbers one answer can carry in the "$HTRDSL" list after its first number and count:
// within the 2,047 bytes of an answer, ":1,1020" and then 1,020 times ",7" is the fullest list.
// A caller array of kMaxListCount + 2 integers is therefore always enough.
inline constexpr int32_t kMaxListCount = 1020;

// ---> AT$HTRDSL       <--- $HTRDSL:1,3,12,15,40
// The first number, the count n, then n numbers into `list` (2 + n integers). K2760_BAD_ARGUMENT
// (nothing written) when the count is negative or any of the n numbers is missing; else K2760_OK.
int32_t ParseCardList(std::string_view answer, int32_t* list);

}  // namespace k2760
