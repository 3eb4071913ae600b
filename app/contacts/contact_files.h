// Contact files on disk, the format chosen by the file's extension: ".vcf" (vCard 3.0 written,
// 2.1 and 3.0 read) or ".csv". A file is written whole or not at all (a temporary file renamed
// over the target), and read whole before any contact is stored.
#pragma once

#include "contacts/contact_file_read.h"

#include <QString>

namespace k2760 {

enum class ContactFormat { kUnknown, kVCard, kCsv };

ContactFormat FormatOfFile(const QString& path);

// The largest file read: far above 250 card entries or tens of thousands of PC contacts.
inline constexpr qint64 kMaxContactFileBytes = 64LL << 20;

ContactFileRead ReadContactFile(const QString& path, bool english);
// Empty on success, else what went wrong.
QString WriteContactFile(const QString& path, const ContactList& contacts, bool english);

}  // namespace k2760
