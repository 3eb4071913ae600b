// The card's own call records: read by index, searched, deleted.
#include <string_view>

#include "call_record_answers.h"
#include "command_text.h"
#include "k2760.h"

namespace {

int32_t ReadCallRecord(const char* command_prefix, int32_t key, CardCallRecord* record) {
  if (record == nullptr) return K2760_BAD_ARGUMENT;
  char command[k2760::kCommandSize];
  if (!k2760::FormatCommand(command, "%s%d\r", command_prefix, key)) return K2760_BAD_ARGUMENT;
  return k2760::QueryCommand(command, [record](std::string_view answer) -> int32_t {
    return k2760::ParseCallRecord(answer, record);
  });
}

}  // namespace

// K2760_OK with the record filled, K2760_NO_RECORD when the card has no such record.
int32_t At_GetCallRec(int32_t index, CardCallRecord* record) {
  return ReadCallRecord("AT$HTRDCL=", index, record);
}

// The card answers a search with a "$HTRDCL:" line, read as At_GetCallRec reads it.
int32_t At_SearchCallRec(int32_t key, CardCallRecord* record) {
  return ReadCallRecord("AT$HTSRCL=", key, record);
}

// ---> AT$HTLDCL=3     <--- OK
int32_t At_DelCallRec(int32_t index) { return k2760::SendCommand("AT$HTLDCL=%d\r", index); }
