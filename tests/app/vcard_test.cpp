// vCard written and read back, phones' 2.1 exports in their own code pages, and files that are
// not vCards: refused with the line where they go wrong, no contact taken from them.
#include "contacts/vcard.h"

#include <gtest/gtest.h>

#include <QList>

namespace k2760 {
namespace {

// Fills every field with text that tests escaping and folding: semicolons, quotes, commas, a
// backslash, a newline and a long non-ASCII address.
Contact Full(const char* name) {
  Contact c;
  c.name = QString::fromUtf8(name);
  c.mobile = QStringLiteral("+86 138-0013-8000");
  c.homeTel = QStringLiteral("010-62345678");
  c.companyTel = QStringLiteral("021 5555 0000");
  c.nick = QStringLiteral("Pat; the \"boss\"");
  c.email = QStringLiteral("o'brien@example.com");
  c.homeAddress = QString::fromUtf8("北京市海淀区中关村大街一号院二号楼三单元四层五号,邻居家的对面,"
                                    "再往前走一百米就到了,请按门铃\\不要敲门");
  c.companyName = QStringLiteral("Smith, Jones & O'Brien");
  c.companyAddress = QStringLiteral("Line one\nLine two");
  c.group = QStringLiteral("Colleague");
  return c;
}

TEST(VCardTest, RoundTripKeepsEveryField) {
  const ContactList contacts = {Full("张三"), Full("O'Brien, Pat"), Full("Ünïcödé \\ back")};
  const QByteArray written = WriteVCards(contacts);
  // Splitting on LF leaves each line's CR in place, so 75 content bytes plus CR allow at most 76.
  for (const QByteArray& line : written.split('\n')) {
    EXPECT_LE(line.size(), 76) << "folded at 75 bytes plus the CR";
  }
  const ContactFileRead read = ReadVCards(written);
  ASSERT_TRUE(read.ok()) << read.errorLine << ": " << read.error.toStdString();
  ASSERT_EQ(read.contacts.size(), contacts.size());
  // Each contact read back must equal the one written at the same index, so order is kept too.
  for (std::size_t i = 0; i < contacts.size(); ++i) EXPECT_EQ(read.contacts[i], contacts[i]) << i;
}

TEST(VCardTest, PhoneExportsIn21WithQuotedPrintableAndTheirCodePage) {
  // 张三 in GB18030 (and GB2312), quoted-printable with a soft line break; 李四 as 3.0 folded.
  const QByteArray file =
      "BEGIN:VCARD\r\n"
      "VERSION:2.1\r\n"
      "N;CHARSET=GB18030;ENCODING=QUOTED-PRINTABLE:=D5=C5;=C8=FD;;;\r\n"
      "TEL;CELL;VOICE:13800138000\r\n"
      "TEL;HOME:010-62345678\r\n"
      "ADR;HOME;CHARSET=GB2312;ENCODING=QUOTED-PRINTABLE:;;=B1=B1=BE=A9=\r\n"
      "=CA=D0;;;;\r\n"
      "END:VCARD\r\n"
      "\r\n"
      "BEGIN:VCARD\r\n"
      "VERSION:3.0\r\n"
      "FN:\xe6\x9d\x8e\r\n"
      " \xe5\x9b\x9b\r\n"
      "item1.TEL;TYPE=WORK,VOICE:+86 21 5555 0000\r\n"
      "TEL:13900139000\r\n"
      "EMAIL;TYPE=INTERNET:li@example.com\r\n"
      "CATEGORIES:Friend,VIP\r\n"
      "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD\r\n"
      " /2wBDAAMCAgMCAgMDAwMEAwMEBQgFBQQEBQoHBwYIDA\r\n"
      "END:VCARD\r\n";
  const ContactFileRead read = ReadVCards(file);
  ASSERT_TRUE(read.ok()) << read.errorLine << ": " << read.error.toStdString();
  ASSERT_EQ(read.contacts.size(), 2u);
  EXPECT_EQ(read.contacts[0].name, QString::fromUtf8("张三"));
  EXPECT_EQ(read.contacts[0].mobile, QStringLiteral("13800138000"));
  EXPECT_EQ(read.contacts[0].homeTel, QStringLiteral("010-62345678"));
  // The soft line break ("=" at a line's end) joins both parts into one byte run before the GB2312
  // decoding.
  EXPECT_EQ(read.contacts[0].homeAddress, QString::fromUtf8("北京市"));
  EXPECT_EQ(read.contacts[1].name, QString::fromUtf8("李四"));
  // The "item1." group prefix is dropped, and TYPE=WORK puts the number in companyTel.
  EXPECT_EQ(read.contacts[1].companyTel, QStringLiteral("+86 21 5555 0000"));
  EXPECT_EQ(read.contacts[1].mobile, QStringLiteral("13900139000")) << "an untyped number fills the main one";
  // Only the first of the comma-separated CATEGORIES becomes the group.
  EXPECT_EQ(read.contacts[1].group, QStringLiteral("Friend"));
}

TEST(VCardTest, StructuredNameWhenThereIsNoFormattedOne) {
  const ContactFileRead read = ReadVCards(
      "BEGIN:VCARD\nVERSION:3.0\nN:Smith;John;;;\nTEL:1\nEND:VCARD\n");
  ASSERT_TRUE(read.ok());
  // N is family;given, and the name is built as "given family".
  EXPECT_EQ(read.contacts.at(0).name, QStringLiteral("John Smith"));
}

TEST(VCardTest, UnlabelledTextThatIsNotUtf8IsReadAsTheChineseCodePage) {
  // The bytes carry no CHARSET and are not valid UTF-8, so they are decoded with the Chinese code
  // page.
  const ContactFileRead read = ReadVCards("BEGIN:VCARD\nVERSION:2.1\nFN:\xd5\xc5\xc8\xfd\nEND:VCARD\n");
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.contacts.at(0).name, QString::fromUtf8("张三"));
}

// line is the 1-based line at which the reader reports the file going wrong.
struct BadCase {
  const char* what;
  QByteArray data;
  int line;
};

TEST(VCardTest, MalformedFilesAreRefusedWithTheirLineAndNoContact) {
  const BadCase cases[] = {
      {"no END", "BEGIN:VCARD\nVERSION:3.0\nFN:x\n", 1},
      {"text outside", "BEGIN:VCARD\nFN:a\nEND:VCARD\nhello\n", 4},
      {"no colon", "BEGIN:VCARD\nFN:a\nTEL;CELL 138\nEND:VCARD\n", 3},
      {"binary junk", QByteArray("BEGIN:VCARD\r\nFN:a\r\n\x89PNG\x00\x01\x02\r\n", 23), 3},
      {"bad name", "BEGIN:VCARD\n\x01\x02:x\nEND:VCARD\n", 2},
      {"broken quoted-printable", "BEGIN:VCARD\nFN;ENCODING=QUOTED-PRINTABLE:=ZZ\nEND:VCARD\n", 2},
      {"unknown charset", "BEGIN:VCARD\nFN;CHARSET=NO-SUCH-SET:x\nEND:VCARD\n", 2},
      {"nested", "BEGIN:VCARD\nBEGIN:VCARD\n", 2},
      {"version", "BEGIN:VCARD\nVERSION:9.9\nEND:VCARD\n", 2},
      {"10 MB line", "BEGIN:VCARD\r\nFN:x\r\nNOTE:" + QByteArray(10 << 20, 'a') + "\r\nEND:VCARD\r\n", 3},
  };
  for (const BadCase& c : cases) {
    const ContactFileRead read = ReadVCards(c.data);
    EXPECT_FALSE(read.ok()) << c.what;
    EXPECT_EQ(read.errorLine, c.line) << c.what << ": " << read.error.toStdString();
    // One bad part rejects the whole file. Even after a complete card, as in "text outside", no
    // contact is returned.
    EXPECT_TRUE(read.contacts.empty()) << c.what;
  }
}

}  // namespace
}  // namespace k2760
