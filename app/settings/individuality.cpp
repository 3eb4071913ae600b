/*
 * Loads, checks and saves the Individuality page. The usage thresholds and the suspend command go
 * to the settings file and into force at once. The two message keeping flags live on the card and
 * are changed through the card queue. SaveIndividuality hands done the messages at once when
 * validation fails, when nothing on the card needs changing, or when the card cannot be asked;
 * otherwise it does so from the queue's completion after WriteKeepFlags ran. Apart from a
 * validation failure, the usage warnings are restarted before done.
 */
#include "settings/individuality.h"

#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/event_dispatch.h"
#include "core/feature_links.h"
#include "settings/settings_write.h"

namespace k2760 {
namespace {

// At_RECMSTS / At_SNDMSTS: the second argument 0 reads, 1 writes; value 1 keeps the messages.
constexpr int32_t kReadFlag = 0;
constexpr int32_t kWriteFlag = 1;
constexpr int32_t kKeep = 1;

constexpr TwinText kBadThreshold{"%1 takes a whole number from 0 to %2.", "%1 须为0到%2的整数."};
constexpr TwinText kCommandTooLong{
    "The command to run when the computer sleeps can be at most %1 characters long.",
    "电脑休眠时运行的命令最多%1个字符."};
constexpr TwinText kCommandControl{
    "The command to run when the computer sleeps cannot hold control characters.",
    "电脑休眠时运行的命令不能包含控制字符."};
constexpr TwinText kKeepNotWritten{
    "The card did not take the message keeping setting: the boxes show what it holds.",
    "上网卡未接受短信保留设置,复选框显示其当前设置."};
constexpr TwinText kCardNotAsked{
    "The card cannot be asked now: the message keeping setting was not changed.",
    "现在无法访问上网卡,短信保留设置未更改."};

// One flag: written when it differs, then read back.
void WriteFlag(const std::function<int32_t(int32_t*, int32_t)>& command, bool wanted, bool held,
               bool& holds, bool& read, bool& failed) {
  // A write is sent only when the wanted value differs from what the card was last known to hold.
  if (wanted != held) {
    int32_t value = wanted ? kKeep : 0;
    if (command(&value, kWriteFlag) != K2760_OK) failed = true;
  }
  int32_t value = 0;
  // The flag is read back every time, so holds reflects the card even when the write was skipped
  // or refused.
  read = command(&value, kReadFlag) == K2760_OK;
  // If the read fails, the last known value is kept.
  holds = read ? value == kKeep : held;
  // failed is only ever set, never cleared, so both WriteFlag calls report into one shared flag.
  if (!read || holds != wanted) failed = true;
}

}  // namespace

IndividualityFields LoadIndividuality(const AppSettings& settings, bool keepReceived, bool keepSent) {
  IndividualityFields fields;
  for (std::size_t i = 0; i < kThresholdFields.size(); ++i) {
    // Each threshold is read through its member pointer in kThresholdFields and shown as text.
    fields.thresholds[i] = QString::number(settings.*kThresholdFields[i].member);
  }
  fields.keepReceived = keepReceived;
  fields.keepSent = keepSent;
  fields.suspendCommand = settings.suspendCommand;
  return fields;
}

IndividualityFields DefaultIndividuality(const IndividualityFields& shown) {
  IndividualityFields fields = shown;
  // Defaults set every threshold to 0 and keep both kinds of message; the suspend command stays as
  // shown.
  fields.thresholds.fill(QStringLiteral("0"));
  fields.keepReceived = true;
  fields.keepSent = true;
  return fields;
}

std::optional<int> ParseThreshold(const QString& text) {
  const QString trimmed = text.trimmed();
  // An empty field counts as 0.
  if (trimmed.isEmpty()) return 0;
  // Text with more characters than kMaxThreshold has digits is refused before parsing, leading
  // zeros included, which keeps value from overflowing.
  if (trimmed.size() > QString::number(kMaxThreshold).size()) return std::nullopt;
  int value = 0;
  for (QChar c : trimmed) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c.unicode() - u'0');
  }
  if (value > kMaxThreshold) return std::nullopt;
  return value;
}

std::optional<QString> IndividualityRefusal(const IndividualityFields& fields, bool english) {
  for (std::size_t i = 0; i < kThresholdFields.size(); ++i) {
    if (!ParseThreshold(fields.thresholds[i])) {
      QString label = Pick(kThresholdFields[i].label, english);
      // A trailing colon is dropped so the label reads inside the sentence: "X:" becomes "X".
      if (label.endsWith(u':')) label.chop(1);
      return Pick(kBadThreshold, english).arg(label).arg(kMaxThreshold);
    }
  }
  // Checked trimmed, the same way SaveIndividuality stores it.
  const QString command = fields.suspendCommand.trimmed();
  if (command.size() > kMaxSettingLength) return Pick(kCommandTooLong, english).arg(kMaxSettingLength);
  for (QChar c : command) {
    // Tab and newline are control characters as well, so a command spread over several lines is
    // refused.
    if (c.category() == QChar::Other_Control) return Pick(kCommandControl, english);
  }
  return std::nullopt;
}

KeepFlags WriteKeepFlags(const CardLibrary& card, bool keepReceived, bool keepSent,
                         bool heldReceived, bool heldSent) {
  KeepFlags flags;
  // The received flag is handled first, then the sent flag; both write into the same failed field.
  WriteFlag(card.At_RECMSTS, keepReceived, heldReceived, flags.received, flags.receivedRead, flags.failed);
  WriteFlag(card.At_SNDMSTS, keepSent, heldSent, flags.sent, flags.sentRead, flags.failed);
  return flags;
}

void SaveIndividuality(AppContext& context, UsageWarningControl* warnings,
                       const IndividualityFields& fields,
                       std::function<void(std::vector<QString> messages)> done) {
  const bool english = context.settings.English();
  if (const auto why = IndividualityRefusal(fields, english)) return done({*why});

  AppSettings values = context.settings;
  QStringList names;
  for (std::size_t i = 0; i < kThresholdFields.size(); ++i) {
    // The value is present because IndividualityRefusal has just accepted every threshold.
    values.*kThresholdFields[i].member = *ParseThreshold(fields.thresholds[i]);
    names << QLatin1String(kThresholdFields[i].key);
  }
  values.suspendCommand = fields.suspendCommand.trimmed();
  names << QStringLiteral("SUSPEND_COMMAND");
  std::vector<QString> messages;
  if (auto failure = WriteSettings(values, names, english)) {
    // The thresholds apply for this run all the same: the user asked for them.
    messages.push_back(*failure);
  }
  // The settings go into force even when the file write failed.
  context.settings = std::move(values);

  // done is moved into this lambda, so the queued completion below can carry it along.
  const auto finish = [warnings, done = std::move(done)](std::vector<QString> messages) {
    // The connection's warnings count from this moment, against the new thresholds.
    if (warnings != nullptr) warnings->RestartWarnings();
    done(std::move(messages));
  };
  AppState& state = context.state;
  // When the boxes match what the card is known to hold, the card is not asked at all.
  if (fields.keepReceived == state.keepReceived && fields.keepSent == state.keepSent) {
    return finish(std::move(messages));
  }
  if (!CardCanBeAsked(state.modemState)) {
    messages.push_back(Pick(kCardNotAsked, english));
    return finish(std::move(messages));
  }
  // Copied now, so the queued work compares against the values seen when the save began.
  const bool heldReceived = state.keepReceived;
  const bool heldSent = state.keepSent;
  context.cardQueue.Submit<KeepFlags>(
      [fields, heldReceived, heldSent](const CardLibrary& card) {
        return WriteKeepFlags(card, fields.keepReceived, fields.keepSent, heldReceived, heldSent);
      },
      [&state, english, messages = std::move(messages), finish](KeepFlags flags) mutable {
        state.keepReceived = flags.received;
        state.keepSent = flags.sent;
        // The boxes then show flags.received and flags.sent: what the card reported, or the old
        // value where a read failed.
        if (flags.failed) messages.push_back(Pick(kKeepNotWritten, english));
        finish(std::move(messages));
      });
}

}  // namespace k2760
