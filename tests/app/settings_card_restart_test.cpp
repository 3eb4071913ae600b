// The card restarts (its ready event): the program reads the UIM status again instead of taking
// "ready" for granted, ends a call the card no longer carries, lets the features close what else
// was under way, and closes the service mode it opened for the PIN page only once, reading the
// state back when the card has settled.
#include "core/app_context.h"
#include "core/app_startup.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/database.h"
#include "core/event_dispatch.h"
#include "core/manual_clock.h"
#include "settings/pin_controller.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace k2760 {
namespace {

// A card whose commands record their names in sent_, in order. The UIM status command reports uim_
// and returns uimResult_, which each test sets before raising a ready event.
class CardRestartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    card_.At_RUIM = [this](int32_t* status) -> int32_t {
      sent_.push_back("RUIM");
      *status = uim_;
      return uimResult_;
    };
    card_.AtEx = [this](int32_t) -> int32_t {
      sent_.push_back("ATE0");
      return K2760_OK;
    };
    card_.At_SVROPEN = [this](const char*) -> int32_t {
      sent_.push_back("SVROPEN");
      return K2760_OK;
    };
    card_.At_SVRCLOSE = [this]() -> int32_t {
      sent_.push_back("SVRCLOSE");
      return K2760_OK;
    };
    card_.At_PINSTATUS = [this](int32_t mode, int32_t* value) -> int32_t {
      sent_.push_back("EPIN=" + std::to_string(mode));
      *value = 0;
      return K2760_OK;
    };
    card_.At_PININPUTSTATUS = [this](int32_t mode, int32_t* value) -> int32_t {
      sent_.push_back("IPIN=" + std::to_string(mode));
      *value = 1;
      return K2760_OK;
    };
    // The attempt counts come back as '3' and '9', which Facts() is expected to show as 3 and 9.
    card_.At_GETPINFO = [this](char* pin, char* puk) -> int32_t {
      sent_.push_back("INFO");
      pin[0] = '3';
      puk[0] = '9';
      return K2760_OK;
    };
    app_.settings.language = 1;
    // Call ends and restart handlers are recorded so the tests can see what a ready event closed.
    dispatch_.Route(K2760_EV_CALL_ENDED, [this](qintptr seconds) { callEnds_.push_back(seconds); });
    dispatch_.AddRestartHandler([this] { ++sendsClosed_; });
  }

  // With the defaults, a ready event reads a ready UIM without error.
  int uim_ = kUimReady;
  int32_t uimResult_ = K2760_OK;
  std::vector<std::string> sent_;
  std::vector<qintptr> callEnds_;
  int sendsClosed_ = 0;
  CardLibrary card_;
  // Members are built in declaration order, so card_ exists before app_ is built from it, and app_
  // exists before dispatch_ takes its context.
  testing::LogicContext app_{card_};
  testing::RecordingDispatchHost host_;
  EventDispatch dispatch_{app_.context, host_};
};

TEST_F(CardRestartTest, ReadyEventTakesTheStateFromTheUimStatus) {
  struct Case {
    const char* name;
    ModemStateValue before;
    int uim;
    int32_t uimResult;
    ModemStateValue expected;
    bool panelText;
  };
  // A blocked UIM maps to PIN needed. During a call the state stays in call and no panel text is
  // shown. When the status read times out, the state becomes ready on the card's word alone.
  const Case cases[] = {
      {"restarted ready", kModemUnknown, kUimReady, K2760_OK, kModemReady, false},
      {"restarted asking for the PIN", kModemReady, kUimNeedsPin, K2760_OK, kModemPinNeeded, true},
      {"restarted asking for the PUK", kModemReady, kUimNeedsPuk, K2760_OK, kModemPukNeeded, true},
      {"restarted blocked", kModemReady, kUimBlocked, K2760_OK, kModemPinNeeded, true},
      {"restarted during a call, asking for the PIN", kModemInCall, kUimNeedsPin, K2760_OK, kModemInCall, false},
      {"status unread: the card's word", kModemPinNeeded, kUimReady, K2760_TIMEOUT, kModemReady, false},
  };
  for (const Case& c : cases) {
    app_.state.modemState = c.before;
    // uimStatus is reset on each pass so one case's status does not carry into the next.
    app_.state.uimStatus = kUimReady;
    uim_ = c.uim;
    uimResult_ = c.uimResult;
    host_.panelTexts.clear();
    sent_.clear();
    dispatch_.OnCardEvent(K2760_EV_CARD_READY, 0);
    // Each ready event sends ATE0 and then the UIM query, in that order.
    EXPECT_EQ(sent_, (std::vector<std::string>{"ATE0", "RUIM"})) << c.name;
    EXPECT_EQ(app_.state.modemState, c.expected) << c.name;
    EXPECT_EQ(!host_.panelTexts.isEmpty(), c.panelText) << c.name;
    if (c.panelText) EXPECT_EQ(host_.panelTexts.back(), UimStatusText(c.uim, true)) << c.name;
  }
}

// From in-call, the ready event reports a call end of 0 seconds and runs the restart handler once.
TEST_F(CardRestartTest, CallAndSendInProgressAreClosed) {
  app_.state.modemState = kModemInCall;
  dispatch_.OnCardEvent(K2760_EV_CARD_READY, 0);
  EXPECT_EQ(callEnds_, std::vector<qintptr>{0}) << "the call ends as the card ended it";
  EXPECT_EQ(sendsClosed_, 1);

  // From online, the ready event reports no call end and the state stays online.
  app_.state.modemState = kModemOnline;
  dispatch_.OnCardEvent(K2760_EV_CARD_READY, 0);
  EXPECT_EQ(callEnds_.size(), 1u) << "a line queued before going online changes nothing";
  EXPECT_EQ(app_.state.modemState, kModemOnline);
}

TEST_F(CardRestartTest, ServiceModeOpenedForAChangeIsClosedOnceAndTheStateReadAfterwards) {
  app_.state.modemState = kModemReady;
  // The controller gets the dispatcher's UIM refresh as its callback for after the service mode
  // closes.
  PinController pins(app_.context, [this] { dispatch_.RefreshUimStatus(); });
  pins.ReadCard();
  ASSERT_TRUE(pins.Facts().read);
  EXPECT_EQ(pins.Facts().pinAttempts, 3);
  EXPECT_EQ(pins.Facts().pukAttempts, 9);

  // Opening and closing without a change: the service mode is never touched.
  pins.EndSession();
  EXPECT_EQ(std::count(sent_.begin(), sent_.end(), "SVROPEN"), 0);

  PinChanges changes;
  changes.protection = true;
  std::optional<PinOutcome> outcome;
  pins.Apply(changes, [&](const PinOutcome& o) { outcome = o; });
  ASSERT_TRUE(outcome.has_value());
  EXPECT_TRUE(pins.ServiceOpen());
  sent_.clear();
  uim_ = kUimNeedsPin;  // the card restarts asking for its PIN when the mode closes
  pins.EndSession();
  // The second EndSession must send nothing, so SVRCLOSE goes out only once.
  pins.EndSession();
  EXPECT_EQ(sent_, std::vector<std::string>{"SVRCLOSE"});
  EXPECT_EQ(app_.state.modemState, kModemReady) << "nothing assumed while the card settles";
  // The UIM status is read only once the manual clock has passed the settle time, and it then
  // gives PIN needed.
  app_.clock.Advance(kServiceCloseSettleMs);
  EXPECT_EQ(sent_, (std::vector<std::string>{"SVRCLOSE", "RUIM"}));
  EXPECT_EQ(app_.state.modemState, kModemPinNeeded);
}

}  // namespace
}  // namespace k2760
