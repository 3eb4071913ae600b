// What the features ask of each other, declared here so that no feature includes another: the
// feature that can do a thing provides it through FeatureLinks, the others call it when it is
// there. A link nobody provides is null; the buttons that would use it are disabled.
#pragma once

#include "core/twin_text.h"

#include <QString>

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

// Contacts: open the contact form for a new contact with this number, to be saved.
class ContactEditor {
 public:
  virtual ~ContactEditor() = default;
  virtual void NewContact(const QString& number) = 0;
};

// Contacts: let the user pick a contact's number (the call page's "Find in directory").
class ContactDirectory {
 public:
  virtual ~ContactDirectory() = default;
  virtual void PickNumber(std::function<void(const QString& number)> done) = 0;
};

// Contacts: the name under which a number is kept (PC contacts first, then the UIM card), and
// the number kept under a name. The card may have to be asked, so the answer comes later, on the
// GUI thread; empty when none.
class NumberNames {
 public:
  virtual ~NumberNames() = default;
  virtual void FindName(const QString& number, std::function<void(const QString& name)> done) = 0;
  virtual void FindNumber(const QString& name, std::function<void(const QString& number)> done) = 0;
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

// A page of the Setting window that a feature provides (the settings feature shows them).
struct SettingsPageEntry {
  TwinText title;
  std::function<QWidget*(QWidget* parent)> create;
};

struct FeatureLinks {
  CallPageOpener* callPage = nullptr;
  ComposerRecipients* composer = nullptr;
  ContactEditor* contactEditor = nullptr;
  ContactDirectory* directory = nullptr;
  NumberNames* names = nullptr;
  ConnectionStatus* connection = nullptr;
  ConnectionCloser* connectionCloser = nullptr;
  std::vector<SettingsPageEntry> settingsPages;
};

}  // namespace k2760
