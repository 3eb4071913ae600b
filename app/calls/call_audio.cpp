/*
 * Mirrors the card's speaker and microphone in `state_` and changes them by posting work to the
 * card queue. Each card call runs in a first lambda that captures only values; a second lambda
 * applies the card's result to `state_` and emits `changed`. Every reply lambda first checks the
 * shared `alive_` flag, which the destructor clears, so a reply that arrives after the object is
 * gone does nothing.
 */
#include "calls/call_audio.h"

#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_queue.h"

#include <algorithm>

namespace k2760 {
namespace {

constexpr int kSliderStepsPerLevel = 20;
constexpr int32_t kSpeakerOff = 0;
constexpr int32_t kMicrophoneOn = 0;
constexpr int32_t kMicrophoneMuted = 1;
constexpr int32_t kQuery = 0;
constexpr int32_t kSet = 1;

struct Reading {
  int speakerResult = 0;
  int32_t speaker = 0;
  int microphoneResult = 0;
  int32_t microphone = 0;
};

}  // namespace

CallAudio::CallAudio(AppContext& context, QObject* parent) : QObject(parent), context_(context) {}

CallAudio::~CallAudio() { *alive_ = false; }

// Integer division, then clamping. Position 45 gives 45 / 20 = 2. Position 0 gives 0 and is raised
// to 1. Position 100 gives 5 and is lowered to 3.
int CallAudio::LevelForSlider(int position) {
  return std::clamp(position / kSliderStepsPerLevel, kMinLevel, kMaxLevel);
}

void CallAudio::Read() {
  context_.cardQueue.Submit<Reading>(
      [](const CardLibrary& card) {
        Reading reading;
        reading.speakerResult = card.At_VMUTE(&reading.speaker, kQuery);
        reading.microphoneResult = card.At_MUTE(&reading.microphone, kQuery);
        return reading;
      },
      [this, alive = alive_](Reading reading) {
        if (!*alive) return;
        // Each half of the reading is applied only if its own query succeeded. The level is taken
        // only from a speaker that is on, so an off speaker keeps the remembered level.
        if (reading.speakerResult == K2760_OK) {
          state_.speakerOn = reading.speaker > kSpeakerOff;
          if (state_.speakerOn) state_.level = std::clamp<int>(reading.speaker, kMinLevel, kMaxLevel);
        }
        if (reading.microphoneResult == K2760_OK) {
          state_.microphoneOn = reading.microphone == kMicrophoneOn;
        }
        // Set even when both queries failed.
        state_.known = true;
        emit changed();
      });
}

void CallAudio::SetSpeaker(bool on) {
  const int32_t value = on ? state_.level : kSpeakerOff;
  context_.cardQueue.Submit<int>(
      [value](const CardLibrary& card) {
        int32_t set = value;
        return card.At_VMUTE(&set, kSet);
      },
      [this, alive = alive_, on](int result) {
        if (!*alive) return;
        if (result == K2760_OK) state_.speakerOn = on;
        emit changed();
      });
}

void CallAudio::SetMicrophone(bool on) {
  const int32_t value = on ? kMicrophoneOn : kMicrophoneMuted;
  context_.cardQueue.Submit<int>(
      [value](const CardLibrary& card) {
        int32_t set = value;
        return card.At_MUTE(&set, kSet);
      },
      [this, alive = alive_, on](int result) {
        if (!*alive) return;
        if (result == K2760_OK) state_.microphoneOn = on;
        emit changed();
      });
}

void CallAudio::SetLevelFromSlider(int position) {
  const int level = LevelForSlider(position);
  // With the speaker off no card call is made; the level takes effect only when SetSpeaker(true)
  // sends it.
  if (!state_.speakerOn) {
    state_.level = level;
    emit changed();
    return;
  }
  context_.cardQueue.Submit<int>(
      [level](const CardLibrary& card) {
        int32_t set = level;
        return card.At_VOL(&set, kSet);
      },
      [this, alive = alive_, level](int result) {
        if (!*alive) return;
        if (result == K2760_OK) state_.level = level;
        emit changed();
      });
}

}  // namespace k2760
