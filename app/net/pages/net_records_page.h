// The network records page (Expand → "Net record"): the connections of a range of days, or the
// summary of the latest connection and of all shown ones, with Query record, Delete record
// (hides the chosen records), Initialization (erases every record) and Current total. Thin: the
// list is the NetRecordsModel, the last range is kept by the dial-up feature.
#pragma once

#include "net/net_records.h"

#include <QWidget>

#include <cstdint>
#include <vector>

class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;

namespace k2760 {

class NetRecordsModel;
struct AppContext;

class NetRecordsPage : public QWidget {
  Q_OBJECT

 public:
  // `filter` is the last query, kept by the feature across visits; the page updates it.
  NetRecordsPage(AppContext& context, const NetRecords& records, NetRecordFilter& filter,
                 QWidget* parent = nullptr);

  // Pieces the tests use.
  QDateEdit* FromDate() const { return from_; }
  QDateEdit* ToDate() const { return to_; }
  QTableView* List() const { return list_; }
  NetRecordsModel* Model() const { return model_; }
  QLabel* NoRecordLabel() const { return noRecord_; }
  QPushButton* QueryButton() const { return query_; }
  QPushButton* DeleteButton() const { return delete_; }
  QPushButton* EraseButton() const { return erase_; }
  QPushButton* TotalsButton() const { return totals_; }

  void QueryRecords();
  void DeleteRecords();
  void EraseAll();
  void ShowTotals();

 private:
  QString Text(const char* english, const char* chinese) const;
  void Tell(const QString& text) const;
  // The ids of the selected connection records (title and sum lines have none).
  std::vector<std::int64_t> SelectedIds() const;
  void ShowNoRecordLabel();

  AppContext& context_;
  const NetRecords& records_;
  NetRecordFilter& filter_;
  NetRecordsModel* model_;
  QDateEdit* from_;
  QDateEdit* to_;
  QTableView* list_;
  QLabel* noRecord_;
  QPushButton* query_;
  QPushButton* delete_;
  QPushButton* erase_;
  QPushButton* totals_;
};

}  // namespace k2760
