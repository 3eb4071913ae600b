/*
 * A table model caching the rows of one box together with the party each row shows. Load reads the
 * first page afresh, and fetchMore adds later pages keyed on the last cached row, with exhausted_
 * ending the fetching once a short page arrives. Names are resolved when rows are added or the
 * look-up is replaced, not in data(). SetRead, RemoveIds and Clear change only the cache; the
 * matching database writes are made elsewhere.
 */
#include "messages/mailbox_model.h"

#include "core/twin_text.h"

#include <algorithm>

namespace k2760 {
namespace {

constexpr TwinText kFrom{"From", "发件人"};
constexpr TwinText kTo{"To", "收件人"};
constexpr TwinText kDate{"Data/Time", "日期/时间"};
constexpr TwinText kContent{"Content", "短信内容"};

}  // namespace

MailboxModel::MailboxModel(const Mailbox& mailbox, MailboxKind kind, Names names, bool english,
                           QObject* parent)
    : QAbstractTableModel(parent),
      mailbox_(mailbox),
      kind_(kind),
      names_(std::move(names)),
      english_(english) {}

MailboxModel::Row MailboxModel::Shown(MailboxRow row) const {
  // A name is looked up only when a look-up exists and the number is not empty, so draft rows (no
  // number) show an empty party.
  QString name = names_ && !row.number.isEmpty() ? names_(row.number) : QString();
  Row shown{std::move(row), {}};
  shown.party = name.isEmpty() ? shown.row.number : name;
  return shown;
}

void MailboxModel::Load() {
  beginResetModel();
  rows_.clear();
  for (MailboxRow& row : mailbox_.Read(kind_, std::nullopt, kPageRows))
    rows_.push_back(Shown(std::move(row)));
  // A full page of 100 keeps fetching possible; a box of exactly 100 rows then costs one more
  // read, which comes back empty and sets exhausted_.
  exhausted_ = static_cast<int>(rows_.size()) < kPageRows;
  endResetModel();
}

void MailboxModel::SetNames(Names names) {
  names_ = std::move(names);
  for (Row& row : rows_) row = Shown(std::move(row.row));
  // Drafts have no party column, so only Inbox and Outbox rows report the changed column.
  if (!rows_.empty() && kind_ != MailboxKind::kDraft) {
    emit dataChanged(index(0, kPartyColumn),
                     index(static_cast<int>(rows_.size()) - 1, kPartyColumn));
  }
}

const MailboxRow* MailboxModel::RowAt(int row) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
  return &rows_[static_cast<std::size_t>(row)].row;
}

QString MailboxModel::PartyAt(int row) const {
  return RowAt(row) != nullptr ? rows_[static_cast<std::size_t>(row)].party : QString();
}

void MailboxModel::SetRead(int row) {
  if (RowAt(row) == nullptr) return;
  rows_[static_cast<std::size_t>(row)].row.state = kReadMessage;
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void MailboxModel::RemoveIds(const std::vector<std::int64_t>& ids) {
  // Walking backwards means an erase never shifts a row that is still to be checked; each removal
  // is announced on its own.
  for (int row = static_cast<int>(rows_.size()) - 1; row >= 0; --row) {
    if (std::find(ids.begin(), ids.end(), rows_[static_cast<std::size_t>(row)].row.id) ==
        ids.end()) {
      continue;
    }
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
  }
}

void MailboxModel::Clear() {
  beginResetModel();
  rows_.clear();
  // Marking the empty model exhausted stops the view from fetching rows into a cleared box.
  exhausted_ = true;
  endResetModel();
}

int MailboxModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int MailboxModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return kind_ == MailboxKind::kDraft ? int{kDraftColumnCount} : int{kColumnCount};
}

QVariant MailboxModel::data(const QModelIndex& index, int role) const {
  const MailboxRow* row = RowAt(index.row());
  if (row == nullptr) return {};
  // The state is given for any column, so the page can draw its icon from whichever cell it
  // paints.
  if (role == StateRole) return row->state;
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  // The list shows one line of the text; the content view under it shows it whole.
  const QString content = role == Qt::DisplayRole
                              ? QString(row->content).replace(QLatin1Char('\n'), QLatin1Char(' '))
                              : row->content;
  if (kind_ == MailboxKind::kDraft) {
    switch (index.column()) {
      case kDraftDateColumn: return row->date;
      case kDraftContentColumn: return content;
      default: return {};
    }
  }
  switch (index.column()) {
    // The icon column returns nothing to display; its icon comes from StateRole.
    case kPartyColumn: return PartyAt(index.row());
    case kDateColumn: return row->date;
    case kContentColumn: return content;
    default: return {};
  }
}

QVariant MailboxModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  if (kind_ == MailboxKind::kDraft) {
    if (section == kDraftDateColumn) return Pick(kDate, english_);
    if (section == kDraftContentColumn) return Pick(kContent, english_);
    return {};
  }
  switch (section) {
    case kIconColumn: return QString();
    case kPartyColumn: return Pick(kind_ == MailboxKind::kInbox ? kFrom : kTo, english_);
    case kDateColumn: return Pick(kDate, english_);
    case kContentColumn: return Pick(kContent, english_);
    default: return {};
  }
}

bool MailboxModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && !exhausted_;
}

void MailboxModel::fetchMore(const QModelIndex& parent) {
  // With no cached rows there is no key to continue from, so nothing is read.
  if (!canFetchMore(parent) || rows_.empty()) return;
  const MailboxRow& last = rows_.back().row;
  std::vector<MailboxRow> more = mailbox_.Read(kind_, MailboxKey{last.date, last.id}, kPageRows);
  // exhausted_ is set before the empty check, so an empty page also ends further fetching.
  exhausted_ = static_cast<int>(more.size()) < kPageRows;
  if (more.empty()) return;
  const int first = static_cast<int>(rows_.size());
  beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
  for (MailboxRow& row : more) rows_.push_back(Shown(std::move(row)));
  endInsertRows();
}

}  // namespace k2760
