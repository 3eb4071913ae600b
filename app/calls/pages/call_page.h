// The call page: the keypad with Call, Hangup and Delete, the number display, the call label,
// the speaker and microphone switches with the volume slider, and the ten most recent received,
// dialled and missed calls with their actions. Thin: every key and button goes to the call
// controller, the audio to CallAudio, the lists to CallRecords; the page is rebuilt on every
// visit and shows what those hold.
#pragma once

#include "calls/call_records.h"

#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QAbstractButton;
class QLabel;
class QPushButton;
class QSlider;
class QTabBar;
class QTableWidget;

namespace k2760 {

class CallAudio;
class CallController;
struct AppContext;
struct FeatureLinks;

class CallPage : public QWidget {
  Q_OBJECT

 public:
  // `keyClick` runs for every key the controller takes (the key click sound).
  CallPage(AppContext& context, const FeatureLinks& links, CallController& calls,
           CallAudio& audio, const CallRecords& records, std::function<void()> keyClick,
           QWidget* parent = nullptr);

  // Pieces the tests use.
  QLabel* NumberDisplay() const { return number_; }
  QLabel* CallLabel() const { return label_; }
  QAbstractButton* Key(QChar key) const;
  QPushButton* CallButton() const { return call_; }
  QPushButton* HangupButton() const { return hangup_; }
  QAbstractButton* SpeakerSwitch() const { return speaker_; }
  QAbstractButton* MicrophoneSwitch() const { return microphone_; }
  QSlider* VolumeSlider() const { return volume_; }
  QTabBar* RecentTabs() const { return tabs_; }
  QTableWidget* RecentList() const { return recent_; }
  QPushButton* RingBackButton() const { return ringBack_; }
  QPushButton* ReplyButton() const { return reply_; }
  QPushButton* SavePhoneButton() const { return savePhone_; }
  QPushButton* FindButton() const { return find_; }

  void OnCallButton();
  void OnHangupButton();
  void FillRecentList();
  void RingBack();
  void ReplyMessage();
  void SavePhone();
  void DeleteSelected();
  void DeleteAll();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString Text(const char* english, const char* chinese) const;
  void Press(QChar key);
  void ShowNumber();
  void ShowAudio();
  void ShowOutcomeMessage(const QString& message);
  std::vector<int> SelectedRows() const;
  // The number kept with a recent row; empty for a hidden caller.
  QString RowNumber(int row) const;
  bool RefusedWhileOnline();

  AppContext& context_;
  const FeatureLinks& links_;
  CallController& calls_;
  CallAudio& audio_;
  const CallRecords& records_;
  std::function<void()> keyClick_;
  std::vector<CallRecordRow> rows_;  // what the recent list shows, row by row

  QLabel* number_;
  QLabel* label_;
  std::array<QAbstractButton*, 12> keys_{};
  QPushButton* call_;
  QPushButton* hangup_;
  QPushButton* delete_;
  QPushButton* find_;
  QAbstractButton* speaker_;
  QAbstractButton* microphone_;
  QSlider* volume_;
  QTabBar* tabs_;
  QTableWidget* recent_;
  QPushButton* ringBack_;
  QPushButton* reply_;
  QPushButton* savePhone_;
  QPushButton* deleteRecord_;
  QPushButton* deleteAll_;
};

}  // namespace k2760
