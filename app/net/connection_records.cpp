#include "net/connection_records.h"

#include "core/database.h"

namespace k2760 {

int LastConnectionId(Database& database) {
  std::unique_ptr<Recordset> row =
      database.Query(QStringLiteral("SELECT MAX(id) FROM NetLog WHERE bDel=0"));
  if (!row || row->IsEof()) return -1;
  // NULL when no visible record exists: 0, so no caller updates some other row.
  return row->GetValue(0).toInt();
}

}  // namespace k2760
