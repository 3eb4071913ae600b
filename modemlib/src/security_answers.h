// Reading the answers of the PIN, call-record, card-list and TCP commands. Pure functions over
// the answer text; each fills its outputs only when every field it needs is there.
#pragma once

#include <cstdint>
#include <string_view>

#include "k2760.h"

namespace k2760 {

// ---> AT$HTPIN=1234   <--- $HTPIN:INCORRECT:2      (wrong PIN, two attempts left)
// ---> AT$HTPIN=5678   <--- OK                      (accepted)
// Attempts left: the number after the first ':' following "INCORRECT", or 3 (all attempts
// back) when the answer has no "INCORRECT". False when that number is missing.
bool ParsePinAttempts(std::string_view answer, int32_t* attempts_left);

// ---> AT$HTINFO       <--- $HTINFO:3,10
// After ':' up to ',' and then up to the line end, each cut to 19 bytes. -6 when the ',' is
// missing (nothing written), else 1.
int32_t ParsePinInfo(std::string_view answer, char first[20], char second[20]);

// Most numbers one answer can carry in the "$HTRDSL" list after its first number and count:
// within the 2,047 bytes of an answer, ":1,1020" and then 1,020 times ",7" is the fullest list.
// A caller array of kMaxListCount + 2 integers is therefore always enough.
inline constexpr int32_t kMaxListCount = 1020;

// ---> AT$HTRDSL       <--- $HTRDSL:1,3,12,15,40
// The first number, the count n, then n numbers into `list` (2 + n integers). -6 (nothing
// written) when the count is negative or any of the n numbers is missing; else 1.
int32_t ParseCardList(std::string_view answer, int32_t* list);

// ---> AT$HTRDCL=3     <--- $HTRDCL:1,13012345678,35,0612
// ---> AT$HTRDCL=9     <--- $HTRDCL:NONE              (no such record)
// 1 with the record filled; 0 (record untouched) when the first field begins with 'N';
// -6 (record untouched) when a field is missing.
int32_t ParseCallRecord(std::string_view answer, CardCallRecord* record);

// ---> AT+GSIP="192.168.0.1"
// True for a double-quoted dotted address of four decimal numbers, each 0 to 255.
bool IsQuotedAddress(std::string_view text);

}  // namespace k2760
