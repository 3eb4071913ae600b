/*
 * Serves the call records to a table view 100 rows at a time. Search records the filter and resets
 * the list to the first page. As the view scrolls, fetchMore reads the next page from offset
 * read_, until a page comes back short and sets exhausted_. RemoveIds drops rows whose records
 * were deleted and pulls read_ back, so later offsets still line up with the database. The Type
 * column shows the filter's kind, since every row was read under it.
 */
#include "calls/call_records_model.h"

#include "core/twin_text.h"

#include <algorithm>

namespace k2760 {
namespace {

constexpr TwinText kKindNames[] = {{"Received", "已接来电"}, {"Dialled", "已拨电话"}, {"Missed", "未接来电"}};
constexpr TwinText kColumnTitles[] = {
    {"Begin time", "开始时间"}, {"Phone", "电话"}, {"Person", "联系人"},
    {"Length", "时长"},         {"Type", "类型"},
};
constexpr TwinText kUnknownCall = {"Unknown Call", "未知呼叫"};

}  // namespace

CallRecordsModel::CallRecordsModel(const CallRecords& records, bool english, QObject* parent)
    : QAbstractTableModel(parent), records_(records), english_(english) {}

QString CallRecordsModel::KindName(CallKind kind, bool english) {
  // Indexes by the enum's value, so kKindNames must keep the order Received, Dialled, Missed.
  return Pick(kKindNames[static_cast<int>(kind)], english);
}

QString CallRecordsModel::UnknownCallText(bool english) { return Pick(kUnknownCall, english); }

void CallRecordsModel::Search(const CallRecordFilter& filter) {
  beginResetModel();
  filter_ = filter;
  rows_ = records_.Read(filter_, 0, kPageRows);
  read_ = static_cast<int>(rows_.size());
  // A full page of 100 rows means more may follow; a page of 37 means the list is complete.
  exhausted_ = read_ < kPageRows;
  endResetModel();
}

const CallRecordRow* CallRecordsModel::RowAt(int row) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
  return &rows_[static_cast<std::size_t>(row)];
}

void CallRecordsModel::RemoveIds(const std::vector<std::int64_t>& ids) {
  // Walks from the end, so erasing a row does not shift the rows still to be checked.
  for (int row = static_cast<int>(rows_.size()) - 1; row >= 0; --row) {
    if (std::find(ids.begin(), ids.end(), rows_[static_cast<std::size_t>(row)].id) == ids.end()) {
      continue;
    }
    // With 200 rows read and 3 removed, the next page starts at offset 197.
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
    // The rows still to come moved up by one in the database.
    --read_;
  }
}

int CallRecordsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CallRecordsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant CallRecordsModel::data(const QModelIndex& index, int role) const {
  const CallRecordRow* row = RowAt(index.row());
  if (row == nullptr) return {};
  // Every cell of a listed row is centred.
  if (role == Qt::TextAlignmentRole) return Qt::AlignCenter;
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case kBeginColumn: return row->begin;
    case kPhoneColumn: return row->number.isEmpty() ? UnknownCallText(english_) : row->number;
    case kPersonColumn: return row->name;
    case kLengthColumn: return row->seconds;
    case kTypeColumn: return KindName(filter_.kind, english_);
    default: return {};
  }
}

QVariant CallRecordsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= kColumnCount) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  return Pick(kColumnTitles[section], english_);
}

bool CallRecordsModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && !exhausted_;
}

void CallRecordsModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  std::vector<CallRecordRow> more = records_.Read(filter_, read_, kPageRows);
  // Set before the empty check, so an empty page also stops further fetches.
  exhausted_ = static_cast<int>(more.size()) < kPageRows;
  if (more.empty()) return;
  const int first = static_cast<int>(rows_.size());
  // The view is told of the new range before the rows are appended, as the model's insert protocol
  // requires.
  beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
  read_ += static_cast<int>(more.size());
  for (CallRecordRow& row : more) rows_.push_back(std::move(row));
  endInsertRows();
}

}  // namespace k2760
