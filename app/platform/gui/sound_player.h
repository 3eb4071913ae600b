// Plays the program's sound files (wave files) one at a time.
#pragma once

#include <QObject>
#include <QString>

class QSoundEffect;

namespace k2760 {

class SoundPlayer : public QObject {
  Q_OBJECT

 public:
  explicit SoundPlayer(QObject* parent = nullptr);
  ~SoundPlayer() override;

  // Starts the file, replacing a sound still playing. The audio back end is loaded on the first
  // sound, so a program that never plays one does not pay for it.
  void Play(const QString& path);
  void Stop();
  QString CurrentFile() const { return currentFile_; }

 private:
  QSoundEffect* effect_ = nullptr;
  QString currentFile_;
};

}  // namespace k2760
