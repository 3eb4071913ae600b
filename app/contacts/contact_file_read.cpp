/*
 * Finds the first byte of data that is not part of a well-formed UTF-8 sequence.
 */
#include "contacts/contact_file_read.h"

namespace k2760 {

qsizetype FirstNonUtf8Byte(const QByteArray& bytes) {
  qsizetype i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const int trailing = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2
                                         : (lead & 0xF8) == 0xF0 ? 3 : -1;
    // Leads C0 and C1 are refused, as they could only begin an overlong two-byte form.
    if (trailing < 0 || (trailing == 1 && lead < 0xC2)) return i;
    for (int k = 1; k <= trailing; ++k) {
      // A sequence cut short by the end of data or by a non-continuation byte reports its lead
      // byte's offset.
      if (i + k >= bytes.size() || (static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return i;
    }
    i += 1 + trailing;
  }
  return -1;
}

}  // namespace k2760
