// What the features ask of each other, declared here so that no feature includes another: the
// feature that can do a thing provides it through FeatureLinks, the others call it when it is
// there. A link nobody provides is null; the buttons that would use it are disabled.
#pragma once

#include "core/twin_text.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

namespace k2760 {

// Calls: show the call page with a number in its field, not dialled.
class CallPageOpener {
 public:
  virtual ~CallPageOpener() = default;
  virtual void OpenCallPage(const QString& number) = 0;
};

// Messages: put a recipient (and optionally a text) into the composer and show it.
class ComposerRecipients {
 public:
  virtual ~ComposerRecipients() = default;
  virtual void AddRecipient(const QString& number, const QString& text = {}) = 0;
};

// Messages: a message another route stored in the Inbox (the online listener) is announced as
// the card's own new-message event is: the unread count, the sound, the notifier.
class MessageArrivals {
 public:
  virtual ~MessageArrivals() = default;
  virtual void MessageStored(const QString& number) = 0;
};

// Contacts: open the contact form for a new contact with this number, to be saved.
class ContactEditor {
 public:
  virtual ~ContactEditor() = default;
  virtual void NewContact(const QString& number) = 0;
};

// Contacts: let the user pick a contact's number (the call page's "Find in directory"), or
// several for the composer's recipients ("Add phone from phone list"): `done` gets only the
// numbers `listed` does not hold yet, each once; it is not called when the user cancels.
class ContactDirectory {
 public:
  virtual ~ContactDirectory() = default;
  virtual void PickNumber(std::function<void(const QString& number)> done) = 0;
  virtual void PickNumbers(const QStringList& listed,
                           std::function<void(const QStringList& added)> done) = 0;
};

// Contacts: the name under which a number is kept (PC contacts first, then the UIM card), and
// the number kept under a name. The card may have to be asked, so the answer comes later, on the
// GUI thread; empty when none.
class NumberNames {
 public:
  virtual ~NumberNames() = default;
  virtual void FindName(const QString& number, std::function<void(const QString& name)> done) = 0;
  virtual void FindNumber(const QString& name, std::function<void(const QString& number)> done) = 0;

  // For lists that show many numbers at once (the mailboxes): a look-up that never asks the
  // card, over the PC contacts as they are now and the UIM names last read off the card (read
  // once per run, in steps, and again after a change). Empty answers until there is a name.
  virtual std::function<QString(const QString& number)> NameTable() {
    return [](const QString&) { return QString(); };
  }
  // `changed` runs (on the GUI thread) whenever the names NameTable() knows have changed.
  virtual void WatchNames(std::function<void()> changed) { static_cast<void>(changed); }
};

// Dial-up: what the connection counts, for the status line and the panel.
class ConnectionStatus {
 public:
  virtual ~ConnectionStatus() = default;
  virtual bool Online() const = 0;
  virtual std::int64_t ConnectedSeconds() const = 0;
  virtual std::int64_t SentBytes() const = 0;
  virtual std::int64_t ReceivedBytes() const = 0;
};

// Dial-up: the data connection's share in ending the program.
class ConnectionCloser {
 public:
  virtual ~ConnectionCloser() = default;
  virtual bool IsDialInProgress() const = 0;
  // Hangs the connection up, lets the line drop, finishes its record, deletes the dial-up
  // entry and stops the connection watch; then calls done (on the GUI thread).
  virtual void EndConnection(std::function<void()> done) = 0;
};

// Dial-up: the usage warnings' share in saving new thresholds.
class UsageWarningControl {
 public:
  virtual ~UsageWarningControl() = default;
  // New thresholds were saved: the connection's warnings count from this moment (the warning
  // base is the connection's figures now) and every warning is armed again.
  virtual void RestartWarnings() = 0;
};

// The notices the main window raises (the slide-up notifier's three kinds).
enum class NoticeKind { NewMessage, IncomingCall, UsageWarning };

// Desktop: the desktop's own notifications, beside the slide-up notifier or instead of it.
class DesktopNotices {
 public:
  virtual ~DesktopNotices() = default;
  // Hands the notice to the desktop when the user chose so and the desktop can show it; true
  // when the program's own notifier is to show it too.
  virtual bool Notify(NoticeKind kind, const QString& text) = 0;
  // Takes back the desktop's notices of this kind that are still up (a ring that stopped).
  virtual void Withdraw(NoticeKind kind) = 0;
};

// A page of the Setting window that a feature provides (the settings feature shows them).
struct SettingsPageEntry {
  TwinText title;
  std::function<QWidget*(QWidget* parent)> create;
};

struct FeatureLinks {
  CallPageOpener* callPage = nullptr;
  ComposerRecipients* composer = nullptr;
  MessageArrivals* arrivals = nullptr;
  ContactEditor* contactEditor = nullptr;
  ContactDirectory* directory = nullptr;
  NumberNames* names = nullptr;
  ConnectionStatus* connection = nullptr;
  ConnectionCloser* connectionCloser = nullptr;
  UsageWarningControl* usageWarnings = nullptr;
  std::vector<SettingsPageEntry> settingsPages;
};

}  // namespace k2760
