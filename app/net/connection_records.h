// The connection records (NetLog) the dial-up manager keeps.
#pragma once

namespace k2760 {

class Database;

// "Select Max(id) from NetLog where bDel=0": the current connection record's id, 0 when there is
// none, -1 on failure.
int LastConnectionId(Database& database);

}  // namespace k2760
