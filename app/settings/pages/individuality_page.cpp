/*
 * Builds the Individuality page and moves its values between the widgets and IndividualityFields.
 * Show writes a fields struct into the widgets and Fields reads one back, so Default, Cancel and
 * Save all pass through that struct. Cancel reloads from the settings and the keep flags held in
 * the app state. Save asks, checks with IndividualityRefusal, then hands the fields to
 * SaveIndividuality, whose callback later re-enables Save, shows the messages and reloads the
 * page.
 */
#include "settings/pages/individuality_page.h"

#include "settings/pages/page_prompts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace k2760 {

IndividualityPage::IndividualityPage(AppContext& context, UsageWarningControl* warnings, QWidget* parent)
    : QWidget(parent), context_(context), warnings_(warnings) {
  setObjectName(QStringLiteral("individualityPage"));
  const bool english = context.settings.English();
  auto* form = new QFormLayout;
  // The digit limit is the length of kMaxThreshold written out: 999999 gives "[0-9]{0,6}", so no
  // value past the maximum can be typed, and an empty box, which ParseThreshold reads as 0, stays
  // allowed.
  const QRegularExpression digits(QStringLiteral("[0-9]{0,%1}").arg(QString::number(kMaxThreshold).size()));
  for (std::size_t i = 0; i < kThresholdFields.size(); ++i) {
    thresholds_[i] = new QLineEdit(this);
    thresholds_[i]->setValidator(new QRegularExpressionValidator(digits, thresholds_[i]));
    form->addRow(Pick(kThresholdFields[i].label, english), thresholds_[i]);
  }
  keepReceived_ = new QCheckBox(Pick(kKeepReceivedLabel, english), this);
  keepSent_ = new QCheckBox(Pick(kKeepSentLabel, english), this);
  suspendCommand_ = new QLineEdit(this);
  suspendCommand_->setMaxLength(kMaxSettingLength);
  suspendCommand_->setPlaceholderText(Pick({"none", "无"}, english));

  default_ = new QPushButton(Pick({"Default", "默认"}, english), this);
  save_ = new QPushButton(Pick({"Save", "保存"}, english), this);
  cancel_ = new QPushButton(Pick({"Cancel", "取消"}, english), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* button : {default_, save_, cancel_}) buttons->addWidget(button);

  auto* suspend = new QFormLayout;
  suspend->addRow(Pick(kSuspendCommandLabel, english), suspendCommand_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(keepReceived_);
  layout->addWidget(keepSent_);
  layout->addLayout(suspend);
  layout->addStretch(1);
  layout->addLayout(buttons);

  // Default starts from the fields on screen so that DefaultIndividuality can keep the typed sleep
  // command; nothing is stored until Save.
  connect(default_, &QPushButton::clicked, this, [this] { Show(DefaultIndividuality(Fields())); });
  connect(save_, &QPushButton::clicked, this, &IndividualityPage::Save);
  connect(cancel_, &QPushButton::clicked, this, &IndividualityPage::Cancel);
  // Runs last because Show writes into every widget built above.
  Cancel();
}

void IndividualityPage::Show(const IndividualityFields& fields) {
  for (std::size_t i = 0; i < thresholds_.size(); ++i) thresholds_[i]->setText(fields.thresholds[i]);
  keepReceived_->setChecked(fields.keepReceived);
  keepSent_->setChecked(fields.keepSent);
  suspendCommand_->setText(fields.suspendCommand);
}

IndividualityFields IndividualityPage::Fields() const {
  IndividualityFields fields;
  for (std::size_t i = 0; i < thresholds_.size(); ++i) fields.thresholds[i] = thresholds_[i]->text();
  fields.keepReceived = keepReceived_->isChecked();
  fields.keepSent = keepSent_->isChecked();
  fields.suspendCommand = suspendCommand_->text();
  return fields;
}

void IndividualityPage::Cancel() {
  Show(LoadIndividuality(context_.settings, context_.state.keepReceived, context_.state.keepSent));
}

void IndividualityPage::Save() {
  if (!AskSaveChange(context_)) return;
  if (const auto why = IndividualityRefusal(Fields(), context_.settings.English())) {
    // A refused set of fields returns before Save is disabled and before anything is written.
    return Tell(context_, {*why}, Prompter::Icon::Warning);
  }
  // Save stays disabled until the callback runs, so a second click cannot start another save while
  // one is pending.
  save_->setEnabled(false);
  QPointer<IndividualityPage> page(this);
  // The callback may arrive after the page is gone, so it holds a guarded pointer and does nothing
  // once that pointer is null.
  SaveIndividuality(context_, warnings_, Fields(), [page](std::vector<QString> messages) {
    if (!page) return;
    page->save_->setEnabled(true);
    Tell(page->context_, messages, Prompter::Icon::Warning);
    // Reloading replaces what was typed with the values in use after the save.
    page->Cancel();
  });
}

}  // namespace k2760
