// What the Networking and TCP/IP pages of the Setting dialog edit: the two dial-up account sets
// ("Default" and "Custom") and the connection's addressing. Pure logic over the settings record:
// load the fields a page shows, check what the user typed, and store it with SaveSetting.
#pragma once

#include "core/app_settings.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace k2760 {

enum class AccountSet { kDefault, kCustom };

// The five fields of one account set as the page shows and takes them; the rate is text.
struct NetworkAccount {
  QString number;
  QString user;
  QString password;
  QString homePage;
  QString rate;

  bool operator==(const NetworkAccount&) const = default;
};

struct NetworkFields {
  AccountSet set = AccountSet::kDefault;
  NetworkAccount account;
};

// The rate the default-values button puts in, in money per kilobyte: the carrier's usual tariff.
// A stored rate that was never set stays 0 (no charge shown) until the user saves one.
inline constexpr double kDefaultRate = 0.005;

// The set in force: an empty NETTYPE (out of the box) or "Default" is the default set.
AccountSet SelectedSet(const AppSettings& settings);

// The stored fields of a set, the rate with three decimals.
NetworkAccount StoredAccount(const AppSettings& settings, AccountSet set);

// What the page shows when it opens: the set in force and its stored fields.
NetworkFields LoadNetworkFields(const AppSettings& settings);

// The values of the default-values button.
NetworkAccount DefaultAccount();

// A rate as the page shows it ("0.005").
QString RateText(double rate);

// A decimal number >= 0 ("0.005", " 12 ", "3."), blanks around it allowed; anything else
// (empty, a sign, an exponent, letters, a comma) is nothing.
std::optional<double> ParseRate(const QString& text);

// Why the fields cannot be stored (in the language asked for), or nothing when they can. The
// number, user name and password pass the dial checks; no value is longer than the loader keeps.
std::optional<QString> NetworkRefusal(const NetworkFields& fields, bool english);

// Checks the fields, puts them into the record (text fields without trailing blanks) and writes
// NETTYPE and the set's five values. Returns what to tell the user: the refusal (nothing
// changed), or that the file could not be written (the record keeps the values for this run);
// nothing when all was stored.
std::optional<QString> StoreNetworkFields(AppSettings& settings, const NetworkFields& fields);

using Ipv4Address = std::array<std::uint8_t, 4>;

// A dotted address "a.b.c.d", each part 1 to 3 decimal digits up to 255; anything else (a
// stored value edited by hand, cut short or padded) is nothing.
std::optional<Ipv4Address> ParseDottedAddress(const QString& text);
QString DottedText(const Ipv4Address& address);

struct TcpIpFields {
  bool automatic = true;
  // Dotted texts; empty for none.
  QString ip;
  QString dns1;
  QString dns2;
};

// The stored choice: only TCP_TYPE "Custom" means fixed addresses (an empty one, out of the box,
// is automatic, as the connection is then made). An address that does not parse shows empty.
TcpIpFields LoadTcpIpFields(const AppSettings& settings);

// Automatic: stores TCP_TYPE "Auto" only, the fixed addresses stay. Fixed: each address must be
// empty or a dotted address; stores TCP_TYPE "Custom" and the three addresses. Returns what to
// tell the user, as StoreNetworkFields does.
std::optional<QString> StoreTcpIpFields(AppSettings& settings, const TcpIpFields& fields);

}  // namespace k2760
