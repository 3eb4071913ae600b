/*
 * Creates the read-only, row-selecting tables that list records, and lays a centred note over a
 * table's viewport for when it is empty.
 */
#include "ui/record_table.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace k2760 {

QTableView* NewRecordTable(QAbstractItemModel* model, QWidget* parent) {
  auto* table = new QTableView(parent);
  table->setModel(model);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  return table;
}

QLabel* AddEmptyTableNote(QTableView* table, const QString& text) {
  // The note is visible from the start; showing and hiding it as rows come and go is left to the
  // page.
  auto* note = new QLabel(text, table->viewport());
  note->setAlignment(Qt::AlignCenter);
  // Laid out in the table's viewport, so it stays centred whatever the table's size.
  auto* layout = new QVBoxLayout(table->viewport());
  layout->addWidget(note);
  return note;
}

}  // namespace k2760
