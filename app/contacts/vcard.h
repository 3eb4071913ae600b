// vCard: 3.0 written (UTF-8, folded at 75 bytes); 2.1 and 3.0 read, as phones export them:
// folded lines, quoted-printable values with their soft line breaks, CHARSET= in any text
// encoding Qt knows (GB2312 and GB18030 included), 2.1's bare parameters ("TEL;CELL:").
//
//   BEGIN:VCARD
//   VERSION:2.1
//   N;CHARSET=GB18030;ENCODING=QUOTED-PRINTABLE:=D5=C5;=C8=FD
//   TEL;CELL:13800138000
//   END:VCARD
#pragma once

#include "contacts/contact_file_read.h"

#include <QByteArray>

namespace k2760 {

QByteArray WriteVCards(const ContactList& contacts);
ContactFileRead ReadVCards(const QByteArray& data);

}  // namespace k2760
