// The network records page over a real database: the query with its empty list, hiding records
// after the question, the summary, erasing everything, in both languages.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "gui_test_support.h"
#include "net/net_records.h"
#include "net/net_records_model.h"
#include "net/pages/net_records_page.h"

namespace k2760 {
namespace {

using guitest::MainWindowHarness;

// Each test starts from the three NetLog rows inserted in SetUp, and the charge rate is 0.005.
class NetRecordsPageTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_EQ(h_.database.Open(h_.workDir.filePath(QStringLiteral("k2760.db"))), 0);
    h_.settings.netTip = 0.005f;
    // Two connections that started in the same second, and a later one.
    for (const char* date : {"24-03-05 10:00:00", "24-03-05 10:00:00", "24-03-05 18:30:00"}) {
      // Every row carries 600000 received and 400000 sent, which the charge and total columns
      // below turn into fixed numbers.
      ASSERT_EQ(h_.database.Execute(QStringLiteral("INSERT INTO NetLog (dtDate,cTime,cRecv,cSend) "
                                                   "VALUES (?,60,600000,400000)"),
                                    {QString::fromLatin1(date)}),
                0);
    }
  }

  // Each call builds a new page over the same records and filter members, so the filter's dates
  // outlive any one page.
  std::unique_ptr<NetRecordsPage> Page() {
    return std::make_unique<NetRecordsPage>(h_.context, records_, filter_);
  }

  // Counts the rows not hidden (bDel=0) straight from the database; -1 if the query fails.
  int Shown() {
    std::unique_ptr<Recordset> rows =
        h_.database.Query(QStringLiteral("SELECT COUNT(*) FROM NetLog WHERE bDel=0"));
    return rows ? rows->GetValue(0).toInt() : -1;
  }

  bool English() const { return GetParam() == 1; }
  QString Text(const char* english, const char* chinese) const {
    return QString::fromUtf8(English() ? english : chinese);
  }

  MainWindowHarness h_{GetParam()};
  NetRecords records_{h_.database};
  // The range is 1 to 5 March 2024 and all three rows fall on the 5th, so the To date must take in
  // the whole of that day.
  NetRecordFilter filter_{QDate(2024, 3, 1), QDate(2024, 3, 5)};
};

TEST_P(NetRecordsPageTest, ListsTheRangeAndKeepsItAcrossVisits) {
  auto page = Page();
  EXPECT_EQ(page->objectName(), "netRecordsPage");
  EXPECT_EQ(page->Model()->rowCount(), 3) << "the To day whole";
  EXPECT_FALSE(page->NoRecordLabel()->isVisibleTo(page.get()));
  EXPECT_EQ(page->QueryButton()->text(), Text("Query record", "查询记录"));
  EXPECT_EQ(page->DeleteButton()->text(), Text("Delete record", "删除记录"));
  EXPECT_EQ(page->EraseButton()->text(), Text("Initialization", "初始化"));
  EXPECT_EQ(page->TotalsButton()->text(), Text("Current total", "当前总计"));
  EXPECT_EQ(page->Model()->headerData(NetRecordsModel::kLengthColumn, Qt::Horizontal).toString(),
            Text("Length(sec)", "时长(秒)"));
  // 600000 + 400000 = 1000000 bytes is 1000 in thousands, and 1000 × 0.005 gives 5.00.
  EXPECT_EQ(page->Model()
                ->data(page->Model()->index(0, NetRecordsModel::kChargeColumn))
                .toString()
                .trimmed(),
            "5.00");

  // No row falls between 6 and 9 March.
  page->FromDate()->setDate(QDate(2024, 3, 6));
  page->ToDate()->setDate(QDate(2024, 3, 9));
  page->QueryButton()->click();
  EXPECT_EQ(page->Model()->rowCount(), 0);
  EXPECT_TRUE(page->NoRecordLabel()->isVisibleTo(page.get()));
  EXPECT_EQ(page->NoRecordLabel()->text(), Text("No Record", "没有记录"));

  page.reset();
  // The new page shows 6–9 March because the query stored those dates in the shared filter.
  auto again = Page();  // pages are built afresh on every visit
  EXPECT_EQ(again->FromDate()->date(), QDate(2024, 3, 6));
  EXPECT_EQ(again->ToDate()->date(), QDate(2024, 3, 9));
  EXPECT_EQ(again->Model()->rowCount(), 0);
}

TEST_P(NetRecordsPageTest, HidesTheSelectedRecordsByIdAfterAsking) {
  auto page = Page();
  page->DeleteRecords();
  ASSERT_EQ(h_.prompter.messages.size(), 1);
  EXPECT_EQ(h_.prompter.messages.back(),
            Text("Please choose one record to delete!", "请选择要删除的记录!"));

  // Rows 1 and 2 are the two of 10:00:00; hiding one of them leaves the other.
  page->List()->selectRow(1);
  h_.prompter.answers = {false};
  page->DeleteRecords();
  EXPECT_EQ(page->Model()->rowCount(), 3) << "Cancel keeps it";
  EXPECT_EQ(h_.prompter.questions.back(),
            Text("Are you sure to delete this record?", "确定要删除这条记录吗?"));
  h_.prompter.answers = {true};
  page->DeleteRecords();
  EXPECT_EQ(page->Model()->rowCount(), 2);
  EXPECT_EQ(Shown(), 2) << "the other record of the same second stays";

  // Both remaining rows are hidden after a single Yes.
  page->List()->selectAll();
  h_.prompter.answers = {true};
  page->DeleteButton()->click();
  EXPECT_EQ(page->Model()->rowCount(), 0);
  EXPECT_TRUE(page->NoRecordLabel()->isVisibleTo(page.get()));
  page->QueryRecords();
  EXPECT_EQ(page->Model()->rowCount(), 0) << "hidden records come back in no later query";

  // With an empty list the page answers "No Record" instead of asking for a choice.
  page->DeleteRecords();
  EXPECT_EQ(h_.prompter.messages.back(), Text("No Record", "没有记录"));
  // All three rows are still in the table, only marked hidden.
  std::unique_ptr<Recordset> kept = h_.database.Query(QStringLiteral("SELECT COUNT(*) FROM NetLog"));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->GetValue(0).toInt(), 3) << "hidden, not deleted";
}

TEST_P(NetRecordsPageTest, SummaryTitlesAreNotRecordsAndHidingItsLatestReadsItAgain) {
  auto page = Page();
  // The summary has four rows: a title, the latest connection, a title, and the totals.
  page->TotalsButton()->click();
  NetRecordsModel* model = page->Model();
  ASSERT_EQ(model->rowCount(), 4);
  EXPECT_FALSE(page->NoRecordLabel()->isVisibleTo(page.get()));
  EXPECT_EQ(model->data(model->index(0, 0)).toString(), Text("Lately connect info", "最近连接信息"));
  EXPECT_EQ(model->data(model->index(2, 0)).toString(), Text("Current total", "当前总计"));
  // Three rows of 1000 each give a total of 3000.
  EXPECT_EQ(model->data(model->index(3, NetRecordsModel::kTotalColumn)).toString(), "3000");

  page->List()->selectRow(0);
  page->DeleteRecords();
  EXPECT_EQ(h_.prompter.messages.back(),
            Text("Please choose one record to delete!", "请选择要删除的记录!"))
      << "a title line is no record";
  EXPECT_EQ(Shown(), 3);

  // Row 1 is the latest connection; hiding it reloads the summary, so the next latest appears and
  // the total drops to 2000.
  page->List()->selectRow(1);
  h_.prompter.answers = {true};
  page->DeleteRecords();
  EXPECT_EQ(Shown(), 2);
  ASSERT_EQ(model->rowCount(), 4);
  EXPECT_EQ(model->data(model->index(1, 0)).toString(), "24-03-05 10:00:00") << "the next latest";
  EXPECT_EQ(model->data(model->index(3, NetRecordsModel::kTotalColumn)).toString(), "2000");
}

TEST_P(NetRecordsPageTest, InitializationErasesEverythingOnlyAfterOk) {
  auto page = Page();
  // Erasing asks its own question, and No keeps everything.
  h_.prompter.answers = {false};
  page->EraseButton()->click();
  EXPECT_EQ(h_.prompter.questions.back(),
            Text("Are you sure to delete all record?", "确定要删除全部记录吗?"));
  EXPECT_EQ(page->Model()->rowCount(), 3);
  EXPECT_EQ(Shown(), 3);

  h_.prompter.answers = {true};
  // After Yes the rows are removed from the table, not just hidden: the count over all rows is 0.
  page->EraseButton()->click();
  EXPECT_EQ(page->Model()->rowCount(), 0);
  EXPECT_TRUE(page->NoRecordLabel()->isVisibleTo(page.get()));
  std::unique_ptr<Recordset> left = h_.database.Query(QStringLiteral("SELECT COUNT(*) FROM NetLog"));
  ASSERT_TRUE(left);
  EXPECT_EQ(left->GetValue(0).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, NetRecordsPageTest, ::testing::Values(1, 0));

}  // namespace
}  // namespace k2760
