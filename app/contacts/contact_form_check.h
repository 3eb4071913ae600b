// The checks of the contact form and of the save-number forms, before anything is stored.
#pragma once

#include "contacts/contact.h"

namespace k2760 {

struct FormCheck {
  Contact contact;  // the fields trimmed, the group filled in
  QString problem;  // the message to show; empty when the contact may be saved
};

// The contact form: a name and a main number are required, an e-mail address holds an at
// sign; without a group chosen, a new contact is a Friend (in the language in force).
FormCheck CheckContactForm(const Contact& typed, bool english);

// The save-number forms (copy to another place, save a number from a message or a call):
// a number is required, and a contact without a name takes its number as its name.
FormCheck CheckSavedNumber(const Contact& typed, bool english);

}  // namespace k2760
