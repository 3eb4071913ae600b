// Service-mode commands against a scripted card.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "k2760.h"
#include "scripted_card.h"

namespace {

using k2760::testing::ScriptedCard;

// Each block makes its own ScriptedCard, so the commands checked in one block are only those sent
// while that card existed; a code the card answers with ERROR comes back as K2760_CARD_ERROR
// rather than as a refused argument.
TEST(ServiceMode, OpensWithTheCodeAndCloses) {
  {
    ScriptedCard card;
    card.WillAnswerOk();
    EXPECT_EQ(At_SVROPEN("123456"), K2760_OK);
    EXPECT_EQ(card.commands(), std::vector<std::string>{"AT$HTSSP=123456\r"});
  }
  {
    ScriptedCard card;
    card.WillAnswerError();
    EXPECT_EQ(At_SVROPEN("999999"), K2760_CARD_ERROR);  // a wrong code
  }
  ScriptedCard card;
  card.WillAnswerOk();
  EXPECT_EQ(At_SVRCLOSE(), K2760_OK);
  EXPECT_EQ(card.commands(), std::vector<std::string>{"AT$HTFSP\r"});
}

TEST(ServiceMode, RefusesACodeThatWouldBreakTheCommand) {
  const std::string too_long(300, '1');
  // A null code, a code with a carriage return inside it, and a 300-character code are all refused
  // before anything is written, which the empty command list confirms.
  for (const char* code : {static_cast<const char*>(nullptr), "1234\r56", too_long.c_str()}) {
    ScriptedCard card;
    EXPECT_EQ(At_SVROPEN(code), K2760_BAD_ARGUMENT);
    EXPECT_TRUE(card.commands().empty());
  }
}

// No ScriptedCard is alive here, so the close has no port to write to.
TEST(ServiceMode, ReportsThePortClosedWhenNoPortIsOpen) {
  EXPECT_EQ(At_SVRCLOSE(), K2760_PORT_CLOSED);
}

}  // namespace
