// The call records list: the calls of the chosen kind and days, newest first, read a page at a
// time as the view scrolls (canFetchMore / fetchMore), so a hundred thousand records show their
// first screen at once. A row keeps its number as data; "Unknown Call" is only what a hidden
// caller's row shows.
#pragma once

#include "calls/call_records.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <vector>

namespace k2760 {

class CallRecordsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kBeginColumn, kPhoneColumn, kPersonColumn, kLengthColumn, kTypeColumn, kColumnCount };
  static constexpr int kPageRows = 100;

  CallRecordsModel(const CallRecords& records, bool english, QObject* parent = nullptr);

  // Lists the calls the filter selects, from the first page.
  void Search(const CallRecordFilter& filter);
  const CallRecordFilter& Filter() const { return filter_; }
  // The record behind a row; null outside the list.
  const CallRecordRow* RowAt(int row) const;
  // Takes the rows of these ids out of the list.
  void RemoveIds(const std::vector<std::int64_t>& ids);

  // The kind's name in the language in force: "Received", "Dialled", "Missed".
  static QString KindName(CallKind kind, bool english);
  // What a row with an empty number shows.
  static QString UnknownCallText(bool english);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  const CallRecords& records_;
  const bool english_;
  CallRecordFilter filter_;
  std::vector<CallRecordRow> rows_;
  int read_ = 0;           // rows read from the database so far (deleted ones included)
  bool exhausted_ = true;  // the last read came back short: nothing more to fetch
};

}  // namespace k2760
