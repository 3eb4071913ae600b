/*
 * Tests CallAudio over a fake card whose speaker and mute commands either report a stored value or
 * store a new one and log it as "NAME=value". The fixture builds the fake, its library, a logic
 * context and the CallAudio in that member order, since each refers to the one before. The cases
 * cover reading without writing, restoring the speaker level after switching it off, a refused
 * change, and the slider-to-level mapping in both directions.
 */
#include "calls/call_audio.h"
#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/database.h"
#include "core/manual_clock.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace k2760 {
namespace {

// A card's speaker level (AT$HTSTEV, 0 = off) and microphone mute (AT$HTMUTE), and what it was
// told.
struct FakeAudioCard {
  int32_t speaker = 3;
  int32_t microphone = 0;
  int setResult = K2760_OK;
  std::vector<std::string> sets;
};

CardLibrary AudioLibrary(FakeAudioCard& fake) {
  CardLibrary card;
  // Each returned command queries when `set` is 0, writing the stored value out. Otherwise it logs
  // the request, stores it only when setResult is K2760_OK, and returns setResult.
  const auto setOrQuery = [&fake](const char* name, int32_t* stored) {
    return [&fake, name, stored](int32_t* value, int32_t set) -> int32_t {
      if (set == 0) {
        *value = *stored;
        return K2760_OK;
      }
      fake.sets.push_back(std::string(name) + "=" + std::to_string(*value));
      if (fake.setResult == K2760_OK) *stored = *value;
      return fake.setResult;
    };
  };
  card.At_VMUTE = setOrQuery("STEV", &fake.speaker);
  // The mute and volume commands both act on the one speaker value and both log as STEV, so
  // switching off writes STEV=0 and a level change writes STEV=level.
  card.At_VOL = setOrQuery("STEV", &fake.speaker);
  card.At_MUTE = setOrQuery("MUTE", &fake.microphone);
  return card;
}

class CallAudioTest : public ::testing::Test {
 protected:
  FakeAudioCard fake_;
  CardLibrary card_ = AudioLibrary(fake_);
  testing::LogicContext app_{card_};
  CallAudio audio_{app_.context};
};

TEST_F(CallAudioTest, ReadsWhatTheCardHasInsteadOfForcingIt) {
  fake_.speaker = 0;
  fake_.microphone = 1;
  audio_.Read();
  EXPECT_TRUE(audio_.State().known);
  EXPECT_FALSE(audio_.State().speakerOn);
  EXPECT_FALSE(audio_.State().microphoneOn);
  EXPECT_TRUE(fake_.sets.empty()) << "opening the page changes nothing on the card";
}

TEST_F(CallAudioTest, SpeakerBackOnRestoresItsLevel) {
  fake_.speaker = 2;
  audio_.Read();
  audio_.SetSpeaker(false);
  audio_.SetSpeaker(true);
  EXPECT_EQ(fake_.sets, (std::vector<std::string>{"STEV=0", "STEV=2"}));
  EXPECT_TRUE(audio_.State().speakerOn);
}

TEST_F(CallAudioTest, MicrophoneSwitchAndARefusedChangeKeepsTheState) {
  audio_.Read();
  audio_.SetMicrophone(false);
  EXPECT_EQ(fake_.sets.back(), "MUTE=1");
  EXPECT_FALSE(audio_.State().microphoneOn);
  fake_.setResult = K2760_CARD_ERROR;
  int changes = 0;
  QObject::connect(&audio_, &CallAudio::changed, [&] { ++changes; });
  audio_.SetMicrophone(true);
  EXPECT_FALSE(audio_.State().microphoneOn) << "the card said no: the switch goes back";
  // The refused change still emits `changed` exactly once, so listeners learn of the reverted
  // state.
  EXPECT_EQ(changes, 1);
}

TEST_F(CallAudioTest, SliderPositionPicksALevel) {
  struct Case {
    int position;
    int level;
  };
  // Of the positions listed, 0 to 33 give level 1, 59 gives 2, and 60 upward give 3.
  for (const Case& c : {Case{0, 1}, Case{10, 1}, Case{33, 1}, Case{59, 2}, Case{66, 3},
                        Case{60, 3}, Case{99, 3}, Case{100, 3}}) {
    EXPECT_EQ(CallAudio::LevelForSlider(c.position), c.level) << c.position;
  }
  EXPECT_EQ(CallAudio::SliderPosition(2), 66);
  // 66 itself would read as level 3: the page moves the slider without calling back.
  EXPECT_EQ(CallAudio::LevelForSlider(CallAudio::SliderPosition(2)), 3);
}

// With the speaker off, slider position 99 selects level 3 without touching the card; the level is
// sent as STEV=3 only when the speaker comes back on.
TEST_F(CallAudioTest, LevelWhileTheSpeakerIsOffIsOnlyRemembered) {
  fake_.speaker = 0;
  audio_.Read();
  audio_.SetLevelFromSlider(99);
  EXPECT_TRUE(fake_.sets.empty());
  audio_.SetSpeaker(true);
  EXPECT_EQ(fake_.sets, std::vector<std::string>{"STEV=3"});
}

}  // namespace
}  // namespace k2760
