/*
 * Checks how NumberLookup turns a caller's number into a contact name and a name into a number. PC
 * contacts in the Wab table are consulted first. Only when they give nothing, and the modem state
 * allows it, is the UIM phonebook searched through the library's At_QRYPB call. The fake card
 * returns every substring match in slot order, so the tests show that the lookup itself keeps only
 * whole numbers and whole names, after removing blanks, dashes and the local area prefix. Answers
 * come through callbacks: at once with the fixture's queue, and later on the calling thread with
 * ThreadCardQueue.
 */
#include "contacts/number_lookup.h"

#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/database.h"
#include "core/manual_clock.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace k2760 {
namespace {

using testing::SpinUntil;

using testing::SimulatedCardRoot;

// Search modes put into At_QRYPB's in/out argument before the call; the fake reads the name field
// for kByName and the number field for any other value.
constexpr int32_t kByNumber = 0;
constexpr int32_t kByName = 1;

// Builds one card record; snprintf cuts a longer number or name to its fixed char array and keeps
// the terminating NUL, and the zero-initialised entry leaves every other field zero.
PbEntry Entry(int32_t index, const char* number, const char* name) {
  PbEntry entry{};
  entry.index = index;
  std::snprintf(entry.number, sizeof entry.number, "%s", number);
  std::snprintf(entry.name, sizeof entry.name, "%s", name);
  return entry;
}

// A UIM phonebook that searches as the card does: every entry whose number (mode 0) or name
// (mode 1) contains the text, in slot order. It writes what it found even when told to fail, as
// a card whose answer ends in ERROR may leave records behind.
struct FakeUim {
  // The records in the order the fake scans and returns them, so a record earlier in the vector is
  // reported first.
  std::vector<PbEntry> book;
  // Returned by every search after the matches are written, so a failure code still comes with
  // filled records and a count.
  int32_t result = K2760_OK;
  std::vector<std::pair<int32_t, std::string>> searches;  // mode and text of each search
};

// The lambda holds a reference to fake, so the FakeUim must outlive the returned library; the
// fixture declares uim_ before card_ for that reason.
CardLibrary FakeLibrary(FakeUim& fake) {
  CardLibrary card;
  // The first argument carries the mode in and the number of records written out; out must have
  // room for every match in the book.
  card.At_QRYPB = [&fake](int32_t* selectorInCountOut, const char* text, PbEntry* out) -> int32_t {
    fake.searches.emplace_back(*selectorInCountOut, text);
    int32_t count = 0;
    for (const PbEntry& entry : fake.book) {
      const char* field = *selectorInCountOut == kByName ? entry.name : entry.number;
      // A plain substring test: asking 10086 also returns 8610086123 and 1008611, so whole-number
      // filtering has to happen in NumberLookup.
      if (std::strstr(field, text) != nullptr) out[count++] = entry;
    }
    *selectorInCountOut = count;
    return fake.result;
  };
  return card;
}

class NumberLookupTest : public ::testing::Test {
 protected:
  // The area code feeds the prefix rule in kNumberCases, and kModemReady is the state in which the
  // card may be searched; other states leave the card out, as CardThatCannotBeAskedLeavesThePcOnly
  // shows.
  void SetUp() override {
    ASSERT_TRUE(app_.OpenDatabase());
    app_.settings.areaCode = QStringLiteral("010");
    app_.state.modemState = kModemReady;
  }

  // Values go in as bound parameters, and each row gets the next iSqn (1, 2, ...) from lastKey_;
  // ASSERT_EQ here returns only from this helper, not from the calling test.
  void AddContact(const QString& name, const QString& mobile, const QString& home = {},
                  const QString& office = {}) {
    ASSERT_EQ(
        app_.database.Execute(QStringLiteral("INSERT INTO Wab(iSqn,cName,cMobiTel,cHomeTel,cComTel)"
                                             " VALUES(?,?,?,?,?)"),
                              {++lastKey_, name, mobile, home, office}),
        0);
  }

  // Both answer at once here: the card's requests run at once.
  QString NameOf(const QString& number) {
    // An empty optional means the callback never ran, which is told apart from an answer of an
    // empty name; the placeholder text then makes the caller's EXPECT_EQ fail too.
    std::optional<QString> answer;
    lookup_.FindName(number, [&](const QString& name) { answer = name; });
    EXPECT_TRUE(answer.has_value()) << "no answer for " << number.toStdString();
    return answer.value_or(QStringLiteral("<no answer>"));
  }
  QString NumberOf(const QString& name) {
    std::optional<QString> answer;
    lookup_.FindNumber(name, [&](const QString& number) { answer = number; });
    EXPECT_TRUE(answer.has_value()) << "no answer for " << name.toStdString();
    return answer.value_or(QStringLiteral("<no answer>"));
  }

  // Members are built in declaration order: the fake before the library that captures it, the
  // library before the context that uses it, and the context before the lookup.
  FakeUim uim_;
  CardLibrary card_ = FakeLibrary(uim_);
  testing::LogicContext app_{card_};
  NumberLookup lookup_{app_.context};
  int lastKey_ = 0;
};

// With the local area prefix "010".
struct NumberCase {
  const char* stored;
  const char* asked;
  bool found;
};
// Every row is run once against a PC contact and once against a card record. Traced with prefix
// 010: stored 01062345678 loses the prefix and becomes 62345678, equal to the asked number; stored
// 010555 becomes 555 while asked 010010555 becomes 010555, so the two differ.
const NumberCase kNumberCases[] = {
    {"13800138000", "13800138000", true},
    {"01062345678", "62345678", true},      // kept with the prefix, called without
    {"62345678", "01062345678", true},      // kept without, called with
    {"010-6234 5678", "62345678", true},    // blanks and dashes are not digits
    {"138 0013 8000", "138-0013-8000", true},
    {"10086", "10086", true},
    {"8610086123", "10086", false},         // a short number is never part of a longer one
    {"10086", "8610086123", false},
    {"01010086", "8610086", false},
    {"02062345678", "62345678", false},     // another area's number
    {"13800138000", "13800138001", false},
    {"13800138000", "", false},             // hidden caller
    {"13800138000", " - ", false},
    {"010", "010", false},                  // the prefix alone is no number
    {"010555", "010010555", false},         // the prefix comes off once, on both sides alike
};

TEST_F(NumberLookupTest, PcContactsMatchWholeNumbersOnly) {
  for (const NumberCase& c : kNumberCases) {
    // Emptying Wab first leaves one contact per row, so an earlier row's contact cannot answer.
    ASSERT_EQ(app_.database.Execute(QStringLiteral("DELETE FROM Wab")), 0);
    AddContact(QStringLiteral("Zhang San"), QString::fromLatin1(c.stored));
    EXPECT_EQ(NameOf(QString::fromLatin1(c.asked)), c.found ? QStringLiteral("Zhang San") : QString())
        << "stored " << c.stored << ", asked " << c.asked;
  }
}

TEST_F(NumberLookupTest, UimEntriesMatchWholeNumbersOnly) {
  for (const NumberCase& c : kNumberCases) {
    // Numbers on the card hold digits only.
    const QString stored = QString::fromLatin1(c.stored).remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
    // One record at slot 0 per row; uim_.searches keeps growing across rows but is not checked
    // here.
    uim_.book = {Entry(0, stored.toLatin1().constData(), "Zhang San")};
    EXPECT_EQ(NameOf(QString::fromLatin1(c.asked)), c.found ? QStringLiteral("Zhang San") : QString())
        << "stored " << c.stored << ", asked " << c.asked;
  }
}

// The mobile, home and office columns are each matched, with dashes and the area prefix removed on
// either side, and since the PC answers all three the card is not searched.
TEST_F(NumberLookupTest, EveryNumberAContactKeepsIsFound) {
  AddContact(QStringLiteral("Mobile"), QStringLiteral("13800138000"));
  AddContact(QStringLiteral("Home"), {}, QStringLiteral("010-62345678"));
  AddContact(QStringLiteral("Office"), QStringLiteral("13900139000"), {}, QStringLiteral("85551234"));
  EXPECT_EQ(NameOf(QStringLiteral("13800138000")), QStringLiteral("Mobile"));
  EXPECT_EQ(NameOf(QStringLiteral("62345678")), QStringLiteral("Home"));
  EXPECT_EQ(NameOf(QStringLiteral("01085551234")), QStringLiteral("Office"));
  EXPECT_TRUE(uim_.searches.empty());
}

// The contact with an empty mobile must not match an empty or prefix-only number, and neither of
// these reaches the card.
TEST_F(NumberLookupTest, HiddenCallerAsksNothingAndNamesNoContact) {
  AddContact(QStringLiteral("First"), {});
  AddContact(QStringLiteral("Second"), QStringLiteral("13800138000"));
  uim_.book = {Entry(0, "13800138000", "On Card")};
  EXPECT_EQ(NameOf({}), QString());
  EXPECT_EQ(NameOf(QStringLiteral("010")), QString());
  EXPECT_TRUE(uim_.searches.empty());
}

TEST_F(NumberLookupTest, PcContactsComeBeforeTheCard) {
  AddContact(QStringLiteral("On PC"), QStringLiteral("13800138000"));
  uim_.book = {Entry(0, "13800138000", "On Card"), Entry(1, "01062345678", "Only Card")};
  EXPECT_EQ(NameOf(QStringLiteral("13800138000")), QStringLiteral("On PC"));
  EXPECT_TRUE(uim_.searches.empty()) << "the card is not asked when the PC knows the number";

  // This number is not on the PC, so the card is searched with the dash and the 010 prefix
  // removed; the substring search then finds 01062345678 and the whole-number rule accepts it.
  EXPECT_EQ(NameOf(QStringLiteral("010-62345678")), QStringLiteral("Only Card"));
  // One search by number, for the number as the card may keep it inside a longer one.
  EXPECT_EQ(uim_.searches, (std::vector<std::pair<int32_t, std::string>>{{kByNumber, "62345678"}}));
}

// The fake returns all four records for 10086. Slots 0 and 4 hold it only inside a longer number
// and are skipped, and slot 7 equals it. Slot 9 would also equal it once its 010 prefix comes off,
// but slot 7 comes first and answers.
TEST_F(NumberLookupTest, FirstExactCardRecordAnswers) {
  uim_.book = {Entry(0, "8610086123", "Longer"), Entry(4, "1008611", "Longer Too"),
               Entry(7, "10086", "Service"), Entry(9, "01010086", "Second")};
  EXPECT_EQ(NameOf(QStringLiteral("10086")), QStringLiteral("Service"));
}

TEST_F(NumberLookupTest, CardNamesAreDecodedFromGbk) {
  uim_.book = {Entry(0, "13800138000", "\xd5\xc5\xc8\xfd")};  // Zhang San in GBK
  EXPECT_EQ(NameOf(QStringLiteral("13800138000")), QStringLiteral(u"\u5f20\u4e09"));
  EXPECT_EQ(NumberOf(QStringLiteral(u"\u5f20\u4e09")), QStringLiteral("13800138000"));
  // The first search is NameOf's by number; the second is NumberOf's by name, and it must carry
  // the record's own bytes.
  ASSERT_EQ(uim_.searches.size(), 2u);
  EXPECT_EQ(uim_.searches[1], (std::pair<int32_t, std::string>{kByName, "\xd5\xc5\xc8\xfd"}));
}

TEST_F(NumberLookupTest, CardThatCannotBeAskedLeavesThePcOnly) {
  AddContact(QStringLiteral("On PC"), QStringLiteral("13800138000"));
  uim_.book = {Entry(0, "13900139000", "On Card")};
  for (ModemStateValue unusable :
       {kModemNoCard, kModemIncomplete, kModemPinNeeded, kModemPukNeeded, kModemOnline}) {
    // In each of these five states PC answers still come, card-only entries give an empty answer,
    // and searches stays empty after all of them.
    app_.state.modemState = unusable;
    EXPECT_EQ(NameOf(QStringLiteral("13800138000")), QStringLiteral("On PC")) << unusable;
    EXPECT_EQ(NameOf(QStringLiteral("13900139000")), QString()) << unusable;
    EXPECT_EQ(NumberOf(QStringLiteral("On PC")), QStringLiteral("13800138000")) << unusable;
    EXPECT_EQ(NumberOf(QStringLiteral("On Card")), QString()) << unusable;
  }
  EXPECT_TRUE(uim_.searches.empty());
}

TEST_F(NumberLookupTest, CardFailureAnswersEmpty) {
  uim_.book = {Entry(0, "13800138000", "On Card")};
  // The fake writes the match before returning each failure code, so an empty answer shows that
  // records from a failed search are dropped; four codes times two look-ups make the eight
  // searches counted at the end.
  for (int32_t failure : {K2760_CARD_ERROR, K2760_BAD_ARGUMENT, K2760_TIMEOUT, K2760_PORT_CLOSED}) {
    uim_.result = failure;
    EXPECT_EQ(NameOf(QStringLiteral("13800138000")), QString()) << failure;
    EXPECT_EQ(NumberOf(QStringLiteral("On Card")), QString()) << failure;
  }
  EXPECT_EQ(uim_.searches.size(), 8u) << "each look-up still asked the card";
}

// An apostrophe in a stored name survives both directions, and a name that would widen a WHERE
// clause if pasted into SQL gives an empty answer.
TEST_F(NumberLookupTest, QuotesInNamesAreValuesNotSql) {
  AddContact(QStringLiteral("O'Brien"), QStringLiteral("13800138000"));
  AddContact(QStringLiteral("Li Lei"), QStringLiteral("13900139000"));
  EXPECT_EQ(NameOf(QStringLiteral("13800138000")), QStringLiteral("O'Brien"));
  EXPECT_EQ(NumberOf(QStringLiteral("O'Brien")), QStringLiteral("13800138000"));
  EXPECT_EQ(NumberOf(QStringLiteral("x' OR '1'='1")), QString());
}

// A contact's number by its name: the whole name, on the PC first, then on the card.
TEST_F(NumberLookupTest, NumbersAreFoundByWholeNames) {
  AddContact(QStringLiteral("Li Lei"), QStringLiteral("13800138000"));
  AddContact(QStringLiteral("Li Ming"), {}, QStringLiteral("62345678"));
  uim_.book = {Entry(0, "13900139000", "Li Lei"), Entry(3, "13700137000", "Li Na"),
               Entry(5, "13600136000", "Li")};
  // Blanks around a name are trimmed, % is no wildcard and part of a name does not match. The
  // card's substring search for Li returns three records, and only slot 5, whose whole name is Li,
  // answers. The home number answers when the mobile is empty.
  const std::pair<const char*, const char*> cases[] = {
      {"Li Lei", "13800138000"},   // PC before card
      {"  Li Lei ", "13800138000"},
      {"Li Ming", "62345678"},     // no main number: the home number
      {"Li", "13600136000"},       // card entries "Li Lei" and "Li Na" hold it but are not it
      {"Li Na", "13700137000"},
      {"Li%", ""},
      {"Lei", ""},
      {"", ""},
  };
  for (const auto& [name, number] : cases) {
    EXPECT_EQ(NumberOf(QString::fromLatin1(name)), QString::fromLatin1(number)) << name;
  }
}

TEST_F(NumberLookupTest, NamesNoCardEntryCanHoldAreNotSearchedOnTheCard) {
  // A 14-byte name is searched on the card; after the log is cleared, a 15-byte name, one with an
  // emoji and one of blanks only get empty answers without any card search.
  uim_.book = {Entry(0, "13800138000", "Fourteen Bytes")};
  EXPECT_EQ(NumberOf(QStringLiteral("Fourteen Bytes")), QStringLiteral("13800138000"));
  uim_.searches.clear();
  EXPECT_EQ(NumberOf(QStringLiteral("Fifteen Bytes!!")), QString());
  EXPECT_EQ(NumberOf(QStringLiteral(u"Smile \U0001F600")), QString());
  EXPECT_EQ(NumberOf(QStringLiteral("   ")), QString());
  EXPECT_TRUE(uim_.searches.empty());
}

// With the program's card thread: the look-up returns while the card is still searching, and
// the name arrives later on the GUI thread.
TEST_F(NumberLookupTest, CardSearchDoesNotHoldTheGuiThread) {
  // The slow card waits on this future before doing the fake's search, so the test decides when
  // the card answers; the 20-second limit ends the wait if set_value is not reached.
  std::promise<void> answer;
  std::shared_future<void> answered = answer.get_future().share();
  // A copy of the fake library whose search blocks first and then calls card_'s search, so the
  // book and the search log stay those of uim_.
  CardLibrary slowCard = card_;
  slowCard.At_QRYPB = [this, answered](int32_t* selectorInCountOut, const char* text, PbEntry* out) {
    answered.wait_for(std::chrono::seconds(20));
    return card_.At_QRYPB(selectorInCountOut, text, out);
  };
  uim_.book = {Entry(0, "13800138000", "On Card")};
  // A real queue runs the card request on another thread, in place of the fixture's queue that
  // runs requests at once.
  ThreadCardQueue queue(slowCard);
  AppContext context{app_.settings, app_.facts, app_.state, app_.database,
                     slowCard, queue, app_.clock, app_.prompter};
  NumberLookup lookup(context);

  const std::thread::id gui = std::this_thread::get_id();
  std::optional<QString> name;
  bool onGui = false;
  lookup.FindName(QStringLiteral("13800138000"), [&](const QString& found) {
    onGui = std::this_thread::get_id() == gui;
    name = found;
  });
  // FindName has returned while the slow card still waits, so no answer can have come yet.
  EXPECT_FALSE(name.has_value()) << "answered before the card did";
  answer.set_value();
  // Releasing the card lets its search finish; SpinUntil then waits for the callback to store the
  // name.
  ASSERT_TRUE(SpinUntil([&] { return name.has_value(); }));
  EXPECT_EQ(*name, QStringLiteral("On Card"));
  EXPECT_TRUE(onGui);
}

// Against the simulated card through the real library.
class NumberLookupOnSimulatedCardTest : public ::testing::Test {
 protected:
  // The simulated card is started and the program's library opens its port before the database and
  // modem state are set up as in the other fixture.
  void SetUp() override {
    ASSERT_TRUE(card_.Start());
    ASSERT_TRUE(card_.OpenPort(library_, 2000));
    ASSERT_TRUE(app_.OpenDatabase());
    app_.settings.areaCode = QStringLiteral("010");
    app_.state.modemState = kModemReady;
  }
  void TearDown() override { library_.ClosePort(); }

  // Sends one phonebook control line to the simulated card; rfind("OK", 0) == 0 checks that the
  // reply begins with OK.
  void Store(const std::string& entry) {
    const std::string reply = card_.Control("pb uim " + entry);
    ASSERT_EQ(reply.rfind("OK", 0), 0u) << entry << ": " << reply;
  }

  SimulatedCardRoot card_;
  // The program's shared card library; TearDown closes the port SetUp opened on it.
  const CardLibrary& library_ = ProgramCardLibrary();
  testing::LogicContext app_{library_};
  NumberLookup lookup_{app_.context};
};

// Three FindName calls and one FindNumber run against the stored records. The names vector must
// hold the answers in the order asked, with an empty name for the number found neither on the PC
// nor on the card. The name stored as UTF-8 is found from its Unicode text, and a name with a
// comma comes back whole.
TEST_F(NumberLookupOnSimulatedCardTest, FindsWholeNumbersAndNamesInTheUimPhonebook) {
  Store("0 8610086123 Longer");
  Store("1 01062345678 \xe7\x8e\x8b\xe5\xb0\x8f\xe6\x98\x8e");  // Wang Xiaoming, UTF-8
  Store("2 10086 Help, desk");
  const QString wang = QStringLiteral(u"\u738b\u5c0f\u660e");

  std::vector<std::pair<QString, QString>> names;
  for (const char* number : {"62345678", "10086", "13800138000"}) {
    lookup_.FindName(QString::fromLatin1(number),
                     [&, number](const QString& name) { names.emplace_back(QString::fromLatin1(number), name); });
  }
  std::optional<QString> number;
  lookup_.FindNumber(wang, [&](const QString& found) { number = found; });

  EXPECT_EQ(names, (std::vector<std::pair<QString, QString>>{{"62345678", wang},
                                                             {"10086", "Help, desk"},
                                                             {"13800138000", ""}}));
  EXPECT_EQ(number, QStringLiteral("01062345678"));
}

}  // namespace
}  // namespace k2760
