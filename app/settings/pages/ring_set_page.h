// The Ring set page: the ring and new-message sound files with "Listen to" and "Browse...", and
// the connect, key-press and hang-up sounds. Thin: the fields come from and go to
// ring_settings.h; Default fills the page only, so Cancel brings back what is in use.
#pragma once

#include "settings/ring_settings.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace k2760 {

struct AppContext;

class RingSetPage : public QWidget {
  Q_OBJECT

 public:
  using Player = std::function<void(const QString& path)>;
  // Asks the user for a file; empty when none was chosen.
  using FileChooser = std::function<QString(const QString& current)>;

  RingSetPage(AppContext& context, Player play, FileChooser choose, QWidget* parent = nullptr);

  QLineEdit* CallVoiceEdit() const { return callVoice_; }
  QLineEdit* SmsVoiceEdit() const { return smsVoice_; }
  QCheckBox* ConnectBox() const { return connect_; }
  QCheckBox* KeyBox() const { return key_; }
  QCheckBox* HangUpBox() const { return hangUp_; }
  QPushButton* DefaultButton() const { return default_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* CancelButton() const { return cancel_; }

  void Show(const RingFields& fields);
  RingFields Fields() const;
  void Save();

 private:
  QWidget* PathRow(QLineEdit* edit);

  AppContext& context_;
  Player play_;
  FileChooser choose_;
  QLineEdit* callVoice_;
  QLineEdit* smsVoice_;
  QCheckBox* connect_;
  QCheckBox* key_;
  QCheckBox* hangUp_;
  QPushButton* default_;
  QPushButton* save_;
  QPushButton* cancel_;
};

}  // namespace k2760
