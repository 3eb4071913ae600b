#include "contacts/contact_keys.h"

#include "core/database.h"

namespace k2760 {

int MaxContactKey(Database& database) {
  std::unique_ptr<Recordset> row = database.Query(QStringLiteral("SELECT MAX(iSqn) FROM Wab"));
  if (!row || row->IsEof()) return -1;
  return row->GetValue(0).toInt();  // an empty table's NULL maximum counts as 0
}

}  // namespace k2760
