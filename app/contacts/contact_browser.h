// What the Contact page shows and does, kept while the page itself is rebuilt on every visit:
// the place and group shown, the list (with a filter for search-as-you-type), the fill count,
// the progress of a card book being read, the form open and the contact in it. Every button of
// the page ends in one method here; questions and messages go through the prompter.
#pragma once

#include "contacts/contact.h"
#include "contacts/contact_list_model.h"
#include "contacts/contact_store.h"

#include <QObject>

#include <optional>

namespace k2760 {

struct AppContext;
struct FeatureLinks;

class ContactBrowser final : public QObject {
  Q_OBJECT

 public:
  enum class Form { kNone, kContact, kCopy };

  // `stored` runs after anything was added, changed or deleted (the name look-up re-reads).
  ContactBrowser(AppContext& context, const FeatureLinks& links, ContactStore& store,
                 std::function<void()> stored);

  StoragePlace Place() const { return place_; }
  int Group() const { return group_; }
  ContactListModel& Model() { return model_; }
  // "UIM Card: 37 / 250", "PC: 120", or why the place could not be listed.
  QString StatusText() const { return status_; }
  bool Busy() const { return busy_; }
  int SlotsRead() const { return slotsRead_; }
  Form OpenForm() const { return form_; }
  const Contact& FormContact() const { return formContact_; }

  // Shows a place (group: PC only) and closes any form.
  void ShowPlace(StoragePlace place, int group = 0);
  void Reload();
  // Lists the contacts of `place` whose name or number holds the keyword; an empty keyword
  // does nothing.
  void Search(StoragePlace place, SearchField field, const QString& keyword);

  // The contact form: empty for the current place (with a number, unless it is the hidden
  // caller's "Unknown Call"; saved without a name, the number is the name), or filled from a
  // contact.
  void NewContact(const QString& number = {});
  void EditContact(const Contact& contact);
  // Checks and saves the form; true when it was saved (the form closes and the list reloads).
  void SaveForm(const Contact& typed, std::function<void(bool saved)> done = {});
  // "Are you sure to abandon input?": true when the form was closed.
  bool CancelForm();

  // The copy form for a contact, offering the other two places; for several contacts (all of
  // one place), the same form copies them all as an import into the place chosen.
  void StartCopy(const Contact& contact);
  void StartCopy(const ContactList& contacts);
  // The contacts the copy form copies (one, or several).
  const ContactList& CopyContacts() const { return copying_; }
  void SaveCopy(const Contact& typed, StoragePlace target, std::function<void(bool saved)> done = {});
  void CloseForm();

  void DeleteSelected(const ContactList& selected);
  void DeleteAll();

  // Whether the composer and the call page are there to take a number.
  bool CanMessage() const;
  bool CanCall() const;
  // "Sent Message" and "Ring Back" on a contact's number.
  void MessageTo(const QString& number);
  void MessageTo(const QStringList& numbers);
  void CallBack(const QString& number);

  // The page menu's Import and Export: a summary (and the contacts skipped) in a message box.
  void ImportFile(const QString& path);
  void ExportFile(const QString& path);

 signals:
  void changed();  // list, status, busy or form

 private:
  void Show(PlaceContents contents, StoragePlace place, std::uint64_t generation);
  void StartLoad(std::function<void(ContactStore::Progress, std::function<void(PlaceContents)>)> load,
                 StoragePlace place);
  // The contact as its card book will keep it; nullopt (the user told why) when the book cannot
  // take it now or the user turns down the shortened name.
  std::optional<Contact> FitForCardBook(const Contact& contact);
  void CopyMany(StoragePlace target, const QString& group, std::function<void(bool)> finish);
  // An import's (or a copy's) summary and the contacts it left out, in one message box.
  void Report(const ImportReport& report, StoragePlace place, const TwinText& summary);
  void Tell(const QString& text);
  QString Text(const TwinText& text) const;

  AppContext& context_;
  const FeatureLinks& links_;
  ContactStore& store_;
  std::function<void()> stored_;
  ContactListModel model_;
  StoragePlace place_ = StoragePlace::kPc;
  int group_ = 0;
  QString status_;
  bool busy_ = false;
  int slotsRead_ = 0;
  bool searching_ = false;  // the list holds a search's matches
  bool savingNumber_ = false;  // the form was opened to save a number (Save phone)
  std::uint64_t generation_ = 0;  // a newer listing makes the results of older ones stale
  Form form_ = Form::kNone;
  Contact formContact_;
  ContactList copying_;
};

// The numbers picked that are not already among `listed` (nor picked twice), compared without
// separators, in the order picked; empty numbers are dropped.
QStringList NewRecipients(const QStringList& listed, const QStringList& picked);

}  // namespace k2760
