/*
 * Checks a typed contact before it is stored. Each check works on a copy whose text fields are all
 * trimmed, so blanks alone count as empty. It reports the first missing or malformed field as a
 * message in the chosen language, and fills in a default group only for contacts outside the card
 * books.
 */
#include "contacts/contact_form_check.h"

#include "contacts/contact_groups.h"
#include "contacts/contact_texts.h"

namespace k2760 {
namespace {

namespace text = contact_text;

Contact Trimmed(const Contact& typed) {
  Contact c = typed;
  for (QString* field : {&c.name, &c.mobile, &c.group, &c.nick, &c.homeTel, &c.companyTel,
                         &c.email, &c.homeAddress, &c.companyName, &c.companyAddress}) {
    *field = field->trimmed();
  }
  return c;
}

}  // namespace

FormCheck CheckContactForm(const Contact& typed, bool english) {
  FormCheck check{Trimmed(typed), {}};
  Contact& c = check.contact;
  if (c.name.isEmpty()) {
    check.problem = Pick(text::kInputName, english);
  } else if (c.mobile.isEmpty()) {
    check.problem = Pick(text::kInputMainPhone, english);
  } else if (!c.email.isEmpty() && !c.email.contains(QLatin1Char('@'))) {
    check.problem = Pick(text::kEmailFormat, english);
  }
  // The checks run in order, so only the first problem found is reported; the group default is
  // applied even when there is a problem.
  if (c.group.isEmpty() && !IsCardPlace(c.place)) c.group = Pick(GroupNames(kFriendGroup), english);
  return check;
}

FormCheck CheckSavedNumber(const Contact& typed, bool english) {
  FormCheck check{Trimmed(typed), {}};
  Contact& c = check.contact;
  if (c.mobile.isEmpty()) {
    check.problem = Pick({"Please input the phone number!", "请输入电话号码!"}, english);
    return check;
  }
  // Because of this, a number saved without a name is listed under the number itself.
  if (c.name.isEmpty()) c.name = c.mobile;
  // Here the language argument is fixed at false rather than `english`, so the stored default name
  // does not follow the language in force; GroupOf still reads either name as Friend.
  if (c.group.isEmpty() && !IsCardPlace(c.place)) c.group = Pick(GroupNames(kFriendGroup), false);
  return check;
}

}  // namespace k2760
