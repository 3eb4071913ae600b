/*
 * Builds the two contact forms and moves data between them and Contact values. ContactForm lays
 * out every field with its length limit. Its Fill loads a Contact: it widens limits so nothing
 * loaded is cut, selects or types in the group, and sets the place without firing the change
 * handler. Its Typed reads the fields back, leaving the PC-only fields empty when a card place has
 * disabled them. CopyForm shows the name and number of one contact, or a count for several, and
 * lists only the places other than the contact's own. It rebuilds the group choices each time the
 * target changes.
 */
#include "contacts/pages/contact_form.h"

#include "contacts/contact_groups.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace k2760 {
namespace {

// The only group offered, and disabled, when the copy target is a card place.
constexpr TwinText kDefaultGroup{"Default", "默认"};

// A field takes what the PC keeps, and at least what it holds already.
void SetText(QLineEdit* edit, int limit, const QString& text) {
  // Must come before setText, because QLineEdit cuts text longer than the max length. With a limit
  // of 20 and a 25-character value, the limit becomes 25.
  edit->setMaxLength(std::max<int>(limit, static_cast<int>(text.size())));
  edit->setText(text);
}

QLineEdit* Field(QWidget* parent, int limit) {
  auto* edit = new QLineEdit(parent);
  edit->setMaxLength(limit);
  return edit;
}

void AddGroups(QComboBox* box, bool english) {
  // Groups are numbered from 1, so combo index i holds group i + 1. Fill, Typed and
  // OnTargetChanged all rely on this offset.
  for (int group = 1; group <= kGroupCount; ++group) box->addItem(Pick(GroupNames(group), english));
}

QHBoxLayout* Buttons(QPushButton* save, QPushButton* cancel) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(save);
  row->addWidget(cancel);
  return row;
}

}  // namespace

ContactForm::ContactForm(bool english, QWidget* parent) : QWidget(parent), english_(english) {
  setObjectName(QStringLiteral("contactForm"));
  name_ = Field(this, kNameChars);
  phone_ = Field(this, kPhoneChars);
  nick_ = Field(this, kNickChars);
  home_ = Field(this, kPhoneChars);
  office_ = Field(this, kPhoneChars);
  group_ = new QComboBox(this);
  // Editable, so a group name not in the list can be typed. Its line edit gets the group length
  // limit.
  group_->setEditable(true);
  group_->lineEdit()->setMaxLength(kGroupChars);
  AddGroups(group_, english);
  email_ = Field(this, kEmailChars);
  homeAddress_ = Field(this, kAddressChars);
  companyName_ = Field(this, kCompanyNameChars);
  companyAddress_ = Field(this, kAddressChars);
  save_ = new QPushButton(Pick({"Save", "保存"}, english), this);
  cancel_ = new QPushButton(Pick({"Cancel", "取消"}, english), this);

  place_ = new QComboBox(this);
  // Each item carries its StoragePlace as int data. Typed and the change handler read it back
  // through currentData.
  for (StoragePlace place : {StoragePlace::kPc, StoragePlace::kUim, StoragePlace::kCard}) {
    place_->addItem(Pick(PlaceLabel(place), english), static_cast<int>(place));
  }
  auto* fields = new QFormLayout;
  fields_ = fields;
  const std::pair<TwinText, QWidget*> rows[] = {
      {{"Save to:", "保存到:"}, place_},
      {{"Name:", "姓名:"}, name_},          {{"Phone:", "电话:"}, phone_},
      {{"Nick:", "称谓:"}, nick_},          {{"Home:", "住宅电话:"}, home_},
      {{"Co.Phone:", "公司电话:"}, office_}, {{"Group:", "群组:"}, group_},
      {{"EMAIL:", "EMAIL:"}, email_},       {{"Home Add:", "住宅地址:"}, homeAddress_},
      {{"Co.Name:", "公司名称:"}, companyName_}, {{"Co.Add:", "公司地址:"}, companyAddress_},
  };
  for (const auto& [label, field] : rows) fields->addRow(Pick(label, english), field);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(fields);
  layout->addStretch(1);
  layout->addLayout(Buttons(save_, cancel_));
  connect(save_, &QPushButton::clicked, this, &ContactForm::saveClicked);
  connect(cancel_, &QPushButton::clicked, this, &ContactForm::cancelClicked);
  // Switching the place enables or disables the PC-only fields at once.
  connect(place_, &QComboBox::currentIndexChanged, this, [this] {
    EnableFieldsFor(static_cast<StoragePlace>(place_->currentData().toInt()));
  });
}

void ContactForm::EnableFieldsFor(StoragePlace place) {
  // The enabled state set here is what Typed later checks, through nick_, to tell a card place
  // from the PC.
  const bool pc = !IsCardPlace(place);
  for (QWidget* field : std::initializer_list<QWidget*>{nick_, home_, office_, group_, email_,
                                                        homeAddress_, companyName_, companyAddress_}) {
    field->setEnabled(pc);
  }
}

void ContactForm::Fill(const Contact& contact) {
  SetText(name_, kNameChars, contact.name);
  SetText(phone_, kPhoneChars, contact.mobile);
  SetText(nick_, kNickChars, contact.nick);
  SetText(home_, kPhoneChars, contact.homeTel);
  SetText(office_, kPhoneChars, contact.companyTel);
  SetText(email_, kEmailChars, contact.email);
  SetText(homeAddress_, kAddressChars, contact.homeAddress);
  SetText(companyName_, kCompanyNameChars, contact.companyName);
  SetText(companyAddress_, kAddressChars, contact.companyAddress);
  // Same rule as SetText: the group text is never shorter than the stored group.
  group_->lineEdit()->setMaxLength(std::max<int>(kGroupChars, static_cast<int>(contact.group.size())));
  // When GroupOf gives kAllGroups, the name is not a listed group. An empty name then selects the
  // friend group, and any other name is shown as typed text.
  const int known = GroupOf(contact.group);
  if (known != kAllGroups) {
    group_->setCurrentIndex(known - 1);
  } else if (contact.group.isEmpty()) {
    group_->setCurrentIndex(kFriendGroup - 1);
  } else {
    group_->setEditText(contact.group);
  }
  // Where a new contact goes can still be chosen; a stored one stays in its place.
  fields_->setRowVisible(place_, !contact.IsStored());
  {
    // Blocks the change handler. EnableFieldsFor is then called directly with contact.place, which
    // also covers a place whose index did not change and so would fire no signal.
    const QSignalBlocker quiet(place_);
    place_->setCurrentIndex(place_->findData(static_cast<int>(contact.place)));
  }
  EnableFieldsFor(contact.place);
}

Contact ContactForm::Typed() const {
  Contact c;
  c.place = static_cast<StoragePlace>(place_->currentData().toInt());
  c.name = name_->text();
  c.mobile = phone_->text();
  // A disabled nick_ means a card place, so only the place, name and number are filled and every
  // other field stays empty.
  if (!nick_->isEnabled()) return c;
  c.nick = nick_->text();
  c.homeTel = home_->text();
  c.companyTel = office_->text();
  // A group chosen from the list is kept in the language in force; a typed one as typed.
  const int index = group_->currentIndex();
  // An editable combo can keep its index while its text is edited. If the text still equals item
  // 2, group 3's name is stored in the current language. If it was changed to, say, "Work", that
  // text is kept as it is.
  c.group = index >= 0 && group_->currentText() == group_->itemText(index)
                ? Pick(GroupNames(index + 1), english_)
                : group_->currentText();
  c.email = email_->text();
  c.homeAddress = homeAddress_->text();
  c.companyName = companyName_->text();
  c.companyAddress = companyAddress_->text();
  return c;
}

CopyForm::CopyForm(bool english, QWidget* parent) : QWidget(parent), english_(english) {
  setObjectName(QStringLiteral("copyForm"));
  name_ = Field(this, kNameChars);
  phone_ = Field(this, kPhoneChars);
  group_ = new QComboBox(this);
  target_ = new QComboBox(this);
  save_ = new QPushButton(Pick({"Save", "保存"}, english), this);
  cancel_ = new QPushButton(Pick({"Cancel", "取消"}, english), this);
  auto* fields = new QFormLayout;
  fields->addRow(Pick({"Name:", "姓名:"}, english), name_);
  fields->addRow(Pick({"Phone:", "电话:"}, english), phone_);
  fields->addRow(Pick({"Group:", "群组:"}, english), group_);
  fields->addRow(Pick({"Save to:", "保存到:"}, english), target_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(fields);
  layout->addStretch(1);
  layout->addLayout(Buttons(save_, cancel_));
  connect(target_, &QComboBox::currentIndexChanged, this, &CopyForm::OnTargetChanged);
  connect(save_, &QPushButton::clicked, this, &CopyForm::saveClicked);
  connect(cancel_, &QPushButton::clicked, this, &CopyForm::cancelClicked);
}

void CopyForm::Fill(const ContactList& contacts) {
  if (contacts.empty()) return;
  const Contact& contact = contacts.front();
  // For several contacts, the name field shows the count, the number is blank, and both fields are
  // disabled.
  const bool one = contacts.size() == 1;
  const QString many = Pick({"%1 contacts", "%1 个联系人"}, english_).arg(contacts.size());
  SetText(name_, kNameChars, one ? contact.name : many);
  SetText(phone_, kPhoneChars, one ? contact.mobile : QString());
  name_->setEnabled(one);
  phone_->setEnabled(one);
  // Keeps clear and addItem from calling OnTargetChanged for each change. It is called once after
  // the list is complete.
  target_->blockSignals(true);
  target_->clear();
  for (StoragePlace place : {StoragePlace::kPc, StoragePlace::kUim, StoragePlace::kCard}) {
    // Uses the first contact's place for all of them, which leaves two targets.
    if (place != contact.place) target_->addItem(Pick(PlaceLabel(place), english_), static_cast<int>(place));
  }
  target_->setCurrentIndex(0);
  target_->blockSignals(false);
  OnTargetChanged();
}

void CopyForm::OnTargetChanged() {
  // The choices are rebuilt from scratch, so switching targets resets any group picked earlier.
  group_->clear();
  if (IsCardPlace(Target())) {
    group_->addItem(Pick(kDefaultGroup, english_));
    group_->setEnabled(false);
    return;
  }
  AddGroups(group_, english_);
  // The PC target starts on the friend group.
  group_->setCurrentIndex(kFriendGroup - 1);
  group_->setEnabled(true);
}

StoragePlace CopyForm::Target() const {
  return static_cast<StoragePlace>(target_->currentData().toInt());
}

Contact CopyForm::Typed() const {
  Contact c;
  c.name = name_->text();
  c.mobile = phone_->text();
  // Index + 1 maps back to the group number. A card target leaves the group empty.
  if (!IsCardPlace(Target())) c.group = Pick(GroupNames(group_->currentIndex() + 1), english_);
  return c;
}

}  // namespace k2760
