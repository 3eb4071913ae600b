// The call page's speaker, microphone and volume, kept here so the page shows what the card
// really has: read from the card when the page opens (nothing is forced on at every visit),
// changed through the card thread, and announced with `changed` whether the card took the change
// or not (a switch the card refused goes back).
#pragma once

#include <QObject>

#include <memory>

namespace k2760 {

struct AppContext;

struct CallAudioState {
  bool known = false;       // the card has been read
  bool speakerOn = true;    // AT$HTSTEV above 0
  bool microphoneOn = true; // AT$HTMUTE 0
  int level = 2;            // the speaker's level, 1..3, kept while the speaker is off
};

class CallAudio : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMinLevel = 1;
  static constexpr int kMaxLevel = 3;
  static constexpr int kSliderMaximum = 100;

  explicit CallAudio(AppContext& context, QObject* parent = nullptr);
  ~CallAudio() override;

  const CallAudioState& State() const { return state_; }

  // Asks the card for its speaker level and microphone mute.
  void Read();
  // Turning the speaker back on restores the level it had, not the lowest one.
  void SetSpeaker(bool on);
  void SetMicrophone(bool on);
  // The slider's position (0..100) picks a level: position / 20, within 1..3. While the speaker
  // is off the level is only remembered.
  void SetLevelFromSlider(int position);

  // Where the slider shows a level: 33, 66 or 99.
  static int SliderPosition(int level) { return level * 33; }
  static int LevelForSlider(int position);

 signals:
  void changed();

 private:
  AppContext& context_;
  CallAudioState state_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace k2760
