/*
 * Calls malloc_trim with no padding kept at the top of the heap.
 */
#include "platform/working_set.h"

#include <malloc.h>

namespace k2760 {

void TrimWorkingSet() { malloc_trim(0); }

}  // namespace k2760
