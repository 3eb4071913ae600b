// The simulated card's behaviour on a clock of the test's own: calls, PIN, service mode,
// phonebook search and the control language, without a pty.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "k2760sim/card_engine.h"

namespace {

using namespace std::chrono_literals;
using k2760sim::CardEngine;
using k2760sim::Clock;

// The card runs on a clock moved only by Advance, so timed lines appear exactly when a test steps
// past their due time, never between steps.
class SimEngineTest : public ::testing::Test {
 protected:
  // Runs a command with echo off and returns its answer.
  std::string At(const std::string& command) {
    auto response = card_.Execute(command + "\r", now_);
    // An empty result means the card answered nothing; it is shown as "<silent>" so comparisons
    // still work.
    return response ? response->answer : "<silent>";
  }
  std::string Control(const std::string& line) { return card_.Control(line, now_); }
  // Moves the clock on and returns the lines the card sent meanwhile.
  std::vector<std::string> Advance(Clock::duration by) {
    now_ += by;
    // Only timers due at or before the new time fire; their lines are then collected as one batch.
    card_.RunDueTimers(now_);
    return Sent();
  }
  std::vector<std::string> Sent() {
    auto lines = card_.TakeUnsolicited();
    return {lines.begin(), lines.end()};
  }
  // Echo is turned off so each answer is compared without the echoed command in front of it.
  void SetUp() override { ASSERT_EQ(At("ATE0"), "\r\nOK\r\n"); }

  CardEngine card_;
  Clock::time_point now_ = Clock::time_point() + 1000h;
};

using Lines = std::vector<std::string>;

TEST_F(SimEngineTest, RingRepeatsEveryThreeSecondsUntilAnsweredAndHangUpReportsTheSeconds) {
  EXPECT_EQ(Control("ring 13800138000"), "OK");
  EXPECT_EQ(Sent(), Lines{"$HTCALL:RING,13800138000\r\n"});
  // The first ring goes out at once and the next at 3000 ms: 2999 ms shows nothing, one more ms
  // shows it. Answered at 4 s, the call then runs 30 s + 5 s, so the hang-up and the call record
  // both report 35 seconds.
  EXPECT_EQ(Advance(2999ms), Lines{});
  EXPECT_EQ(Advance(1ms), Lines{"$HTCALL:RING,13800138000\r\n"});
  Advance(1s);
  EXPECT_EQ(At("AT$QCCAV"), "\r\nOK\r\n");
  EXPECT_EQ(Advance(30s), Lines{});  // no more rings once answered
  Advance(5s);
  EXPECT_EQ(At("AT+CHV"), "\r\n35 s\r\n\r\nOK\r\n");
  EXPECT_EQ(At("AT$HTRDCL=0"), "\r\n$HTRDCL:1,13800138000,35," + card_.CardClockMinutes() + "\r\n\r\nOK\r\n");
}

TEST_F(SimEngineTest, HiddenCallerRingsWithAnEmptyNumberAndAFarEndHangUpCancelsIt) {
  EXPECT_EQ(Control("ring"), "OK");
  EXPECT_EQ(Sent(), Lines{"$HTCALL:RING,\r\n"});
  // A far-end hang-up while ringing sends CANCELED, stops the rings, and a second hang-up has no
  // call to end.
  EXPECT_EQ(Control("hangup"), "OK");
  EXPECT_EQ(Sent(), Lines{"$HTCALL:CALL,CANCELED\r\n"});
  EXPECT_EQ(Advance(10s), Lines{});
  EXPECT_EQ(Control("hangup").rfind("ERROR", 0), 0u);
}

TEST_F(SimEngineTest, DialledCallAlertsConnectsAndEndsWithItsDuration) {
  EXPECT_EQ(At("AT+CDV\"10086\""), "\r\nOK\r\n");
  EXPECT_EQ(Sent(), Lines{});
  // Origination is reported at 200 ms and alerting at 400 ms; a second dial is refused while this
  // call is up, and the hang-up 12 s after answering reports that duration.
  EXPECT_EQ(Advance(200ms), Lines{"$HTCALL:ORIGINATION,VOICE CALL ORIGINATED \r\n"});
  EXPECT_EQ(Advance(200ms), Lines{"$HTCALL:CALL,ALERTING\r\n"});
  EXPECT_EQ(At("AT+CDV\"10010\""), "\r\nERROR\r\n");  // one call at a time
  EXPECT_EQ(Control("answer"), "OK");
  EXPECT_EQ(Sent(), Lines{"$HTCALL:CALL,CONNECTED\r\n"});
  Advance(12s);
  EXPECT_EQ(Control("hangup"), "OK");
  EXPECT_EQ(Sent(), Lines{"$HTCALL:CALL,END,DURATION:12s\r\n"});
}

TEST_F(SimEngineTest, CallEndedBeforeItsAlertSendsNoLateLines) {
  EXPECT_EQ(At("AT+CDV\"10086\""), "\r\nOK\r\n");
  // The first call ends at 0 s before any of its timed lines fire; those lines must not appear
  // later, so one second on only the second call's two lines arrive.
  EXPECT_EQ(At("AT+CHV"), "\r\n0 s\r\n\r\nOK\r\n");
  EXPECT_EQ(At("AT+CDV\"10010\""), "\r\nOK\r\n");
  // Only the second call's lines, once each.
  EXPECT_EQ(Advance(1s),
            (Lines{"$HTCALL:ORIGINATION,VOICE CALL ORIGINATED \r\n", "$HTCALL:CALL,ALERTING\r\n"}));
}

TEST_F(SimEngineTest, AutoAnswerConnectsAfterTheSetNumberOfRings) {
  // S0 reads back as three digits; with it at 2 the ring at 0 s and the one at 3 s are counted,
  // and the second is followed at once by the automatic answer.
  EXPECT_EQ(At("ATS0=2"), "\r\nOK\r\n");
  EXPECT_EQ(At("ATS0?"), "\r\n002\r\n\r\nOK\r\n");
  Control("ring 555");
  EXPECT_EQ(Sent(), Lines{"$HTCALL:RING,555\r\n"});
  EXPECT_EQ(Advance(3s), (Lines{"$HTCALL:RING,555\r\n", "$HTCALL:CALL,CONNECTED\r\n"}));
}

TEST_F(SimEngineTest, WrongPinsLeadToThePukWhichRestoresThePin) {
  // Status 3 asks for the PIN; each wrong try counts down, and at zero the status becomes 4 and
  // the PIN no longer works.
  EXPECT_EQ(Control("pin 4321"), "OK");
  EXPECT_EQ(At("AT$HTUSTS"), "\r\n$HTUSTS:3\r\n\r\nOK\r\n");
  EXPECT_EQ(At("AT$HTPIN=1111"), "\r\n$HTPIN: INCORRECT:2\r\n\r\nOK\r\n");
  EXPECT_EQ(At("AT$HTPIN=1111"), "\r\n$HTPIN: INCORRECT:1\r\n\r\nOK\r\n");
  EXPECT_EQ(At("AT$HTPIN=1111"), "\r\n$HTPIN: INCORRECT:0\r\n\r\nOK\r\n");
  EXPECT_EQ(At("AT$HTUSTS"), "\r\n$HTUSTS:4\r\n\r\nOK\r\n");
  EXPECT_EQ(At("AT$HTPIN=4321"), "\r\nERROR\r\n");   // the right PIN no longer helps
  EXPECT_EQ(At("AT$HTRDUIMPB=0"), "\r\nERROR\r\n");  // the UIM book is out of reach
  EXPECT_EQ(At("AT$HTPUK=11111111,5555"), "\r\nERROR\r\n");
  // One wrong PUK leaves 0 PIN tries and 9 PUK tries; the accepted PUK sets the new PIN and brings
  // the counts back to 3 and 10.
  EXPECT_EQ(At("AT$HTINFO"), "\r\n$HTINFO:0,9\r\n\r\nOK\r\n");
  EXPECT_EQ(At("AT$HTPUK=12345678,5555"), "\r\nOK\r\n");
  EXPECT_EQ(At("AT$HTUSTS"), "\r\n$HTUSTS:2\r\n\r\nOK\r\n");
  EXPECT_EQ(At("AT$HTPIN=5555"), "\r\nOK\r\n");
  EXPECT_EQ(At("AT$HTINFO"), "\r\n$HTINFO:3,10\r\n\r\nOK\r\n");
}

TEST_F(SimEngineTest, TenWrongPuksLockTheUimCardForGood) {
  // "uim 4" puts the card straight into the PUK state; ten refused PUKs move it to status 5, after
  // which even the accepted PUK is refused.
  Control("uim 4");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(At("AT$HTPUK=00000000,1234"), "\r\nERROR\r\n");
  EXPECT_EQ(At("AT$HTUSTS"), "\r\n$HTUSTS:5\r\n\r\nOK\r\n");
  EXPECT_EQ(At("AT$HTPUK=12345678,1234"), "\r\nERROR\r\n");
}

TEST_F(SimEngineTest, PinSettingsChangeOnlyInServiceMode) {
  EXPECT_EQ(At("AT$HTEPIN=1"), "\r\nERROR\r\n");
  EXPECT_EQ(At("AT$HTSSP=123456"), "\r\nERROR\r\n");
  // The PIN settings are refused until a service code the card accepts opens service mode; after
  // AT$HTFSP closes it, setting is refused again while =2 still reads back the stored value.
  EXPECT_EQ(At("AT$HTSSP=315372"), "\r\nOK\r\n");
  EXPECT_EQ(At("AT$HTEPIN=1"), "\r\nOK\r\n");
  EXPECT_EQ(At("AT$HTIPIN=1"), "\r\nOK\r\n");
  EXPECT_EQ(At("AT$HTSPIN=9876"), "\r\nOK\r\n");
  EXPECT_EQ(At("AT$HTFSP"), "\r\nOK\r\n");
  EXPECT_EQ(At("AT$HTEPIN=0"), "\r\nERROR\r\n");
  EXPECT_EQ(At("AT$HTEPIN=2"), "\r\n$HTEPIN:1\r\n\r\nOK\r\n");
  EXPECT_EQ(At("AT$HTIPIN=2"), "\r\n$HTIPIN:1\r\n\r\nOK\r\n");

  // At the next start the card asks for the new PIN, with echo back on.
  EXPECT_EQ(At("AT$HTRST"), "\r\nOK\r\n");
  EXPECT_EQ(Advance(1s), Lines{"$HTREADY:\r\n"});
  EXPECT_EQ(card_.Execute("AT$HTUSTS\r", now_)->echo, "AT$HTUSTS\r");
  EXPECT_EQ(At("AT$HTUSTS"), "\r\n$HTUSTS:3\r\n\r\nOK\r\n");
  EXPECT_EQ(At("AT$HTPIN=9876"), "\r\nOK\r\n");
  EXPECT_EQ(At("AT$HTUSTS"), "\r\n$HTUSTS:2\r\n\r\nOK\r\n");
}

TEST_F(SimEngineTest, SearchSelectorOneMatchesNamesAndZeroMatchesNumbers) {
  // Only the UIM book is searched: selector 1 matches names, selector 0 matches numbers, so "1380"
  // finds both UIM entries, a name given to selector 0 finds none, and selector 2 is refused.
  ASSERT_EQ(Control("pb uim 4 13800138000 Li Lei"), "OK");
  ASSERT_EQ(Control("pb uim 7 13900001380 Han Meimei"), "OK");
  ASSERT_EQ(Control("pb mem 9 13800000000 Li Memory"), "OK");  // the search covers the UIM book
  EXPECT_EQ(At("AT$HTSRPB=1,Li"), "\r\n$HTSRPB:4,13800138000,Li Lei\r\n\r\nOK\r\n");
  EXPECT_EQ(At("AT$HTSRPB=0,1380"),
            "\r\n$HTSRPB:4,13800138000,Li Lei\r\n$HTSRPB:7,13900001380,Han Meimei\r\n\r\nOK\r\n");
  EXPECT_EQ(At("AT$HTSRPB=0,Li"), "\r\n$HTSRPB:0\r\n\r\nOK\r\n");
  EXPECT_EQ(At("AT$HTSRPB=2,Li"), "\r\nERROR\r\n");
}

TEST_F(SimEngineTest, GbkNameSearchDoesNotMatchAcrossCharacters) {
  // "\xB0\xA1" and "\xA1\xB0" are two GBK characters; the second one's bytes appear across the
  // boundary of "\xB0\xA1\xB0\xA1", which holds only the first.
  ASSERT_EQ(card_.Execute("AT$HTADUIMPB=1,555,\xB0\xA1\xB0\xA1\r", now_)->answer, "\r\nOK\r\n");
  EXPECT_EQ(At("AT$HTSRPB=1,\xA1\xB0"), "\r\n$HTSRPB:0\r\n\r\nOK\r\n");
  EXPECT_EQ(At("AT$HTSRPB=1,\xB0\xA1"), "\r\n$HTSRPB:1,555,\xB0\xA1\xB0\xA1\r\n\r\nOK\r\n");
}

TEST_F(SimEngineTest, PhonebookWritesAreCheckedAndFreedEntriesReadEmpty) {
  // Entry 249 is accepted and 250 refused; a 21-character number and a 15-byte name are refused,
  // and a deleted entry reads back as EMPTY.
  EXPECT_EQ(At("AT$HTADPB=249,13800138000,Wang,Wu"), "\r\nOK\r\n");
  EXPECT_EQ(At("AT$HTRDPB=249"), "\r\n$HTRDPB:249,13800138000,Wang,Wu\r\n\r\nOK\r\n");
  EXPECT_EQ(At("AT$HTADPB=250,1,a"), "\r\nERROR\r\n");
  EXPECT_EQ(At("AT$HTADPB=1,123456789012345678901,a"), "\r\nERROR\r\n");  // 21 characters
  EXPECT_EQ(At("AT$HTADPB=1,123,ABCDEFGHIJKLMNO"), "\r\nERROR\r\n");      // 15-byte name
  EXPECT_EQ(At("AT$HTDLPB=249"), "\r\nOK\r\n");
  EXPECT_EQ(At("AT$HTRDPB=249"), "\r\n$HTRDPB:249,EMPTY,\r\n\r\nOK\r\n");
  // After the UIM book is filled, both fields of the capacity answer read 250.
  ASSERT_EQ(Control("pbfill uim"), "OK");
  EXPECT_EQ(At("AT$HTMAXUIMNUM"), "\r\n$HTMAXUIMNUM:250,250\r\n\r\nOK\r\n");
}

TEST_F(SimEngineTest, SentMessagesNeedServiceAndKeepTheirText) {
  // Sending is refused with no network and while a send failure is forced; a text with quotes and
  // a comma inside is stored verbatim, with the card's date and clock, in sent slot 0.
  Control("network 0");
  EXPECT_EQ(At("AT$HTTXSM=\"\",\"555\",\"abc\""), "\r\nERROR\r\n");
  Control("network 2");
  Control("fail-send on");
  EXPECT_EQ(At("AT$HTTXSM=\"\",\"555\",\"abc\""), "\r\nERROR\r\n");
  Control("fail-send off");
  EXPECT_EQ(At("AT$HTTXSM=\"\",\"555\",\"say \"hi\", ok\""), "\r\nOK\r\n");
  EXPECT_EQ(At("AT$HTCTSM"), "\r\n$HTCTSM:1\r\n\r\nOK\r\n");
  const std::string stamp = card_.CardDate() + "," + card_.CardClockMinutes();
  EXPECT_EQ(At("AT$HTRDSM=0"), "\r\n$HTRDSM:0,555," + stamp + ",say \"hi\", ok\r\n\r\nOK\r\n");
  EXPECT_EQ(At("AT$HTRDSM=1"), "\r\n$HTRDSM:1,NO MESSAGE\r\n\r\nOK\r\n");
}

TEST_F(SimEngineTest, ReceivedMessagesFillTwentyThreeSlots) {
  // Received messages take slots 0 to 22, a 24th is refused, and the freed slot 5 takes the next
  // message.
  for (int slot = 0; slot < 23; ++slot) ASSERT_EQ(Control("sms 555 m"), "OK " + std::to_string(slot));
  EXPECT_EQ(Control("sms 555 m").rfind("ERROR", 0), 0u);
  EXPECT_EQ(At("AT$HTCTRM"), "\r\n$HTCTRM:23\r\n\r\nOK\r\n");
  EXPECT_EQ(At("AT$HTDLRM=5"), "\r\nOK\r\n");
  EXPECT_EQ(Control("sms 555 again"), "OK 5");
}

TEST_F(SimEngineTest, ForwardingCodesRegisterAndCancel) {
  // All three codes are recorded as feature codes without placing a call; afterwards the
  // forwarding map holds only 74, with no number.
  EXPECT_EQ(At("AT+CDV*72555"), "\r\nOK\r\n");
  EXPECT_EQ(At("AT+CDV*74"), "\r\nOK\r\n");
  EXPECT_EQ(At("AT+CDV*720"), "\r\nOK\r\n");
  EXPECT_EQ(card_.state().forwarding, (std::map<int, std::string>{{74, ""}}));
  EXPECT_EQ(card_.state().feature_codes, (std::vector<std::string>{"*72555", "*74", "*720"}));
  EXPECT_EQ(card_.state().call.phase, k2760sim::CallPhase::kIdle);  // no call was placed
}

TEST_F(SimEngineTest, SilentCardRecordsTheCommandButAnswersNothing) {
  // With silent on, Execute returns no value at all, yet the card still records the command as the
  // last one received.
  Control("silent on");
  EXPECT_FALSE(card_.Execute("AT$HTRSSI\r", now_).has_value());
  EXPECT_EQ(Control("last"), "OK AT$HTRSSI");
  Control("silent off");
  EXPECT_EQ(At("AT$HTRSSI"), "\r\n$HTRSSI:25\r\n\r\nOK\r\n");
}

TEST_F(SimEngineTest, NetworkClockCanBeSet) {
  ASSERT_EQ(Control("time 20050612143005"), "OK");
  // The first 23 characters are the 11 of "\r\n$HTTIME: " plus 12 digits for year, month, day,
  // hour and minute; the card date is written month/day.
  EXPECT_EQ(At("AT$HTTIME").substr(0, 23), "\r\n$HTTIME: 200506121430");
  EXPECT_EQ(card_.CardDate(), "06/12");
}

struct ControlCase {
  const char* line;
  const char* answer_prefix;
};

// Each case runs on a fresh engine, and its answer must be one line starting with the given
// prefix.
class SimControlTest : public ::testing::TestWithParam<ControlCase> {};

TEST_P(SimControlTest, AnswersOneLineStartingOkOrError) {
  CardEngine card;
  const std::string answer = card.Control(GetParam().line, Clock::now());
  EXPECT_EQ(answer.rfind(GetParam().answer_prefix, 0), 0u) << GetParam().line << " -> " << answer;
  EXPECT_EQ(answer.find('\n'), std::string::npos);
}

// A fresh engine has echo on, so "echo" answers "OK 1", unlike the fixture above, which turns it
// off.
INSTANTIATE_TEST_SUITE_P(
    ControlLines, SimControlTest,
    ::testing::Values(ControlCase{"signal 12", "OK"}, ControlCase{"signal high", "ERROR"},
                      ControlCase{"network 2 3", "ERROR"}, ControlCase{"uim 6", "ERROR"},
                      ControlCase{"sms 555", "ERROR"}, ControlCase{"sms 5,5 text", "ERROR"},
                      ControlCase{"sms 555 \xff", "ERROR"},                   // not UTF-8
                      ControlCase{"pb uim 3 555 一二三四五六七八", "ERROR"},  // 16 GBK bytes
                      ControlCase{"pb uim 3 555 一二三四五六七", "OK"},       // 14
                      ControlCase{"pb sim 3 555 a", "ERROR"}, ControlCase{"time 2005", "ERROR"},
                      ControlCase{"send \\q", "ERROR"}, ControlCase{"answer", "ERROR"},
                      ControlCase{"delay -1", "ERROR"}, ControlCase{"echo", "OK 1"},
                      ControlCase{"last", "OK"}, ControlCase{"frobnicate", "ERROR"}));

}  // namespace
