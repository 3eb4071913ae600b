// The network records list, in one of two views: the shown connections of a range of days,
// newest first, read a page at a time as the view scrolls (canFetchMore / fetchMore); or the
// summary, a title line "Lately connect info" over the latest connection and a title line
// "Current total" over the sums of all shown connections. Kilobytes are whole thousands of bytes,
// the charge is the kilobytes times the tariff per kilobyte.
#pragma once

#include "net/net_records.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <vector>

namespace k2760 {

struct NetRecordLine {
  enum class Kind { Record, LatestTitle, TotalTitle, Total, NoRecord };
  Kind kind = Kind::Record;
  NetRecordRow record;  // Record: the connection; Total: the sums in `figures`
  QString firstDay;     // Total: the dates of the first and the last connection summed
  QString lastDay;
};

class NetRecordsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column {
    kBeginColumn,
    kLengthColumn,
    kDownColumn,
    kUpColumn,
    kTotalColumn,
    kChargeColumn,
    kColumnCount
  };
  static constexpr int kPageRows = 100;

  NetRecordsModel(const NetRecords& records, bool english, QObject* parent = nullptr);

  // Lists the connections the filter selects, from the first page; `rate` is the charge per
  // kilobyte.
  void Query(const NetRecordFilter& filter, float rate);
  // Shows the summary.
  void ShowTotals(float rate);
  // Reads the view in force again.
  void Refresh();
  bool ShowsTotals() const { return totals_; }

  // The line behind a row; null outside the list.
  const NetRecordLine* LineAt(int row) const;
  // True when some line is a connection record.
  bool HasRecords() const;
  // Takes hidden records out of the list: a query's rows go; the summary is read again, as its
  // latest connection and its sums have changed.
  void Forget(const std::vector<std::int64_t>& ids);

  static QString NoRecordText(bool english);
  static std::uint64_t Kilobytes(std::uint64_t bytes);
  // The charge of that many kilobytes, "%10.2f": "      5.00" for 1000 kilobytes at 0.005.
  static QString ChargeText(std::uint64_t kilobytes, float rate);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  QString BeginText(const NetRecordLine& line) const;
  QVariant FigureData(const NetFigures& figures, int column) const;
  std::vector<NetRecordLine> SummaryLines() const;

  const NetRecords& records_;
  const bool english_;
  NetRecordFilter filter_;
  float rate_ = 0;
  bool totals_ = false;
  std::vector<NetRecordLine> lines_;
  int read_ = 0;           // records read from the database so far (hidden ones included)
  bool exhausted_ = true;  // the last read came back short, or the summary: nothing to fetch
};

}  // namespace k2760
