// Reading the answer of the card's call-record commands. A pure function over the answer text; it
// fills the record only when every field it needs is there.
#pragma once

#include <cstdint>
#include <string_view>

#include "k2760.h"

namespace k2760 {

// ---> AT$HTRDCL=3     <--- $HTRDCL:1,13012345678,35,0612
// ---> AT$HTRDCL=9     <--- $HTRDCL:NONE              (no such record)
// K2760_OK with the record filled; K2760_NO_RECORD (record untouched) when the first field
// begins with 'N'; K2760_BAD_ARGUMENT (record untouched) when a field is missing.
int32_t ParseCallRecord(std::string_view answer, CardCallRecord* record);

}  // namespace k2760
