/*
 * Shows and saves the TCP/IP choice: automatic addressing, or a fixed IP with two name servers.
 * The IP and DNS radios sit in separate exclusive groups, but every click goes through
 * SelectAutomatic. It sets both pairs alike and enables the three address edits only for the fixed
 * choice. The constructor fills the edits and the choice from LoadTcpIpFields. Save asks first,
 * stores through StoreTcpIpFields and shows any problem it reports.
 */
#include "net/pages/tcpip_settings_page.h"

#include "core/app_context.h"
#include "core/prompter.h"
#include "net/network_settings.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace k2760 {

TcpIpSettingsPage::TcpIpSettingsPage(AppContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
  setObjectName(QStringLiteral("tcpIpSettingsPage"));
  auto* intro = new QLabel(Text("You can get IP settings automatically if your network "
                                "supports.Otherwise,please ask admin for help.",
                                "如果网络支持此功能,则可以自动获取IP设置。否则,请向网络管理员获取"
                                "适当的IP设置。"),
                           this);
  intro->setWordWrap(true);

  autoIp_ = new QRadioButton(Text("Obtain an IP address automatically", "自动获得IP地址"), this);
  fixedIp_ = new QRadioButton(Text("Use the following IP address", "使用下面的IP地址"), this);
  autoDns_ = new QRadioButton(
      Text("Obtain DNS server address automatically", "自动获得DNS服务器地址"), this);
  fixedDns_ = new QRadioButton(
      Text("Use the following DNS server addresses", "使用下面的DNS服务器地址"), this);
  // Two groups: each pair is exclusive on its own, SelectAutomatic keeps the pairs together.
  for (auto pair : {std::pair{autoIp_, fixedIp_}, std::pair{autoDns_, fixedDns_}}) {
    // Each group is parented to the page, so the page deletes it with itself.
    auto* group = new QButtonGroup(this);
    group->addButton(pair.first);
    group->addButton(pair.second);
  }

  // The placeholder shows only while an edit is empty.
  const QString placeholder = QStringLiteral("0.0.0.0");
  for (QLineEdit** edit : {&ip_, &dns1_, &dns2_}) {
    *edit = new QLineEdit(this);
    (*edit)->setPlaceholderText(placeholder);
  }
  auto* ipForm = new QFormLayout;
  ipForm->addRow(Text("IP address", "IP地址"), ip_);
  auto* dnsForm = new QFormLayout;
  dnsForm->addRow(Text("Preferred DNS", "首选DNS服务器"), dns1_);
  dnsForm->addRow(Text("Alternate DNS", "备用DNS服务器"), dns2_);

  save_ = new QPushButton(Text("Save", "保存"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(save_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addWidget(autoIp_);
  layout->addWidget(fixedIp_);
  layout->addLayout(ipForm);
  layout->addWidget(autoDns_);
  layout->addWidget(fixedDns_);
  layout->addLayout(dnsForm);
  layout->addStretch(1);
  layout->addLayout(buttons);

  for (QRadioButton* radio : {autoIp_, autoDns_}) {
    connect(radio, &QRadioButton::clicked, this, [this] { SelectAutomatic(true); });
  }
  for (QRadioButton* radio : {fixedIp_, fixedDns_}) {
    connect(radio, &QRadioButton::clicked, this, [this] { SelectAutomatic(false); });
  }
  connect(save_, &QPushButton::clicked, this, &TcpIpSettingsPage::Save);

  const TcpIpFields stored = LoadTcpIpFields(context_.settings);
  ip_->setText(stored.ip);
  dns1_->setText(stored.dns1);
  dns2_->setText(stored.dns2);
  // Called after the text is filled, so the edits' enabled state matches the stored choice. For
  // example, automatic true leaves all three disabled while keeping their stored text.
  SelectAutomatic(stored.automatic);
}

QString TcpIpSettingsPage::Text(const char* english, const char* chinese) const {
  return context_.Text(english, chinese);
}

void TcpIpSettingsPage::SelectAutomatic(bool automatic) {
  // In an exclusive group the checked radio cannot be unchecked directly. In each pair, whichever
  // radio is set true unchecks its partner, so these four calls end with exactly one radio checked
  // per pair for either value.
  autoIp_->setChecked(automatic);
  autoDns_->setChecked(automatic);
  fixedIp_->setChecked(!automatic);
  fixedDns_->setChecked(!automatic);
  for (QLineEdit* edit : {ip_, dns1_, dns2_}) edit->setEnabled(!automatic);
}

void TcpIpSettingsPage::Save() {
  const QString caption = Text("Tip message", "提示信息");
  if (!context_.prompter.AskOkCancel(Text("Do you want to Save Change?", "您是否要保存当前的设置值?"),
                                     caption, Prompter::Icon::Question)) {
    return;
  }
  // The choice is read from the IP radio alone; SelectAutomatic keeps the DNS radio equal to it.
  const TcpIpFields fields{autoIp_->isChecked(), ip_->text(), dns1_->text(), dns2_->text()};
  if (const std::optional<QString> problem = StoreTcpIpFields(context_.settings, fields)) {
    context_.prompter.ShowMessage(*problem, caption, Prompter::Icon::Warning);
    return;
  }
  // With fixed addresses the edits are refilled from the stored settings, so they show what
  // StoreTcpIpFields kept. With automatic addressing they stay as typed.
  if (!fields.automatic) {
    ip_->setText(context_.settings.tcpIp);
    dns1_->setText(context_.settings.tcpDns1);
    dns2_->setText(context_.settings.tcpDns2);
  }
}

}  // namespace k2760
