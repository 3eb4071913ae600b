// Reading the answers of the PIN commands. Pure functions over the answer text; each fills its
// outputs only when every field it needs is there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace k2760 {

// The card allows three wrong PINs before it wants the PUK; a right one gives them all back.
inline constexpr int32_t kPinAttempts = 3;

// ---> AT$HTPIN=1234   <--- $HTPIN:INCORRECT:2      (wrong PIN, two attempts left)
// ---> AT$HTPIN=5678   <--- OK                      (accepted)
// Attempts left: the number after the first ':' following "INCORRECT", or kPinAttempts when the
// answer has no "INCORRECT". False when that number is missing.
bool ParsePinAttempts(std::string_view answer, int32_t* attempts_left);

// At_GETPINFO's two fields: 19 bytes and the NUL each.
inline constexpr std::size_t kPinInfoFieldSize = 20;

// ---> AT$HTINFO       <--- $HTINFO:3,10      (PIN and PUK attempts left)
// After ':' up to ',' and then up to the line end, each cut to its field. K2760_BAD_ARGUMENT when
// the ',' is missing (nothing written), else K2760_OK.
int32_t ParsePinInfo(std::string_view answer, char first[kPinInfoFieldSize],
                     char second[kPinInfoFieldSize]);

}  // namespace k2760
