// The exports that are not card commands, and the result codes every export shares.
#include <gtest/gtest.h>

#include "k2760.h"

namespace {

// The table pins both sides of the conversion: accepted texts of up to four hex digits in either
// case give K2760_OK and their value, while a fifth digit, a non-hex letter or a sign gives
// K2760_NOT_HEX.
TEST(Str2Hex, ConvertsUpToFourDigits) {
  struct Case {
    const char* text;
    int32_t result;
    int32_t value;
  };
  const Case cases[] = {{"1A", K2760_OK, 26},        {"ff", K2760_OK, 255}, {"FFFF", K2760_OK, 65535},
                        {"0", K2760_OK, 0},          {"", K2760_OK, 0},     {"12345", K2760_NOT_HEX, -7},
                        {"1G", K2760_NOT_HEX, -7},   {"-1", K2760_NOT_HEX, -7}};
  for (const Case& c : cases) {
    // The value starts at -7 and every refused case expects -7 back, so the test also proves that
    // a refused text writes nothing to the output.
    int32_t value = -7;
    EXPECT_EQ(Str2Hex(c.text, &value), c.result) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

// Each release helper is called with nothing to release, and the test passes only if these calls
// return normally; InitComParam is the one helper with a result to check.
TEST(LibraryExports, ReleaseHelpersAcceptNothing) {
  DelMemory(nullptr);
  deleteLog();
  EXPECT_EQ(InitComParam(nullptr), K2760_BAD_ARGUMENT);
}

// Outside tools bind the library by number, not by these names: the numbers are the interface.
TEST(ResultCodes, KeepTheNumbersCallersBindBy) {
  struct Code {
    const char* name;
    int32_t value;
    int32_t number;
  };
  // Some codes share a number (K2760_OPEN_FAILED and K2760_NO_RECORD are both 0), so the names are
  // listed in a table rather than a switch, which would reject duplicate labels.
  const Code codes[] = {
      {"K2760_OK", K2760_OK, 1},
      {"K2760_CARD_ERROR", K2760_CARD_ERROR, -2},
      {"K2760_BAD_ARGUMENT", K2760_BAD_ARGUMENT, -6},
      {"K2760_TIMEOUT", K2760_TIMEOUT, -11},
      {"K2760_PORT_CLOSED", K2760_PORT_CLOSED, -12},
      {"K2760_NO_MESSAGE", K2760_NO_MESSAGE, -19},
      {"K2760_OPEN_FAILED", K2760_OPEN_FAILED, 0},
      {"K2760_NO_RECORD", K2760_NO_RECORD, 0},
      {"K2760_NOT_HEX", K2760_NOT_HEX, -1},
      {"K2760_SETMIN_CODE_REFUSED", K2760_SETMIN_CODE_REFUSED, -3},
      {"K2760_SETMIN_FAILED", K2760_SETMIN_FAILED, -4},
      {"K2760_SETMIN_MIN_REFUSED", K2760_SETMIN_MIN_REFUSED, -5},
  };
  // The name in the failure message shows which code drifted from its number.
  for (const Code& c : codes) EXPECT_EQ(c.value, c.number) << c.name;
}

}  // namespace
