// Gives freed heap memory back to the system (malloc_trim), the housekeeping the main window
// runs every iSec seconds while bMem is set.
#pragma once

namespace k2760 {

void TrimWorkingSet();

}  // namespace k2760
