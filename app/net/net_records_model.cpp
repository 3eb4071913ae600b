/*
 * Table model for the records page with two modes. Query loads the first page of rows for a
 * filter, and Qt's canFetchMore and fetchMore pull further pages from offset read_ until a short
 * page marks the end. ShowTotals replaces the rows with a fixed summary: a title, the latest
 * record, a second title and the total. Refresh repeats whichever mode is active, using the stored
 * filter and rate. Forget drops hidden records from the loaded lines and keeps read_ equal to the
 * database offset of the next unread row. data shows start or title text in the first column and
 * figures only on record and total lines.
 */
#include "net/net_records_model.h"

#include "core/twin_text.h"

#include <algorithm>

namespace k2760 {
namespace {

// Decimal kilobytes and truncating division: 2,500 bytes shows as 2 KB, and 999 bytes as 0.
constexpr std::uint64_t kBytesPerKilobyte = 1000;

// Array order must match the column index constants, because headerData indexes it by section.
constexpr TwinText kColumnTitles[] = {
    {"Begin time", "开始时间"}, {"Length(sec)", "时长(秒)"},  {"Down(KB)", "下行(KB)"},
    {"Up(KB)", "上行(KB)"},     {"Total(KB)", "合计(KB)"},    {"Charge(RMB)", "费用(元)"},
};
constexpr TwinText kNoRecord = {"No Record", "没有记录"};
constexpr TwinText kLatestTitle = {"Lately connect info", "最近连接信息"};
constexpr TwinText kTotalTitle = {"Current total", "当前总计"};
constexpr TwinText kTotalRange = {"[%1] to [%2]", "[%1] 至 [%2]"};

std::vector<NetRecordLine> RecordLines(std::vector<NetRecordRow> rows) {
  std::vector<NetRecordLine> lines;
  lines.reserve(rows.size());
  for (NetRecordRow& row : rows) {
    // Record lines leave firstDay and lastDay empty; only Total lines fill them.
    lines.push_back({NetRecordLine::Kind::Record, std::move(row), {}, {}});
  }
  return lines;
}

}  // namespace

NetRecordsModel::NetRecordsModel(const NetRecords& records, bool english, QObject* parent)
    : QAbstractTableModel(parent), records_(records), english_(english) {}

QString NetRecordsModel::NoRecordText(bool english) { return Pick(kNoRecord, english); }

std::uint64_t NetRecordsModel::Kilobytes(std::uint64_t bytes) { return bytes / kBytesPerKilobyte; }

// The charge is computed from whole kilobytes and padded to width 10. For example, 1,500 KB at
// rate 0.5 gives "    750.00".
QString NetRecordsModel::ChargeText(std::uint64_t kilobytes, float rate) {
  // In double: a float's 24-bit mantissa would round a month's kilobytes.
  return QString::asprintf("%10.2f", static_cast<double>(kilobytes) * static_cast<double>(rate));
}

void NetRecordsModel::Query(const NetRecordFilter& filter, float rate) {
  beginResetModel();
  filter_ = filter;
  rate_ = rate;
  totals_ = false;
  lines_ = RecordLines(records_.Read(filter_, 0, kPageRows));
  read_ = static_cast<int>(lines_.size());
  // A page shorter than kPageRows means the filter has no more rows, so canFetchMore turns false.
  exhausted_ = read_ < kPageRows;
  endResetModel();
}

void NetRecordsModel::ShowTotals(float rate) {
  beginResetModel();
  rate_ = rate;
  totals_ = true;
  lines_ = SummaryLines();
  // Marking the model exhausted keeps fetchMore from appending records beneath the summary.
  read_ = 0;
  exhausted_ = true;
  endResetModel();
}

void NetRecordsModel::Refresh() {
  if (totals_) {
    ShowTotals(rate_);
  } else {
    Query(filter_, rate_);
  }
}

std::vector<NetRecordLine> NetRecordsModel::SummaryLines() const {
  using Kind = NetRecordLine::Kind;
  std::vector<NetRecordLine> lines;
  lines.push_back({Kind::LatestTitle, {}, {}, {}});
  if (std::optional<NetRecordRow> latest = records_.Latest()) {
    lines.push_back({Kind::Record, std::move(*latest), {}, {}});
  } else {
    lines.push_back({Kind::NoRecord, {}, {}, {}});
  }
  lines.push_back({Kind::TotalTitle, {}, {}, {}});
  const std::optional<NetTotals> totals = records_.Totals();
  // A failed Totals query and zero records both show the No Record line.
  if (totals && totals->records > 0) {
    // The sums go into record.figures, so data reads Total lines the same way as Record lines.
    NetRecordLine sum{Kind::Total, {}, totals->firstDay, totals->lastDay};
    sum.record.figures = totals->figures;
    lines.push_back(std::move(sum));
  } else {
    lines.push_back({Kind::NoRecord, {}, {}, {}});
  }
  return lines;
}

const NetRecordLine* NetRecordsModel::LineAt(int row) const {
  if (row < 0 || row >= static_cast<int>(lines_.size())) return nullptr;
  return &lines_[static_cast<std::size_t>(row)];
}

bool NetRecordsModel::HasRecords() const {
  return std::any_of(lines_.begin(), lines_.end(), [](const NetRecordLine& line) {
    return line.kind == NetRecordLine::Kind::Record;
  });
}

void NetRecordsModel::Forget(const std::vector<std::int64_t>& ids) {
  if (ids.empty()) return;
  // In summary mode, hiding changes the latest record and the sums, so the whole summary is
  // rebuilt.
  if (totals_) {
    Refresh();
    return;
  }
  // Walking backwards keeps the indexes of rows not yet checked valid while rows are erased. For
  // example, with 200 rows read and 3 hidden, the next page starts at offset 197.
  for (int row = static_cast<int>(lines_.size()) - 1; row >= 0; --row) {
    if (std::find(ids.begin(), ids.end(), lines_[static_cast<std::size_t>(row)].record.id) ==
        ids.end()) {
      continue;
    }
    beginRemoveRows({}, row, row);
    lines_.erase(lines_.begin() + row);
    endRemoveRows();
    // The records still to come moved up by one in the database.
    --read_;
  }
}

int NetRecordsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

int NetRecordsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QString NetRecordsModel::BeginText(const NetRecordLine& line) const {
  using Kind = NetRecordLine::Kind;
  switch (line.kind) {
    case Kind::Record: return line.record.begin;
    case Kind::LatestTitle: return Pick(kLatestTitle, english_);
    case Kind::TotalTitle: return Pick(kTotalTitle, english_);
    case Kind::Total: return Pick(kTotalRange, english_).arg(line.firstDay, line.lastDay);
    case Kind::NoRecord: return NoRecordText(english_);
  }
  return {};
}

QVariant NetRecordsModel::FigureData(const NetFigures& figures, int column) const {
  const std::uint64_t down = Kilobytes(figures.receivedBytes);
  const std::uint64_t up = Kilobytes(figures.sentBytes);
  switch (column) {
    case kLengthColumn: return QVariant::fromValue(static_cast<qlonglong>(figures.seconds));
    case kDownColumn: return QVariant::fromValue(static_cast<qulonglong>(down));
    case kUpColumn: return QVariant::fromValue(static_cast<qulonglong>(up));
    case kTotalColumn: return QVariant::fromValue(static_cast<qulonglong>(down + up));
    case kChargeColumn: return ChargeText(down + up, rate_);
    default: return {};
  }
}

QVariant NetRecordsModel::data(const QModelIndex& index, int role) const {
  const NetRecordLine* line = LineAt(index.row());
  if (line == nullptr) return {};
  // Every cell of an existing line is centred, whatever its column or kind.
  if (role == Qt::TextAlignmentRole) return Qt::AlignCenter;
  if (role != Qt::DisplayRole) return {};
  if (index.column() == kBeginColumn) return BeginText(*line);
  const bool hasFigures =
      line->kind == NetRecordLine::Kind::Record || line->kind == NetRecordLine::Kind::Total;
  // Title and No Record lines leave the figure columns empty.
  return hasFigures ? FigureData(line->record.figures, index.column()) : QVariant();
}

QVariant NetRecordsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= kColumnCount) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  return Pick(kColumnTitles[section], english_);
}

bool NetRecordsModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && !exhausted_;
}

void NetRecordsModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  std::vector<NetRecordLine> more = RecordLines(records_.Read(filter_, read_, kPageRows));
  // Set before the empty check, so an empty page also ends fetching.
  exhausted_ = static_cast<int>(more.size()) < kPageRows;
  if (more.empty()) return;
  const int first = static_cast<int>(lines_.size());
  beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
  // read_ grows by the rows actually added, so the next fetch starts right after them.
  read_ += static_cast<int>(more.size());
  for (NetRecordLine& line : more) lines_.push_back(std::move(line));
  endInsertRows();
}

}  // namespace k2760
