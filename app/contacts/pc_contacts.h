// The contacts kept on the PC: table Wab, one row a contact, iSqn its key. Keys are given inside
// the insert itself, so two windows (or two programs) adding at once never share a key; a
// unique index on iSqn stops any statement that would.
#pragma once

#include "contacts/contact.h"

#include <QSet>

#include <optional>

namespace k2760 {

class Database;

enum class SearchField { kName, kPhone };

class PcContacts {
 public:
  explicit PcContacts(Database& database) : database_(database) {}

  // The contacts of one group (kAllGroups: every contact) in key order; nullopt when the
  // database fails.
  std::optional<ContactList> Load(int group) const;
  // Contacts whose name or main number holds the keyword; "%" and "_" are themselves.
  std::optional<ContactList> Search(SearchField field, const QString& keyword) const;
  // Stores a new contact and returns the key it was given; kNoKey when the database fails.
  int Add(const Contact& contact);
  // Rewrites the contact with the same key; false when none has it or the database fails.
  bool Update(const Contact& contact);
  bool Remove(int key);
  // Rows in Wab; -1 when the database fails.
  int Count() const;
  // Every phone number kept (main, home, office) in its comparable form.
  QSet<QString> Numbers() const;

 private:
  std::optional<ContactList> Rows(const QString& where, const QVariantList& values) const;

  Database& database_;
};

}  // namespace k2760
