/*
 * Edits one of two stored dial-up account sets, Default and Custom, through a radio pair and five
 * text fields. Show is the only path into the widgets and Fields the only path out. SelectSet,
 * Undo and a successful Save all reload a set's stored account through StoredAccount, which
 * replaces anything typed and not saved. Save asks first, hands Fields to StoreNetworkFields, and
 * on a reported problem shows it and keeps the typed values.
 */
#include "net/pages/network_settings_page.h"

#include "core/app_context.h"
#include "core/prompter.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace k2760 {

NetworkSettingsPage::NetworkSettingsPage(AppContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
  setObjectName(QStringLiteral("networkSettingsPage"));
  // Both radios have this page as parent and so form one auto-exclusive pair: checking one in Show
  // unchecks the other.
  defaultSet_ = new QRadioButton(Text("Default", "默认"), this);
  customSet_ = new QRadioButton(Text("Custom", "自定义"), this);
  auto* sets = new QHBoxLayout;
  sets->addWidget(defaultSet_);
  sets->addWidget(customSet_);
  sets->addStretch(1);

  user_ = new QLineEdit(this);
  password_ = new QLineEdit(this);  // shown in clear: the user copies it from the carrier's letter
  number_ = new QLineEdit(this);
  rate_ = new QLineEdit(this);
  homePage_ = new QLineEdit(this);
  auto* rateRow = new QHBoxLayout;
  rateRow->addWidget(rate_, 1);
  rateRow->addWidget(new QLabel(QStringLiteral("$/KB"), this));

  auto* form = new QFormLayout;
  form->addRow(Text("User name:", "用户名:"), user_);
  form->addRow(Text("Password:", "密码:"), password_);
  form->addRow(Text("Connect code:", "接入号码:"), number_);
  form->addRow(Text("Flow rate:", "流量费率:"), rateRow);
  form->addRow(Text("Home page:", "主页:"), homePage_);

  defaults_ = new QPushButton(Text("Default values", "恢复默认"), this);
  save_ = new QPushButton(Text("Save", "保存"), this);
  undo_ = new QPushButton(Text("Undo", "撤销"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* button : {defaults_, save_, undo_}) buttons->addWidget(button);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(sets);
  layout->addLayout(form);
  layout->addStretch(1);
  layout->addLayout(buttons);

  // clicked, not toggled: filling the fields must not come back as a choice of the user.
  connect(defaultSet_, &QRadioButton::clicked, this, [this] { SelectSet(AccountSet::kDefault); });
  connect(customSet_, &QRadioButton::clicked, this, [this] { SelectSet(AccountSet::kCustom); });
  connect(defaults_, &QPushButton::clicked, this, &NetworkSettingsPage::FillDefaultValues);
  connect(save_, &QPushButton::clicked, this, &NetworkSettingsPage::Save);
  connect(undo_, &QPushButton::clicked, this, &NetworkSettingsPage::Undo);

  // The page opens on whichever set is stored as chosen, showing that set's stored fields.
  const NetworkFields stored = LoadNetworkFields(context_.settings);
  Show(stored.set, stored.account);
}

QString NetworkSettingsPage::Text(const char* english, const char* chinese) const {
  return context_.Text(english, chinese);
}

AccountSet NetworkSettingsPage::ShownSet() const {
  return customSet_->isChecked() ? AccountSet::kCustom : AccountSet::kDefault;
}

void NetworkSettingsPage::Show(AccountSet set, const NetworkAccount& account) {
  (set == AccountSet::kDefault ? defaultSet_ : customSet_)->setChecked(true);
  number_->setText(account.number);
  user_->setText(account.user);
  password_->setText(account.password);
  homePage_->setText(account.homePage);
  rate_->setText(account.rate);
}

NetworkFields NetworkSettingsPage::Fields() const {
  // The inner initializer runs number, user, password, home page, rate, and this order must match
  // NetworkAccount's member order, because Show reads the same five strings back by name.
  return {ShownSet(),
          {number_->text(), user_->text(), password_->text(), homePage_->text(), rate_->text()}};
}

void NetworkSettingsPage::SelectSet(AccountSet set) {
  Show(set, StoredAccount(context_.settings, set));
}

// Undo reloads the set whose radio is checked, so after FillDefaultValues it brings back the
// stored Default values.
void NetworkSettingsPage::Undo() { SelectSet(ShownSet()); }

// Only the widgets change; the defaults reach the settings only if Save follows.
void NetworkSettingsPage::FillDefaultValues() { Show(AccountSet::kDefault, DefaultAccount()); }

void NetworkSettingsPage::Save() {
  const QString caption = Text("Tip message", "提示信息");
  if (!context_.prompter.AskOkCancel(Text("Do you want to Save Change?", "您是否要保存当前的设置值?"),
                                     caption, Prompter::Icon::Question)) {
    return;
  }
  // On a problem the typed values stay in the fields, so the user can correct them and save again.
  if (const std::optional<QString> problem = StoreNetworkFields(context_.settings, Fields())) {
    context_.prompter.ShowMessage(*problem, caption, Prompter::Icon::Warning);
    return;
  }
  // Show what was stored (blanks trimmed, the rate with three decimals).
  SelectSet(ShownSet());
}

}  // namespace k2760
