#include "messages/pages/composer_page.h"

#include "core/app_context.h"
#include "core/feature_links.h"
#include "core/twin_text.h"
#include "messages/composer.h"
#include "messages/message_parts.h"
#include "messages/recipients.h"
#include "messages/send_engine.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>

namespace k2760 {
namespace {

constexpr TwinText kContentCaption{"Content:", "短信内容:"};
constexpr TwinText kRecipientCaption{"Phone (one a line):", "电话号码(每行一个):"};
// Short captions for the narrow page; the tool tips name each button in full.
constexpr TwinText kAddPhone{"Add phone", "添加号码"};
constexpr TwinText kAddPhoneTip{"Add phone from phone list", "从电话本添加号码"};
constexpr TwinText kSend{"Send", "发送"};
constexpr TwinText kSendTip{"Send message", "发送短信"};
constexpr TwinText kSave{"Save", "保存"};
constexpr TwinText kSaveTip{"Save message", "保存短信"};

constexpr int kRecipientBoxWidth = 150;

}  // namespace

ComposerPage::ComposerPage(AppContext& context, const FeatureLinks& links, Composer& composer,
                           SendEngine& engine, QWidget* parent)
    : QWidget(parent), context_(context), links_(links), composer_(composer), engine_(engine) {
  setObjectName(QStringLiteral("composerPage"));
  const bool english = context_.settings.English();
  content_ = new QPlainTextEdit(this);
  content_->setObjectName(QStringLiteral("content"));
  recipients_ = new QPlainTextEdit(this);
  recipients_->setObjectName(QStringLiteral("recipients"));
  recipients_->setFixedWidth(kRecipientBoxWidth);
  length_ = new QLabel(this);
  count_ = new QLabel(this);
  progress_ = new QLabel(this);
  addPhone_ = new QPushButton(Pick(kAddPhone, english), this);
  send_ = new QPushButton(Pick(kSend, english), this);
  save_ = new QPushButton(Pick(kSave, english), this);
  addPhone_->setToolTip(Pick(kAddPhoneTip, english));
  send_->setToolTip(Pick(kSendTip, english));
  save_->setToolTip(Pick(kSaveTip, english));
  addPhone_->setEnabled(links_.directory != nullptr);

  auto* fields = new QGridLayout;
  fields->addWidget(new QLabel(Pick(kContentCaption, english), this), 0, 0);
  fields->addWidget(new QLabel(Pick(kRecipientCaption, english), this), 0, 1);
  fields->addWidget(content_, 1, 0);
  fields->addWidget(recipients_, 1, 1);
  fields->addWidget(length_, 2, 0);
  fields->addWidget(count_, 2, 1);
  fields->setColumnStretch(0, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(progress_, 1);
  for (QPushButton* button : {addPhone_, send_, save_}) buttons->addWidget(button);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(fields, 1);
  layout->addLayout(buttons);

  ShowFields();
  progress_->setText(engine_.Progress());
  send_->setEnabled(!engine_.Running());

  connect(content_, &QPlainTextEdit::textChanged, this, &ComposerPage::OnContentEdited);
  connect(recipients_, &QPlainTextEdit::textChanged, this,
          [this] { composer_.SetRecipients(recipients_->toPlainText()); });
  connect(&composer_, &Composer::contentChanged, this, [this] { ShowFields(); });
  connect(&composer_, &Composer::recipientsChanged, this, [this] { ShowFields(); });
  connect(&composer_, &Composer::focusRequested, this, [this](SendOutcome::Field field) {
    if (field == SendOutcome::Field::kContent) content_->setFocus();
    if (field == SendOutcome::Field::kRecipients) recipients_->setFocus();
  });
  connect(&engine_, &SendEngine::progressChanged, progress_, &QLabel::setText);
  connect(&engine_, &SendEngine::runningChanged, send_,
          [this](bool running) { send_->setEnabled(!running); });
  connect(send_, &QPushButton::clicked, this, [this] { composer_.Send(); });
  connect(save_, &QPushButton::clicked, this, [this] { composer_.SaveDraft(); });
  connect(addPhone_, &QPushButton::clicked, this, [this] {
    if (links_.directory == nullptr) return;
    // The chosen numbers join the recipients and the composer is shown again.
    links_.directory->PickNumbers(
        RecipientLines(composer_.Recipients()),
        [&links = links_, &composer = composer_](const QStringList& added) {
          for (const QString& number : added) composer.AppendRecipient(number);
          // No number to add: the link only shows the composer again.
          if (links.composer != nullptr) links.composer->AddRecipient(QString());
        });
  });
}

void ComposerPage::OnContentEdited() {
  QString text = content_->toPlainText();
  // The box takes at most 280 characters, as the send allows.
  if (text.size() > kContentMaxCharacters) {
    text.truncate(kContentMaxCharacters);
    const QSignalBlocker quiet(content_);
    content_->setPlainText(text);
    content_->moveCursor(QTextCursor::End);
  }
  composer_.SetContent(text);
  length_->setText(composer_.LengthLabel());
}

// The composer's fields into the boxes, leaving a box alone when it already shows them (so the
// cursor stays where the user types).
void ComposerPage::ShowFields() {
  if (content_->toPlainText() != composer_.Content()) {
    const QSignalBlocker quiet(content_);
    content_->setPlainText(composer_.Content());
    content_->moveCursor(QTextCursor::End);
  }
  if (recipients_->toPlainText() != composer_.Recipients()) {
    const QSignalBlocker quiet(recipients_);
    recipients_->setPlainText(composer_.Recipients());
    recipients_->moveCursor(QTextCursor::End);
  }
  length_->setText(composer_.LengthLabel());
  count_->setText(composer_.RecipientCountLabel());
}

}  // namespace k2760
