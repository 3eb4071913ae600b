// The dial account's checks and the pppd command line built from it. Pure: no process, no I/O.
//
// Which options a normal user may give pppd (pppd(8), "OPTIONS FILES" and the option list):
// options on the command line carry the invoking user's privilege, so for a user other than root
// `noauth`, `plugin`, `connect`, `init`, `pty` and `name` are refused or cannot override a
// privileged source; /etc/ppp/peers/<name>, read by `call <name>`, is a privileged source whoever
// runs pppd. So the one-time root step installs /etc/ppp/peers/k2760 with `plugin passwordfd.so`,
// `noauth`, the `connect` line running chat on the installed chat script, and no device name (a
// device named in a privileged file cannot be overridden, and the card's tty differs per machine).
// `passwordfd` itself is an ordinary option that the plugin adds, so once the peer file has loaded
// the plugin the user may give it on the command line; the plugin reads the password to end of
// file from that descriptor. `nodetach`, `user`, a speed, a device name and `set name=value` (an
// environment variable for pppd's scripts) are unprivileged.
//
// The number reaches the chat script as the variable K2760_NUMBER; the number and the user name
// each travel as their own argument, never through a shell.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace k2760 {

struct DialAccount {
  QString number;
  QString user;
  QString password;
};

// The peer file the root step installs (/etc/ppp/peers/k2760).
inline constexpr const char* kPeerName = "k2760";
// The card's modem port runs at this rate; the USB link ignores it, pppd needs one.
inline constexpr const char* kLineSpeed = "115200";
// Environment variable through which the peer file's chat step gets the number to dial.
inline constexpr const char* kNumberVariable = "K2760_NUMBER";

// A dial string is short: "#777" or an access number with a prefix.
inline constexpr int kMaxNumberLength = 32;
// Carrier accounts are "name@realm" forms; PAP and CHAP carry at most 255 bytes, this is ample.
inline constexpr int kMaxUserLength = 64;
// The passwordfd plugin reads at most MAXSECRETLEN (256) bytes including the terminating NUL.
inline constexpr int kMaxPasswordBytes = 255;

// Why the account cannot be dialled (English or Chinese), or nothing when it can.
std::optional<QString> RefusalOf(const DialAccount& account, bool english = true);

// The arguments for pppd (without the program name). The account must have passed RefusalOf.
QStringList PppdArguments(const DialAccount& account, const QString& ttyPath, int passwordFd);

}  // namespace k2760
