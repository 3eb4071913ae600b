// A mailbox as a list: the rows of one box, newest first, read a page at a time as the view
// scrolls (canFetchMore / fetchMore), so a box of a hundred thousand messages shows its first
// screen at once. Inbox and Outbox show the other party's contact name (from a look-up that
// never asks the card) or number; the row's state (read, unread, sent, failed) is StateRole
// for the page to draw its icon.
#pragma once

#include "messages/mailbox.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <functional>
#include <vector>

namespace k2760 {

class MailboxModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using Names = std::function<QString(const QString& number)>;
  static constexpr int kPageRows = 100;
  static constexpr int StateRole = Qt::UserRole;

  // Inbox and Outbox: icon, From/To, Data/Time, content. Drafts: Data/Time, content.
  enum Column { kIconColumn, kPartyColumn, kDateColumn, kContentColumn, kColumnCount };
  enum DraftColumn { kDraftDateColumn, kDraftContentColumn, kDraftColumnCount };

  MailboxModel(const Mailbox& mailbox, MailboxKind kind, Names names, bool english,
               QObject* parent = nullptr);

  MailboxKind Kind() const { return kind_; }
  // Reads the box afresh from its newest row.
  void Load();
  // New names (the UIM copy was read): the rows show them at once.
  void SetNames(Names names);
  const MailboxRow* RowAt(int row) const;
  // What the row's party column shows.
  QString PartyAt(int row) const;
  // The row was marked read.
  void SetRead(int row);
  void RemoveIds(const std::vector<std::int64_t>& ids);
  void Clear();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  struct Row {
    MailboxRow row;
    QString party;  // name or number
  };
  Row Shown(MailboxRow row) const;

  const Mailbox& mailbox_;
  const MailboxKind kind_;
  Names names_;
  const bool english_;
  std::vector<Row> rows_;
  bool exhausted_ = true;
};

}  // namespace k2760
