// The exports that are not card commands.
#include <gtest/gtest.h>

#include "k2760.h"

namespace {

TEST(Str2Hex, ConvertsUpToFourDigits) {
  struct Case {
    const char* text;
    int32_t result;
    int32_t value;
  };
  const Case cases[] = {{"1A", 1, 26}, {"ff", 1, 255}, {"FFFF", 1, 65535}, {"0", 1, 0},
                        {"", 1, 0},    {"12345", -1, -7}, {"1G", -1, -7},   {"-1", -1, -7}};
  for (const Case& c : cases) {
    int32_t value = -7;
    EXPECT_EQ(Str2Hex(c.text, &value), c.result) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(LibraryExports, ReleaseHelpersAcceptNothing) {
  DelMemory(nullptr);
  deleteLog();
  EXPECT_EQ(InitComParam(nullptr), K2760_BAD_ARGUMENT);
}

}  // namespace
