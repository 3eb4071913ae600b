/*
 * Converts the Ring set page's fields to and from the settings record. Loading reads the record's
 * values, and the defaults point into the work directory's wav folder. The refusal check caps each
 * trimmed path at kMaxSettingLength. Storing writes a changed copy and then replaces the record.
 * StoreRingFields does not repeat the length check.
 */
#include "settings/ring_settings.h"

#include "core/twin_text.h"
#include "settings/settings_write.h"

#include <QDir>

namespace k2760 {
namespace {

constexpr TwinText kPathTooLong{
    "The path of a sound file can be at most %1 characters long: %2",
    "声音文件的路径最多%1个字符: %2"};

}  // namespace

std::optional<QString> RingRefusal(const RingFields& fields, bool english) {
  for (const QString& path : {fields.callVoice.trimmed(), fields.smsVoice.trimmed()}) {
    // Paths are measured after trimming, the same form StoreRingFields saves, so surrounding
    // blanks never cause a refusal. The first path that is too long is named, checking the ring
    // sound before the message sound.
    if (path.size() > kMaxSettingLength) return Pick(kPathTooLong, english).arg(kMaxSettingLength).arg(path);
  }
  return std::nullopt;
}

RingFields LoadRingFields(const AppSettings& settings) {
  // The three declare values are ints in the record; any nonzero value reads as on.
  return {settings.callVoice, settings.smsVoice, settings.connectDeclare != 0,
          settings.dialDeclare != 0, settings.disconnectDeclare != 0};
}

RingFields DefaultRingFields(const QString& workDir) {
  const QDir dir(workDir);
  return {dir.filePath(QStringLiteral("wav/Marimba.wav")),
          dir.filePath(QStringLiteral("wav/notify.wav")), false, true, false};
}

std::optional<QString> StoreRingFields(AppSettings& settings, const RingFields& fields) {
  // Works on a copy so that a failed write leaves settings untouched; the record is replaced only
  // after WriteSettings reports success.
  AppSettings values = settings;
  values.callVoice = fields.callVoice.trimmed();
  values.smsVoice = fields.smsVoice.trimmed();
  values.connectDeclare = fields.connectSound ? 1 : 0;
  values.dialDeclare = fields.keySound ? 1 : 0;
  values.disconnectDeclare = fields.hangUpSound ? 1 : 0;
  // The names handed to WriteSettings; CALL_VALUE and SMS_VALUE are written from the copy exactly
  // as the record held them.
  static const QStringList kNames{
      QStringLiteral("CALL_VALUE"),      QStringLiteral("SMS_VALUE"),
      QStringLiteral("CALL_VOICE"),      QStringLiteral("SMS_VOICE"),
      QStringLiteral("CONNECT_DECLARE"), QStringLiteral("DISCONNECT_DECLARE"),
      QStringLiteral("DIAL_DECLARE")};
  if (auto failure = WriteSettings(values, kNames, settings.English())) return failure;
  settings = std::move(values);
  return std::nullopt;
}

}  // namespace k2760
