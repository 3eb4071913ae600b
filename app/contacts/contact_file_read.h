// What reading a contact file gives: every contact, or, for a file that is not well formed, the
// line where it goes wrong and no contact at all, so a bad file never half-imports.
#pragma once

#include "contacts/contact.h"

#include <QByteArray>
#include <QString>

namespace k2760 {

struct ContactFileRead {
  ContactList contacts;
  int errorLine = 0;  // 1-based; 0 when the file was read whole
  QString error;

  bool ok() const { return error.isEmpty(); }
  static ContactFileRead Failure(int line, QString message) {
    ContactFileRead read;
    read.errorLine = line;
    read.error = std::move(message);
    return read;
  }
};

// The longest logical line either format takes (a vCard line after unfolding, a CSV record):
// far above any contact, yet a runaway file is refused instead of filling memory.
inline constexpr qsizetype kMaxContactLineBytes = 1 << 20;

// The offset of the first byte that does not belong to a well-formed UTF-8 sequence; -1 when
// every byte does.
qsizetype FirstNonUtf8Byte(const QByteArray& bytes);

}  // namespace k2760
