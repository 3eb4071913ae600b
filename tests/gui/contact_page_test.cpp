// The Contact page in the main window over a temporary database and a scripted card: the PC
// list with its groups, the card books with their fill counts, search as you type, sorting, the
// form, deletion by the Delete key and Delete All, and the picker the composer uses.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <array>
#include <cstdio>

#include "contacts/contact_list_model.h"
#include "contacts/pages/contact_form.h"
#include "contacts/pages/contact_page.h"
#include "contacts/pages/contact_picker.h"
#include "contacts/pc_contacts.h"
#include "gui_test_support.h"

namespace k2760 {
namespace {

using guitest::MainWindowHarness;

// A card memory and a UIM book in the fake card.
struct Books {
  // Slot 0 of the outer array is the card memory book and slot 1 the UIM book. Attach maps book 0
  // to the first and any nonzero book to the second, so each test fills books[1] to stage UIM
  // entries.
  std::array<std::array<PbEntry, kBookSlots>, 2> books{};
  // Every slot starts with the number "EMPTY" and an empty name. That is the marker
  // At_QryFirstFreePb looks for, so a fresh Books reports every slot free and the page lists no
  // entries.
  Books() {
    for (auto& book : books)
      for (int slot = 0; slot < kBookSlots; ++slot) Put(book, slot, "EMPTY", "");
  }
  // Setting index to the slot number lets At_WRPB, which stores by entry->index, put an entry back
  // into the slot it names. snprintf bounded by sizeof cuts a too-long number or name to fit the
  // fixed buffer and always ends it with a terminator.
  static void Put(std::array<PbEntry, kBookSlots>& book, int slot, const char* number, const char* name) {
    book[slot].index = slot;
    std::snprintf(book[slot].number, sizeof book[slot].number, "%s", number);
    std::snprintf(book[slot].name, sizeof book[slot].name, "%s", name);
  }
};

// Routes the harness's phonebook calls to b. The lambdas capture b by reference, so b must outlive
// every card call h makes. Each call answers K2760_OK, and each index handed in must lie in
// 0..kBookSlots-1.
void Attach(MainWindowHarness& h, Books& b) {
  h.card.At_RDPB = [&b](int32_t book, int32_t index, PbEntry* entry) {
    *entry = b.books[book != 0 ? 1 : 0][index];
    return int32_t{K2760_OK};
  };
  h.card.At_WRPB = [&b](int32_t book, const PbEntry* entry) {
    b.books[book != 0 ? 1 : 0][entry->index] = *entry;
    return int32_t{K2760_OK};
  };
  h.card.At_DelPbRecord = [&b](int32_t book, int32_t index) {
    // Deleting rewrites the slot as free rather than clearing it, so the slot counts as free again
    // and can be reused.
    Books::Put(b.books[book != 0 ? 1 : 0], index, "EMPTY", "");
    return int32_t{K2760_OK};
  };
  // Scans from slot 0 and compares the first five characters of the number with "EMPTY", ignoring
  // case, so the lowest free slot wins. For example, with slot 0 of the UIM book filled, it
  // answers 1. When no slot is free it still returns OK, with *index set to -1.
  h.card.At_QryFirstFreePb = [&b](int32_t book, int32_t* index) {
    for (int slot = 0; slot < kBookSlots; ++slot) {
      if (qstrnicmp(b.books[book != 0 ? 1 : 0][slot].number, "EMPTY", 5) == 0) {
        *index = slot;
        return int32_t{K2760_OK};
      }
    }
    *index = -1;
    return int32_t{K2760_OK};
  };
}

// The window's harness leaves the database to the tests that use it.
void OpenDatabase(MainWindowHarness& h) {
  // Opening only when closed lets AddPc and OpenContactPage call this as often as they like. On
  // failure, ASSERT_EQ returns from this function only, not from the test.
  if (!h.database.IsOpen()) {
    ASSERT_EQ(h.database.Open(h.workDir.filePath(QStringLiteral("k2760.db"))), 0);
  }
}

// Stores the row through PcContacts directly, so it is in the database before the page first
// loads. The name and group go through UTF-8, so a Chinese group such as "朋友" is stored as
// written; the mobile is taken as Latin-1 digits.
void AddPc(MainWindowHarness& h, const char* name, const char* mobile, const char* group,
           const QString& email = {}) {
  OpenDatabase(h);
  Contact c;
  c.name = QString::fromUtf8(name);
  c.mobile = QString::fromLatin1(mobile);
  c.group = QString::fromUtf8(group);
  c.email = email;
  // kNoKey means Add stored nothing, which would make every later row count wrong.
  ASSERT_NE(PcContacts(h.database).Add(c), kNoKey);
}

// The database is opened before the window, so rows added earlier are there when the page loads.
// Making the card clock known before showing the page lets the page come up at once. The cast
// yields null if the current page is not a ContactPage, which every caller asserts against.
ContactPage* OpenContactPage(MainWindowHarness& h) {
  OpenDatabase(h);
  h.Open();
  h.MakeCardClockKnown();
  h.controller.ShowPage(kContactPage);
  // Runs queued events so the page's loading and the model's updates finish before the caller
  // reads the list.
  MainWindowHarness::ProcessEvents();
  return qobject_cast<ContactPage*>(h.window.CurrentPage());
}

// Reads through the view's own model, so the values come in the filtered and sorted order the user
// sees. A model with no rows gives an empty list.
QStringList Column(QTableView* list, int column) {
  QStringList values;
  for (int row = 0; row < list->model()->rowCount(); ++row) {
    values << list->model()->index(row, column).data().toString();
  }
  return values;
}

// Only a KeyPress is sent, synchronously through sendEvent. That is what the page's Delete
// handling reacts to in these tests.
void PressKey(QWidget* widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
}

TEST(ContactPageTest, PcListFiltersAsYouTypeSortsAndShowsGroupsInEitherLanguage) {
  MainWindowHarness h(1);
  AddPc(h, "Li Lei", "13800138000", "Friend");
  AddPc(h, "Han Meimei", "13900139000", "朋友");
  AddPc(h, "Wang Wu", "10086", "Colleague");
  ContactPage* page = OpenContactPage(h);
  ASSERT_NE(page, nullptr);
  // Before any sort the rows keep the order they were added in.
  EXPECT_EQ(Column(page->List(), ContactListModel::kName),
            (QStringList{"Li Lei", "Han Meimei", "Wang Wu"}));
  EXPECT_EQ(page->StatusLabel()->text(), QStringLiteral("PC: 3"));

  // "1390" matches only Han Meimei's mobile 13900139000, and "wang" matches "Wang Wu" despite the
  // case. So the keyword is tried against numbers and names, and the filter follows setText
  // without any event processing.
  page->KeywordEdit()->setText(QStringLiteral("1390"));
  EXPECT_EQ(Column(page->List(), ContactListModel::kName), QStringList{"Han Meimei"});
  page->KeywordEdit()->setText(QStringLiteral("wang"));
  EXPECT_EQ(Column(page->List(), ContactListModel::kName), QStringList{"Wang Wu"});
  // Clearing the keyword brings all three rows back before the sort is checked.
  page->KeywordEdit()->clear();

  // Ascending by name puts H, L and W in that order, unlike the insertion order above.
  page->List()->sortByColumn(ContactListModel::kName, Qt::AscendingOrder);
  EXPECT_EQ(Column(page->List(), ContactListModel::kName),
            (QStringList{"Han Meimei", "Li Lei", "Wang Wu"}));

  page->ShowPc(2);  // Friend: saved as "Friend" and as "朋友"
  MainWindowHarness::ProcessEvents();
  // Two rows means both spellings of the group are matched while the Colleague row is left out.
  EXPECT_EQ(page->List()->model()->rowCount(), 2);
}

TEST(ContactPageTest, CardBookShowsItsFillCountAndAnEmptyOneARowThatIsNoContact) {
  MainWindowHarness h(1);
  Books books;
  // Only slots 0 and 5 of the UIM book are filled. The free slots between them are not listed, so
  // the serial column reads 0 and 5 and the count is 2.
  Books::Put(books.books[1], 0, "10086", "Service");
  Books::Put(books.books[1], 5, "13800138000", "Li Lei");
  Attach(h, books);
  ContactPage* page = OpenContactPage(h);
  ASSERT_NE(page, nullptr);
  page->ShowUim();
  MainWindowHarness::ProcessEvents();
  EXPECT_EQ(page->StatusLabel()->text(), QStringLiteral("UIM Card: 2 / 250"));
  EXPECT_EQ(Column(page->List(), ContactListModel::kSerial), (QStringList{"0", "5"}));

  // The card memory book was never filled, so every one of its slots is free.
  page->ShowCard();
  MainWindowHarness::ProcessEvents();
  EXPECT_EQ(page->StatusLabel()->text(), QStringLiteral("Wireless Card: 0 / 250"));
  // An empty book shows a single "No Record" row that cannot be selected. selectAll therefore
  // selects nothing, and Delete only warns instead of asking.
  EXPECT_EQ(Column(page->List(), ContactListModel::kName), QStringList{"No Record"});
  page->List()->selectAll();
  EXPECT_TRUE(page->List()->selectionModel()->selectedRows().isEmpty()) << "No Record cannot be selected";
  PressKey(page->List(), Qt::Key_Delete);
  EXPECT_EQ(h.prompter.messages, QStringList{"Please select a record to delete!"});

  // With the modem waiting for a PIN, the UIM book is not listed and the status line asks for the
  // PIN instead.
  h.state.modemState = kModemPinNeeded;
  page->ShowUim();
  MainWindowHarness::ProcessEvents();
  EXPECT_EQ(page->StatusLabel()->text(), QStringLiteral("PIN locked.Please open PIN first!"));
}

TEST(ContactPageTest, DoubleClickEditsAndSavingKeepsLongStoredValues) {
  MainWindowHarness h(1);
  // 110 letters plus "@example.com" make 122 characters. Filling the form and saving must carry
  // all of them back to the database.
  const QString longEmail = QString(110, QLatin1Char('a')) + QStringLiteral("@example.com");
  AddPc(h, "Li Lei", "13800138000", "Friend", longEmail);
  ContactPage* page = OpenContactPage(h);
  ASSERT_NE(page, nullptr);
  // Selecting the row and making it current before emitting doubleClicked gives the page the same
  // state a real double click would leave.
  const QModelIndex first = page->List()->model()->index(0, 0);
  page->List()->selectionModel()->select(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  page->List()->setCurrentIndex(first);
  emit page->List()->doubleClicked(first);
  MainWindowHarness::ProcessEvents();
  ASSERT_TRUE(page->Form()->isVisible());
  EXPECT_EQ(page->Form()->EmailEdit()->text(), longEmail);
  // A PC contact's form enables fields beyond name and number, unlike the card form checked in the
  // next test.
  EXPECT_TRUE(page->Form()->HomePhoneEdit()->isEnabled());
  page->Form()->NameEdit()->setText(QStringLiteral("Li Lei Jr"));
  page->Form()->SaveButton()->click();
  MainWindowHarness::ProcessEvents();
  EXPECT_FALSE(page->Form()->isVisible());
  // Reading back through PcContacts checks what was stored, not what the model shows.
  const auto rows = PcContacts(h.database).Load(0);
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ(rows->at(0).name, QStringLiteral("Li Lei Jr"));
  EXPECT_EQ(rows->at(0).email, longEmail) << "opening and saving shortened nothing";
}

TEST(ContactPageTest, CardFormKeepsNameAndNumberOnlyAndShowsTheShortenedName) {
  MainWindowHarness h(1);
  Books books;
  Attach(h, books);
  ContactPage* page = OpenContactPage(h);
  ASSERT_NE(page, nullptr);
  page->ShowUim();
  MainWindowHarness::ProcessEvents();
  // CreateNew while the UIM book is shown opens a card form, which keeps only name and number, so
  // email is disabled.
  page->CreateNew();
  ASSERT_TRUE(page->Form()->isVisible());
  EXPECT_FALSE(page->Form()->EmailEdit()->isEnabled());
  // The 15-character name is stored as the 14-character "Fifteen Bytes!". The save asks first,
  // quoting the shortened name, and the queued true answer lets it go on.
  page->Form()->NameEdit()->setText(QStringLiteral("Fifteen Bytes!!"));
  // Spaces in the number are dropped, so slot 0 holds "13800138000".
  page->Form()->PhoneEdit()->setText(QStringLiteral("138 0013 8000"));
  h.prompter.answers.push_back(true);
  page->Form()->SaveButton()->click();
  MainWindowHarness::ProcessEvents();
  ASSERT_EQ(h.prompter.questions.size(), 1);
  EXPECT_TRUE(h.prompter.questions[0].contains(QStringLiteral("\"Fifteen Bytes!\"")));
  // The book was empty, so the first free slot, 0, receives the entry.
  EXPECT_STREQ(books.books[1][0].name, "Fifteen Bytes!");
  EXPECT_STREQ(books.books[1][0].number, "13800138000");
  EXPECT_EQ(page->StatusLabel()->text(), QStringLiteral("UIM Card: 1 / 250"));
}

TEST(ContactPageTest, DeleteKeyDeletesTheSelectedRowsAndDeleteAllAsksWithTheCount) {
  MainWindowHarness h(1);
  for (const char* name : {"A", "B", "C", "D"}) AddPc(h, name, "10086", "Friend");
  ContactPage* page = OpenContactPage(h);
  ASSERT_NE(page, nullptr);
  auto* selection = page->List()->selectionModel();
  // Select adds to the selection rather than replacing it, and Rows takes whole rows. Rows 0 and 2
  // are A and C, leaving B and D.
  for (int row : {0, 2}) {
    selection->select(page->List()->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // The queued answer confirms the one question the Delete key asks.
  h.prompter.answers.push_back(true);
  PressKey(page->List(), Qt::Key_Delete);
  MainWindowHarness::ProcessEvents();
  EXPECT_EQ(h.prompter.questions, QStringList{"Are you sure to delete selected record?"});
  EXPECT_EQ(Column(page->List(), ContactListModel::kName), (QStringList{"B", "D"}));

  h.prompter.answers.push_back(true);
  page->DeleteAll();
  MainWindowHarness::ProcessEvents();
  // The count in the question is the rows left after the earlier delete, 2, and the message after
  // it reports 2 of 2.
  EXPECT_EQ(h.prompter.questions.last(), QStringLiteral("Delete all 2 contacts in PC?"));
  EXPECT_EQ(h.prompter.messages, QStringList{"Deleted 2 of 2"});
  EXPECT_EQ(Column(page->List(), ContactListModel::kName), QStringList{"No Record"});
}

TEST(ContactPageTest, SeveralSelectedRowsAreCopiedIntoFreeSlotsOfTheOtherBook) {
  MainWindowHarness h(1);
  Books books;
  // Slot 0 already holds Service with 10086, so copying the PC contact Service is reported as
  // already there and not written again.
  Books::Put(books.books[1], 0, "10086", "Service");
  Attach(h, books);
  // The dashes are dropped when the number is copied, which is why slot 1 holds "13800138000".
  AddPc(h, "Li Lei", "138-0013-8000", "Friend");
  AddPc(h, "Han Meimei", "13900139000", "Friend");
  AddPc(h, "Service", "10086", "Friend");
  ContactPage* page = OpenContactPage(h);
  ASSERT_NE(page, nullptr);
  // All three PC rows are selected. The copy dialog offers the UIM Card and disables the group
  // choice, since a card book keeps no group.
  page->List()->selectAll();
  page->CopySelected();
  ASSERT_TRUE(page->Copy()->isVisible());
  EXPECT_EQ(page->Copy()->TargetBox()->currentText(), QStringLiteral("UIM Card"));
  EXPECT_FALSE(page->Copy()->GroupBox()->isEnabled());
  // The two new entries fill the free slots 1 and 2 in list order. The one message reports 2 of 3
  // and names the skipped contact with its reason.
  page->Copy()->SaveButton()->click();
  MainWindowHarness::ProcessEvents();
  ASSERT_EQ(h.prompter.messages.size(), 1);
  EXPECT_TRUE(h.prompter.messages[0].startsWith(QStringLiteral("Copied 2 of 3 contacts to UIM Card.")))
      << h.prompter.messages[0].toStdString();
  EXPECT_TRUE(h.prompter.messages[0].contains(QStringLiteral("Service (10086): already in UIM Card")));
  EXPECT_STREQ(books.books[1][0].name, "Service");
  EXPECT_STREQ(books.books[1][1].number, "13800138000");
  EXPECT_STREQ(books.books[1][2].number, "13900139000");
  EXPECT_FALSE(page->Copy()->isVisible());
}

TEST(ContactPageTest, SavePhoneOpensTheFormWithTheNumberButNeverTheHiddenCaller) {
  // Built with 0, the window's texts are Chinese, as the default group and the status line checked
  // below show.
  MainWindowHarness h(0);
  ContactPage* page = OpenContactPage(h);
  ASSERT_NE(page, nullptr);
  ASSERT_NE(h.links.contactEditor, nullptr);
  // The link switches to the Contact page and opens its form. The current page is looked up again
  // after each call instead of reusing the earlier pointer.
  h.links.contactEditor->NewContact(QStringLiteral("13800138000"));
  MainWindowHarness::ProcessEvents();
  page = qobject_cast<ContactPage*>(h.window.CurrentPage());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Form()->PhoneEdit()->text(), QStringLiteral("13800138000"));
  EXPECT_EQ(page->Form()->GroupBox()->currentText(), QStringLiteral("朋友"));
  // Saving with an empty name stores the number as the name and shows no message.
  page->Form()->SaveButton()->click();
  MainWindowHarness::ProcessEvents();
  const auto saved = PcContacts(h.database).Load(0);
  ASSERT_TRUE(saved.has_value());
  ASSERT_EQ(saved->size(), 1u);
  EXPECT_EQ(saved->at(0).name, QStringLiteral("13800138000")) << "the number stands in for the name";
  EXPECT_TRUE(h.prompter.messages.isEmpty());

  // Saved to the UIM card instead: name and number only, the list shows the card.
  Books books;
  // From here on, the card's phonebook calls answer from books.
  Attach(h, books);
  h.links.contactEditor->NewContact(QStringLiteral("10086"));
  MainWindowHarness::ProcessEvents();
  page = qobject_cast<ContactPage*>(h.window.CurrentPage());
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->Form()->PlaceBox()->isVisible());
  // Index 1 of the place box picks the UIM card, as the entry in books[1] shows. Choosing it
  // disables the fields a card cannot keep.
  page->Form()->PlaceBox()->setCurrentIndex(1);
  EXPECT_FALSE(page->Form()->EmailEdit()->isEnabled());
  page->Form()->NameEdit()->setText(QStringLiteral("客服"));
  page->Form()->SaveButton()->click();
  MainWindowHarness::ProcessEvents();
  EXPECT_STREQ(books.books[1][0].number, "10086");
  EXPECT_EQ(page->StatusLabel()->text(), QStringLiteral("UIM卡: 1 / 250"));

  // A caller text that is not a number opens the form with an empty phone field.
  h.links.contactEditor->NewContact(QStringLiteral("未知呼叫"));
  MainWindowHarness::ProcessEvents();
  page = qobject_cast<ContactPage*>(h.window.CurrentPage());
  EXPECT_EQ(page->Form()->PhoneEdit()->text(), QString());
}

TEST(ContactPickerTest, PickedNumbersAlreadyListedAreLeftOut) {
  MainWindowHarness h(1);
  OpenDatabase(h);
  AddPc(h, "Li Lei", "138-0013-8000", "Friend");
  AddPc(h, "Han Meimei", "13900139000", "Friend");
  AddPc(h, "Wang Wu", "10086", "Friend");
  // The window is opened without showing the Contact page; the directory link is only checked
  // after Open.
  h.Open();
  ASSERT_NE(h.links.directory, nullptr);
  QStringList added;
  bool answered = false;
  // The numbers handed in are the ones already listed. Li Lei's "138-0013-8000" matches
  // "13800138000" once the dashes are dropped, so it is left out of the answer even though it is
  // selected.
  h.links.directory->PickNumbers({QStringLiteral("13800138000")}, [&](const QStringList& numbers) {
    added = numbers;
    answered = true;
  });
  MainWindowHarness::ProcessEvents();
  ContactPicker* picker = nullptr;
  // The picker is a top-level window, so it is found among those; the last match wins.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* found = qobject_cast<ContactPicker*>(widget)) picker = found;
  }
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(Column(picker->List(), ContactListModel::kName),
            (QStringList{"Li Lei", "Han Meimei", "Wang Wu"}));
  picker->List()->selectAll();
  picker->AddButton()->click();
  MainWindowHarness::ProcessEvents();
  ASSERT_TRUE(answered);
  EXPECT_EQ(added, (QStringList{"13900139000", "10086"}));
}

}  // namespace
}  // namespace k2760
