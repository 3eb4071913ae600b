// The contacts feature's one way in: contacts on the PC, the UIM card and the card memory. It
// owns the store and the Contact page's state, registers the Contact page (page 3) and the
// socket command `contacts` (usage in contact_commands.h), and offers the other features the
// name look-up, the contact form for a new number (Save phone) and the picker (the call page's
// "Find in directory", the composer's "Add phone from phone list").
#pragma once

#include "contacts/contact_browser.h"
#include "contacts/contact_store.h"
#include "contacts/number_lookup.h"
#include "core/feature_links.h"

namespace k2760 {

class MainWindowController;
struct AppContext;
struct FeatureHost;

class ContactsFeature final : public ContactEditor, public ContactDirectory {
 public:
  explicit ContactsFeature(FeatureHost& host);

  ContactBrowser& Browser() { return browser_; }

  // ContactEditor: the Contact page with the form for a new PC contact with this number.
  void NewContact(const QString& number) override;
  // ContactDirectory: the picker, for one number or several.
  void PickNumber(std::function<void(const QString& number)> done) override;
  void PickNumbers(const QStringList& listed,
                   std::function<void(const QStringList& added)> done) override;

 private:
  void OpenPicker(bool several, std::function<void(const QStringList& numbers)> picked);

  AppContext& context_;
  MainWindowController& window_;
  NumberLookup names_;
  ContactStore store_;
  ContactBrowser browser_;
  bool pageShown_ = false;  // the first visit lists the PC contacts
};

}  // namespace k2760
