// The lists of records the pages show (calls, connections, messages, contacts): whole rows are
// selected, several at a time, nothing is edited in place, no row numbers, the last column takes
// what is left.
#pragma once

#include <QString>

class QAbstractItemModel;
class QLabel;
class QTableView;
class QWidget;

namespace k2760 {

QTableView* NewRecordTable(QAbstractItemModel* model, QWidget* parent);

// A note centred in the table's empty area ("No Record"), hidden and shown by the page.
QLabel* AddEmptyTableNote(QTableView* table, const QString& text);

}  // namespace k2760
