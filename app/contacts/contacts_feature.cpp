/*
 * Connects the contacts feature to the host. The constructor publishes the name look-up, the
 * contact editor and the directory through the host's links, registers the Contact page's creator
 * and the socket commands, and gives the browser and the commands a callback that refreshes the
 * name look-up. NewContact opens that page on the PC contacts with a new form. The pickers open
 * over the active window, delete themselves when closed and answer through a callback.
 */
#include "contacts/contacts_feature.h"

#include "contacts/contact_commands.h"
#include "contacts/pages/contact_page.h"
#include "contacts/pages/contact_picker.h"
#include "core/app_context.h"
#include "core/feature_host.h"
#include "core/main_window_controller.h"
#include "core/pages/page_factory.h"

#include <QApplication>

namespace k2760 {

// browser_ takes store_ by reference, so store_ must stay declared before browser_, as it is in
// the header.
ContactsFeature::ContactsFeature(FeatureHost& host)
    : context_(host.context),
      window_(host.window),
      names_(host.context),
      store_(host.context),
      browser_(host.context, host.links, store_, [this] { names_.Refresh(); }) {
  host.links.names = &names_;
  host.links.contactEditor = this;
  host.links.directory = this;
  host.pages.SetCreator(kContactPage, [this](QWidget* parent) {
    // Only the first page created lists the PC contacts. Later pages keep whatever place the
    // browser already shows.
    if (!pageShown_) {
      pageShown_ = true;
      browser_.ShowPlace(StoragePlace::kPc);
    }
    return new ContactPage(context_, browser_, parent);
  });
  RegisterContactCommands(host.commands, store_, host.context, [this](int) { names_.Refresh(); });
}

void ContactsFeature::NewContact(const QString& number) {
  // Set before ShowPage so that a page created there does not call ShowPlace again and replace the
  // form opened just below.
  pageShown_ = true;
  browser_.ShowPlace(StoragePlace::kPc);
  browser_.NewContact(number);
  window_.ShowPage(kContactPage);
}

void ContactsFeature::OpenPicker(bool several,
                                 std::function<void(const QStringList& numbers)> picked) {
  auto* picker = new ContactPicker(context_, store_, several, std::move(picked),
                                   QApplication::activeWindow());
  picker->setAttribute(Qt::WA_DeleteOnClose);
  picker->open();
}

void ContactsFeature::PickNumber(std::function<void(const QString& number)> done) {
  OpenPicker(false, [done = std::move(done)](const QStringList& numbers) {
    // The picker can answer with an empty list. One-number callers get only the first number
    // picked.
    if (!numbers.isEmpty() && done) done(numbers.first());
  });
}

void ContactsFeature::PickNumbers(const QStringList& listed,
                                  std::function<void(const QStringList& added)> done) {
  OpenPicker(true, [listed, done = std::move(done)](const QStringList& numbers) {
    // done gets what NewRecipients makes of the numbers already listed and the picked ones, even
    // when nothing was picked.
    if (done) done(NewRecipients(listed, numbers));
  });
}

}  // namespace k2760
