// The refusals every feature gives when the card is busy with something else: one wording for
// calls, messages, contacts and going online.
#pragma once

#include "core/twin_text.h"

namespace k2760 {

inline constexpr TwinText kDisconnectFirstText{"Please disconnect to the internet first!",
                                               "请先断开网络连接!"};
inline constexpr TwinText kPinLockedText{"PIN locked.Please open PIN first!",
                                         "PIN码已锁定,请先解锁PIN码!"};

}  // namespace k2760
