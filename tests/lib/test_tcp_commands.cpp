// TCP commands against a scripted card: what each sends, the server address it accepts, what it
// reads back.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "k2760.h"
#include "scripted_card.h"

namespace {

using k2760::testing::kError;
using k2760::testing::Ok;
using k2760::testing::ScriptedCard;
using k2760::testing::TransactionResultFor;

TEST(ServerAddress, SendsOnlyAQuotedDottedAddress) {
  struct Case {
    const char* address;
    bool sent;
  };
  // Only a quoted address of exactly four dotted parts, each 0 to 255 in at most three digits, is
  // sent. Missing quotes, trailing text, empty parts and empty input are all refused before
  // sending.
  const Case cases[] = {
      {"\"192.168.0.1\"", true},      {"\"0.0.0.0\"", true},
      {"\"255.255.255.255\"", true},  {"\"256.1.1.1\"", false},
      {"\"1.2.3.256\"", false},       {"192.168.0.1", false},
      {"\"192.168.0.1", false},       {"\"1.2.3\"", false},
      {"\"1.2.3.4.5\"", false},       {"\"1..3.4\"", false},
      {"\"1.2.3.4\"x", false},        {"\"1.2.3.-4\"", false},
      {"\"1234.1.1.1\"", false},      {"\"\"", false},
      {"\"", false},                  {"", false},
  };
  for (const Case& c : cases) {
    ScriptedCard card;
    // An answer is scripted only when a command is expected, and a refused case that still sent
    // would show up in commands().
    if (c.sent) card.WillAnswerOk();
    EXPECT_EQ(At_DIP(c.address), c.sent ? K2760_OK : K2760_BAD_ARGUMENT) << c.address;
    // The address goes out exactly as given, quotes included, after AT+GSIP=.
    const std::vector<std::string> sent = c.sent
        ? std::vector<std::string>{std::string("AT+GSIP=") + c.address + "\r"}
        : std::vector<std::string>{};
    EXPECT_EQ(card.commands(), sent) << c.address;
  }
  ScriptedCard card;
  // A null address is refused with a card present, so anything sent would have been recorded.
  EXPECT_EQ(At_DIP(nullptr), K2760_BAD_ARGUMENT);
  EXPECT_TRUE(card.commands().empty());
}

TEST(TcpReadings, ReadAddressAndPort) {
  {
    ScriptedCard card;
    card.WillAnswer("+CBIP: 10.0.0.172");
    // The buffer has four bytes more than the sixteen the library may fill and is prefilled with
    // '#', so a write past sixteen bytes would show.
    char address[16 + 4];
    std::memset(address, '#', sizeof address);
    EXPECT_EQ(At_CBIP(address), K2760_OK);
    EXPECT_STREQ(address, "10.0.0.172");
  }
  {
    ScriptedCard card;
    card.WillAnswer("+CBIP: 1234567890123456789");
    char address[16 + 4];
    std::memset(address, '#', sizeof address);
    EXPECT_EQ(At_CBIP(address), K2760_OK);
    // An over-long address is cut to 15 characters plus its terminator, and the four guard bytes
    // stay untouched.
    EXPECT_STREQ(address, "123456789012345");
    EXPECT_EQ(std::string(address + 16, 4), "####");
  }
  struct Case {
    std::string answer;
    int32_t result;
    int32_t port;
  };
  // -77 marks an untouched output: a bare "+RPORT:" with no number and a card error both leave the
  // port as it was.
  const Case cases[] = {{Ok("+RPORT: 8080"), K2760_OK, 8080},
                        {Ok("+RPORT:"), K2760_BAD_ARGUMENT, -77},
                        {kError, K2760_CARD_ERROR, -77}};
  for (const Case& c : cases) {
    ScriptedCard card;
    card.Will(TransactionResultFor(c.result), c.answer);
    int32_t port = -77;
    EXPECT_EQ(At_RPORT(&port), c.result) << c.answer;
    EXPECT_EQ(port, c.port) << c.answer;
  }
}

TEST(TcpCommands, RefuseWhatWouldBreakTheCommand) {
  struct Case {
    const char* name;
    std::function<int32_t()> send;
  };
  // A line end inside the user or password would start a second command on the card. These, like
  // the null arguments, are refused before anything is sent.
  const Case cases[] = {
      {"user with a line end", [] { return At_TCPIPACCOUNT("card\rAT$HTRST"); }},
      {"password with a line end", [] { return At_TCPIPPSW("pw\rAT$HTRST"); }},
      {"dial text null", [] { return AtD(nullptr); }},
      {"open without address", [] { return AtOPENTCP(nullptr, 80); }},
      {"address without buffer", [] { return At_CBIP(nullptr); }},
      {"port without output", [] { return At_RPORT(nullptr); }},
  };
  for (const Case& c : cases) {
    ScriptedCard card;
    EXPECT_EQ(c.send(), K2760_BAD_ARGUMENT) << c.name;
    EXPECT_TRUE(card.commands().empty()) << c.name;
  }
}

TEST(TcpCommands, SendTheirCommandText) {
  int32_t v = 0;
  char address[16];
  struct Case {
    std::function<void()> call;
    const char* command;
  };
  // Results are ignored and only the bytes sent are compared; At_DPORT puts the port in quotes,
  // while AtOPENTCP does not.
  const Case cases[] = {
      {[] { At_TCPIPACCOUNT("card"); }, "AT$TCPUID=card\r"},
      {[] { At_TCPIPPSW("secret"); }, "AT$TCPPASSWD=secret\r"},
      {[] { AtD("#777"); }, "ATD=#777\r"},
      {[] { AtOPENTCP("10.0.0.1", 8080); }, "AT$TCPOPEN=10.0.0.1,8080\r"},
      {[] { AtCLOSETCP(); }, "AT$TCPCLOSE\r"},
      {[] { AtEXITTCP(); }, "AT$TCPEXIT\r"},
      {[] { At_DIP("\"192.168.0.1\""); }, "AT+GSIP=\"192.168.0.1\"\r"},
      {[] { At_DPORT(8080); }, "AT+GSPORT=\"8080\"\r"},
      {[&] { At_CBIP(address); }, "AT+CBIP?\r"},
      {[&] { At_RPORT(&v); }, "AT+RPORT?\r"},
  };
  for (const Case& c : cases) {
    ScriptedCard card;
    card.WillAnswerOk();
    c.call();
    EXPECT_EQ(card.commands(), std::vector<std::string>{c.command}) << c.command;
  }
}

TEST(TcpCommands, ReportThePortClosedWhenNoPortIsOpen) {
  // No ScriptedCard exists in this test, so each call fails with K2760_PORT_CLOSED.
  EXPECT_EQ(At_DIP("\"192.168.0.1\""), K2760_PORT_CLOSED);
  EXPECT_EQ(AtCLOSETCP(), K2760_PORT_CLOSED);
}

}  // namespace
