// Keys of the contacts kept on the PC (Wab.iSqn).
#pragma once

namespace k2760 {

class Database;

// "Select Max(iSqn) from Wab": the largest contact key, 0 for an empty table, -1 on failure.
int MaxContactKey(Database& database);

}  // namespace k2760
