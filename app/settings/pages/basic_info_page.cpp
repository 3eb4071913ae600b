/*
 * Builds the Basic info page's widgets and moves values between them and the load and store
 * functions of basic_info.h. The constructor lays out the product lines, the card's port, an
 * area-code box and a language list, then calls Cancel to fill them. Save asks the user first,
 * stores both fields, keeps the returned next-start language in the caller's optional, shows the
 * messages and reloads the page from what is now stored.
 */
#include "settings/pages/basic_info_page.h"

#include "settings/basic_info.h"
#include "settings/pages/page_prompts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace k2760 {

BasicInfoPage::BasicInfoPage(AppContext& context, std::optional<int>& nextLanguage, QWidget* parent)
    : QWidget(parent), context_(context), nextLanguage_(nextLanguage) {
  setObjectName(QStringLiteral("basicInfoPage"));
  const bool english = context.settings.English();
  auto* layout = new QVBoxLayout(this);
  for (const TwinText& line : kProductLines) layout->addWidget(new QLabel(Pick(line, english), this));
  layout->addWidget(new QLabel(Pick(kPortLine, english).arg(context.facts.cardPort), this));

  areaCode_ = new QLineEdit(this);
  areaCode_->setMaxLength(kAreaCodeMax);
  // Digits only, from none up to kAreaCodeMax of them, so the box can also be left empty; the
  // validator is parented to the box and is deleted with it.
  areaCode_->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(kAreaCodeMax)), areaCode_));
  language_ = new QComboBox(this);
  for (const char* name : kLanguageNames) language_->addItem(QString::fromUtf8(name));
  auto* form = new QFormLayout;
  form->addRow(Pick({"Area Code:", "区号:"}, english), areaCode_);
  form->addRow(Pick({"Language:", "语言:"}, english), language_);
  layout->addLayout(form);
  layout->addStretch(1);

  save_ = new QPushButton(Pick({"Save", "保存"}, english), this);
  cancel_ = new QPushButton(Pick({"Cancel", "取消"}, english), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(save_);
  buttons->addWidget(cancel_);
  layout->addLayout(buttons);
  connect(save_, &QPushButton::clicked, this, &BasicInfoPage::Save);
  connect(cancel_, &QPushButton::clicked, this, &BasicInfoPage::Cancel);
  // Runs last because Cancel writes into both widgets, which must already exist.
  Cancel();
}

void BasicInfoPage::Cancel() {
  const BasicInfoFields fields = LoadBasicInfo(context_.settings, nextLanguage_);
  areaCode_->setText(fields.areaCode);
  language_->setCurrentIndex(fields.language);
}

void BasicInfoPage::Save() {
  if (!AskSaveChange(context_)) return;
  const BasicInfoSaved saved =
      StoreBasicInfo(context_.settings, {areaCode_->text(), language_->currentIndex()}, nextLanguage_);
  // Written through the reference so that the caller keeps the next-start language for the rest of
  // this run; Cancel passes it back to LoadBasicInfo.
  nextLanguage_ = saved.nextLanguage;
  Tell(context_, saved.messages);
  Cancel();
}

}  // namespace k2760
