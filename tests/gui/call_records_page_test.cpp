// The call records page over a real database: search, the empty list, deleting with its
// question, and the buttons another feature provides.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "calls/call_records.h"
#include "calls/call_records_model.h"
#include "calls/pages/call_records_page.h"
#include "gui_test_support.h"

namespace k2760 {
namespace {

using guitest::MainWindowHarness;

// Parameterized on the language (1 English, 0 Chinese). Each test gets its own harness and
// database with three received calls from the same second, one of them from a hidden caller.
class CallRecordsPageTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_EQ(h_.database.Open(h_.workDir.filePath(QStringLiteral("k2760.db"))), 0);
    for (const char* tel : {"13800138000", "10086", ""}) {
      ASSERT_EQ(h_.database.Execute(
                    QStringLiteral("INSERT INTO TelLog (dtDate,cTel,iAction,iErrCode,iTime) "
                                   "VALUES ('24-03-05 10:00:00',?,2,0,42)"),
                    {QString::fromLatin1(tel)}),
                0);
    }
  }

  // Each call builds a new page over the same `records_` and `filter_`. That shared filter is how
  // a later page shows the kind and dates chosen on an earlier one.
  std::unique_ptr<CallRecordsPage> Page() {
    return std::make_unique<CallRecordsPage>(h_.context, h_.links, records_, filter_);
  }

  // Declared before `records_`, which binds to its database, so the harness exists first.
  MainWindowHarness h_{GetParam()};
  CallRecords records_{h_.database};
  CallRecordFilter filter_{CallKind::Received, QDate(2024, 3, 1), QDate(2024, 3, 5)};
};

TEST_P(CallRecordsPageTest, ListsTheCallsOfTheKindAndKeepsTheSearchAcrossVisits) {
  const bool english = GetParam() == 1;
  auto page = Page();
  EXPECT_EQ(page->Model()->rowCount(), 3);
  EXPECT_FALSE(page->NoRecordLabel()->isVisibleTo(page.get()));
  EXPECT_EQ(page->KindSelector()->currentText(), english ? "Received" : "已接来电");
  EXPECT_EQ(page->SearchButton()->text(), english ? "Search" : "查询");

  // Switching the kind to Dialled and searching finds none of the three received calls, so the
  // list is empty and the no-record label shows.
  page->KindSelector()->setCurrentIndex(static_cast<int>(CallKind::Dialled));
  page->Search();
  EXPECT_EQ(page->Model()->rowCount(), 0);
  EXPECT_TRUE(page->NoRecordLabel()->isVisibleTo(page.get()));
  EXPECT_EQ(page->NoRecordLabel()->text(), english ? "No Record" : "没有记录");

  page.reset();
  auto again = Page();  // pages are built afresh on every visit
  EXPECT_EQ(again->KindSelector()->currentIndex(), static_cast<int>(CallKind::Dialled));
  EXPECT_EQ(again->ToDate()->date(), QDate(2024, 3, 5));
}

TEST_P(CallRecordsPageTest, DeletesTheSelectedRowsAfterAskingAndOnlyThem) {
  const bool english = GetParam() == 1;
  auto page = Page();
  // With nothing selected, the page shows a message and asks no question.
  page->DeleteSelected();
  ASSERT_EQ(h_.prompter.messages.size(), 1);
  EXPECT_EQ(h_.prompter.messages.back(),
            english ? "Please choose one record to delete!" : "请选择要删除的记录!");

  page->List()->selectRow(0);
  // A Cancel answer keeps all three rows. A confirming answer deletes only the selected row, and
  // the table count confirms that the other two calls from that second survive.
  h_.prompter.answers = {false};
  page->DeleteSelected();
  EXPECT_EQ(page->Model()->rowCount(), 3) << "Cancel keeps them";
  h_.prompter.answers = {true};
  page->DeleteSelected();
  EXPECT_EQ(page->Model()->rowCount(), 2);
  EXPECT_EQ(h_.prompter.questions.back(),
            english ? "Are you sure to delete selected record?" : "确定要删除所选记录吗?");
  std::unique_ptr<Recordset> left = h_.database.Query(QStringLiteral("SELECT COUNT(*) FROM TelLog"));
  ASSERT_TRUE(left);
  EXPECT_EQ(left->GetValue(0).toInt(), 2) << "the other calls of the same second stay";
}

TEST_P(CallRecordsPageTest, ButtonsForOtherFeaturesWaitForThem) {
  // As before the features offer their pages.
  h_.links.callPage = nullptr;
  h_.links.composer = nullptr;
  h_.links.contactEditor = nullptr;
  auto page = Page();
  EXPECT_FALSE(page->RingBackButton()->isEnabled());
  EXPECT_FALSE(page->SendMessageButton()->isEnabled());
  EXPECT_FALSE(page->SavePhoneButton()->isEnabled());
  EXPECT_TRUE(page->DeleteButton()->isEnabled());

  // A local opener that records each number it is asked to call.
  struct CallPage final : CallPageOpener {
    void OpenCallPage(const QString& number) override { opened << number; }
    QStringList opened;
  } callPage;
  h_.links.callPage = &callPage;
  auto linked = Page();
  ASSERT_TRUE(linked->RingBackButton()->isEnabled());
  // The hidden caller's row rings back with an empty number, not "Unknown Call".
  for (int row = 0; row < linked->Model()->rowCount(); ++row) {
    // Clearing before selecting makes each RingBack see exactly one row. Three rows give three
    // numbers, including an empty one.
    linked->List()->selectionModel()->clearSelection();
    linked->List()->selectRow(row);
    linked->RingBack();
  }
  EXPECT_EQ(callPage.opened.size(), 3);
  EXPECT_TRUE(callPage.opened.contains(QString())) << callPage.opened.join(',').toStdString();
  EXPECT_TRUE(callPage.opened.contains(QStringLiteral("10086")));
  // Clears the link before `callPage`, a local, is destroyed, so the harness keeps no pointer to
  // it.
  h_.links.callPage = nullptr;
}

// Every test in the suite runs once per language.
INSTANTIATE_TEST_SUITE_P(BothLanguages, CallRecordsPageTest, ::testing::Values(1, 0));

}  // namespace
}  // namespace k2760
