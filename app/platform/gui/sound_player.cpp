/*
 * Plays one sound file at a time through a QSoundEffect created on the first Play.
 */
#include "platform/gui/sound_player.h"

#include <QSoundEffect>
#include <QUrl>

namespace k2760 {

SoundPlayer::SoundPlayer(QObject* parent) : QObject(parent) {}

SoundPlayer::~SoundPlayer() = default;

void SoundPlayer::Play(const QString& path) {
  if (effect_ == nullptr) effect_ = new QSoundEffect(this);
  // Stopping first lets a new file replace one still playing.
  effect_->stop();
  currentFile_ = path;
  effect_->setSource(QUrl::fromLocalFile(path));
  effect_->play();
}

void SoundPlayer::Stop() {
  if (effect_ != nullptr) effect_->stop();
  currentFile_.clear();
}

}  // namespace k2760
