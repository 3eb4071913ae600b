/*
 * Holds the composer's content and recipient text and emits a change signal only when a value
 * really changes. It builds the length and recipient-count labels in the language the settings
 * pick. Send passes content and recipients to the send engine, then hands the outcome to the
 * caller's callback or shows it in a message box and asks for focus on a refused field. SaveDraft
 * refuses empty content, dates the draft by the card clock (falling back to the PC clock) and
 * reports the result through the prompter.
 */
#include "messages/composer.h"

#include "core/app_context.h"
#include "core/card_text.h"
#include "core/clock.h"
#include "core/prompter.h"
#include "core/twin_text.h"
#include "messages/mailbox.h"
#include "messages/recipients.h"

namespace k2760 {
namespace {

constexpr TwinText kLengthLabel{"Length:%1/ byte", "长度:%1/ 字节"};
constexpr TwinText kPhoneCountLabel{"%1 phone", "%1 个电话"};
constexpr TwinText kNoContentText{"Please input content before send!", "请先输入短信内容!"};
constexpr TwinText kDraftSavedText{"Save message success", "保存短信成功"};
constexpr TwinText kDraftFailedText{"Save message false!", "保存短信失败!"};
constexpr TwinText kCaption{"Tip Message", "提示信息"};

// Only trailing whitespace is dropped and leading blanks stay: "hi \n\t" becomes "hi", and "   "
// becomes an empty string.
QString TrimmedEnd(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text[end - 1].isSpace()) --end;
  return text.left(end);
}

}  // namespace

Composer::Composer(AppContext& context, SendEngine& engine, const Mailbox& mailbox, QObject* parent)
    : QObject(parent), context_(context), engine_(engine), mailbox_(mailbox) {}

void Composer::SetContent(const QString& content) {
  // Setting the value already held emits nothing, so echoing a signal's own value back into the
  // setter stops there.
  if (content == content_) return;
  content_ = content;
  emit contentChanged(content_);
}

void Composer::SetRecipients(const QString& recipients) {
  if (recipients == recipients_) return;
  recipients_ = recipients;
  emit recipientsChanged(recipients_);
}

void Composer::AppendRecipient(const QString& number) {
  const QString wanted = number.trimmed();
  // A blank number, or one already among RecipientLines of the box, leaves the box untouched: with
  // "123\n456", appending " 456 " does nothing.
  if (wanted.isEmpty() || RecipientLines(recipients_).contains(wanted)) return;
  // Trimming the box first means a trailing line break leaves no empty line: "123\n" plus "789"
  // gives "123\n789".
  const QString lines = recipients_.trimmed();
  SetRecipients(lines.isEmpty() ? wanted : lines + QStringLiteral("\n") + wanted);
}

void Composer::OpenText(const QString& text) { SetContent(TrimmedEnd(text)); }

QString Composer::LengthLabel() const {
  // The label counts card-text bytes, not characters, so a two-byte character adds two.
  return Pick(kLengthLabel, context_.settings.English()).arg(CardTextBytes(content_));
}

QString Composer::RecipientCountLabel() const {
  return Pick(kPhoneCountLabel, context_.settings.English()).arg(CountRecipientLines(recipients_));
}

void Composer::Send(SendDone done) {
  engine_.Send(content_, recipients_, [this, done = std::move(done)](const SendOutcome& outcome) {
    // A caller's callback takes the outcome whole: then no message box is shown and no focus is
    // requested.
    if (done) {
      done(outcome);
      return;
    }
    // Only a refusal gets the warning icon and a focus request; every other kind is shown as
    // information.
    const bool refused = outcome.kind == SendOutcome::Kind::kRefused;
    context_.prompter.ShowMessage(outcome.message, Pick(kCaption, context_.settings.English()),
                                  refused ? Prompter::Icon::Warning : Prompter::Icon::Information);
    if (refused) emit focusRequested(outcome.focus);
  });
}

void Composer::SaveDraft() {
  const bool english = context_.settings.English();
  // The check is exact, so content of only spaces counts as content and is saved.
  if (content_.isEmpty()) {
    context_.prompter.ShowMessage(Pick(kNoContentText, english), Pick(kCaption, english),
                                  Prompter::Icon::Warning);
    emit focusRequested(SendOutcome::Field::kContent);
    return;
  }
  const std::int64_t cardTime = context_.state.cardClock.SecondsAt(context_.clock.ElapsedMs());
  // A card time of zero or less is taken as unknown, and the PC's current seconds date the draft
  // instead.
  const std::int64_t time = cardTime > 0 ? cardTime : context_.clock.NowSeconds();
  const bool saved = mailbox_.SaveDraft(content_, time);
  context_.prompter.ShowMessage(Pick(saved ? kDraftSavedText : kDraftFailedText, english),
                                Pick(kCaption, english),
                                saved ? Prompter::Icon::Information : Prompter::Icon::Warning);
}

}  // namespace k2760
