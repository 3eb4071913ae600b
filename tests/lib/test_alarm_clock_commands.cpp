// Alarm-clock commands against a scripted card: the alarm's values go right-aligned.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "k2760.h"
#include "scripted_card.h"

namespace {

using k2760::testing::ExpectEachSends;

TEST(AlarmClock, SendsItsCommandText) {
  ExpectEachSends({
      {"single digits padded", [] { return At_SetClock(1, 7, 5, 30, 0); }, "\r\nOK\r\n",
       "AT$HTARM=1, 7, 5,30, 0\r"},
      {"two digits each", [] { return At_SetClock(0, 12, 31, 23, 59); }, "\r\nOK\r\n",
       "AT$HTARM=0,12,31,23,59\r"},
      {"delete", [] { return At_DelClock(); }, "\r\nOK\r\n", "AT$HTARMR\r"},
  });
}

}  // namespace
