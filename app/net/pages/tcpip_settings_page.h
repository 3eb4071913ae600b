// The TCP/IP page of the Setting dialog: automatic addressing, or a fixed IP address with a
// preferred and an alternate name server. The IP and the name-server choices go together:
// choosing either automatic radio chooses both and disables the three addresses.
#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace k2760 {

struct AppContext;

class TcpIpSettingsPage : public QWidget {
  Q_OBJECT

 public:
  explicit TcpIpSettingsPage(AppContext& context, QWidget* parent = nullptr);

  // Pieces the tests use.
  QRadioButton* AutoIpRadio() const { return autoIp_; }
  QRadioButton* FixedIpRadio() const { return fixedIp_; }
  QRadioButton* AutoDnsRadio() const { return autoDns_; }
  QRadioButton* FixedDnsRadio() const { return fixedDns_; }
  QLineEdit* IpEdit() const { return ip_; }
  QLineEdit* Dns1Edit() const { return dns1_; }
  QLineEdit* Dns2Edit() const { return dns2_; }
  QPushButton* SaveButton() const { return save_; }

  void SelectAutomatic(bool automatic);
  void Save();

 private:
  QString Text(const char* english, const char* chinese) const;

  AppContext& context_;
  QRadioButton* autoIp_;
  QRadioButton* fixedIp_;
  QRadioButton* autoDns_;
  QRadioButton* fixedDns_;
  QLineEdit* ip_;
  QLineEdit* dns1_;
  QLineEdit* dns2_;
  QPushButton* save_;
};

}  // namespace k2760
