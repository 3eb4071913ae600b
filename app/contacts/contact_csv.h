// Contacts as CSV (RFC 4180, UTF-8): a header row naming the columns, then one contact a row.
// Written with the English header below; read with the columns in any order, named in English
// or Chinese, unknown columns ignored. A field holding a comma, a quote or a line break is
// quoted, its quotes doubled.
//
//   Name,Mobile,Home,Office,Nickname,Email,Home Address,Company,Company Address,Group
//   "O'Brien, Pat",13800138000,,,,pat@example.com,,"Say ""hi"" Ltd",,Friend
#pragma once

#include "contacts/contact_file_read.h"

#include <QByteArray>

namespace k2760 {

QByteArray WriteContactCsv(const ContactList& contacts);
ContactFileRead ReadContactCsv(const QByteArray& data);

}  // namespace k2760
