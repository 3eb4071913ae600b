/*
 * Builds the Ring set page and moves its values between the widgets and RingFields from
 * ring_settings.h. Each sound path gets a row with its own "Listen to" and "Browse..." buttons,
 * which call the player and file chooser passed in. Default fills the widgets from the work
 * directory's defaults and Cancel from the stored settings, neither storing anything. Save asks
 * with the page's own question, checks the fields with RingRefusal, stores them and reloads from
 * the settings.
 */
#include "settings/pages/ring_set_page.h"

#include "settings/pages/page_prompts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace k2760 {
namespace {

// The page's own wording of the save question, passed to AskSaveChange in place of kSaveQuestion.
constexpr TwinText kRingSaveQuestion{"Do you want to Save Change?", "您是否要保存目前的设置?"};

}  // namespace

RingSetPage::RingSetPage(AppContext& context, Player play, FileChooser choose, QWidget* parent)
    : QWidget(parent), context_(context), play_(std::move(play)), choose_(std::move(choose)) {
  setObjectName(QStringLiteral("ringSetPage"));
  const bool english = context.settings.English();
  callVoice_ = new QLineEdit(this);
  smsVoice_ = new QLineEdit(this);
  auto* form = new QFormLayout;
  // PathRow runs inside the constructor and reads context_, play_ and choose_, all of which the
  // initialiser list has already set.
  form->addRow(Pick({"Call voice:", "来电音:"}, english), PathRow(callVoice_));
  form->addRow(Pick({"SMS voice:", "短信音:"}, english), PathRow(smsVoice_));

  connect_ = new QCheckBox(Pick({"Call connect voice", "通话连接提示音"}, english), this);
  key_ = new QCheckBox(Pick({"Key-press voice", "按键提示音"}, english), this);
  hangUp_ = new QCheckBox(Pick({"Hangup voice", "通话挂断提示音"}, english), this);

  default_ = new QPushButton(Pick({"Default", "默认"}, english), this);
  save_ = new QPushButton(Pick({"Save", "保存"}, english), this);
  cancel_ = new QPushButton(Pick({"Cancel", "取消"}, english), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* button : {default_, save_, cancel_}) buttons->addWidget(button);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  for (QCheckBox* box : {connect_, key_, hangUp_}) layout->addWidget(box);
  layout->addStretch(1);
  layout->addLayout(buttons);

  connect(default_, &QPushButton::clicked, this,
          [this] { Show(DefaultRingFields(context_.facts.workDir)); });
  connect(save_, &QPushButton::clicked, this, &RingSetPage::Save);
  connect(cancel_, &QPushButton::clicked, this, [this] { Show(LoadRingFields(context_.settings)); });
  Show(LoadRingFields(context.settings));
}

QWidget* RingSetPage::PathRow(QLineEdit* edit) {
  const bool english = context_.settings.English();
  auto* row = new QWidget(this);
  auto* listen = new QPushButton(Pick({"Listen to", "试听"}, english), row);
  auto* browse = new QPushButton(Pick({"Browse...", "浏览"}, english), row);
  listen->setObjectName(QStringLiteral("listen"));
  browse->setObjectName(QStringLiteral("browse"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit, 1);
  layout->addWidget(listen);
  layout->addWidget(browse);
  // Each lambda captures its own edit, so one PathRow serves both the call sound and the SMS
  // sound.
  connect(listen, &QPushButton::clicked, this, [this, edit] {
    if (play_) play_(edit->text().trimmed());
  });
  connect(browse, &QPushButton::clicked, this, [this, edit] {
    if (!choose_) return;
    // An empty answer means no file was chosen, so the path stays as typed.
    if (const QString chosen = choose_(edit->text()); !chosen.isEmpty()) edit->setText(chosen);
  });
  return row;
}

void RingSetPage::Show(const RingFields& fields) {
  callVoice_->setText(fields.callVoice);
  smsVoice_->setText(fields.smsVoice);
  connect_->setChecked(fields.connectSound);
  key_->setChecked(fields.keySound);
  hangUp_->setChecked(fields.hangUpSound);
}

RingFields RingSetPage::Fields() const {
  // The brace order must follow RingFields' members: call sound, SMS sound, then the connect,
  // key-press and hang-up boxes.
  return {callVoice_->text(), smsVoice_->text(), connect_->isChecked(), key_->isChecked(),
          hangUp_->isChecked()};
}

void RingSetPage::Save() {
  if (!AskSaveChange(context_, kRingSaveQuestion)) return;
  const RingFields fields = Fields();
  // The check comes after the question; a refusal, like a failed store below, returns with the
  // typed values still on screen.
  if (const auto why = RingRefusal(fields, context_.settings.English())) {
    return Tell(context_, {*why}, Prompter::Icon::Warning);
  }
  if (const auto failure = StoreRingFields(context_.settings, fields)) {
    return Tell(context_, {*failure}, Prompter::Icon::Warning);
  }
  // The page is reloaded only after a store that reported no failure, so it then shows what is in
  // use.
  Show(LoadRingFields(context_.settings));
}

}  // namespace k2760
