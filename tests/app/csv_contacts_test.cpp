// Contacts as CSV: written and read back whole, headers in either language and any order, and
// broken files refused with their line and no contact.
#include "contacts/contact_csv.h"

#include <gtest/gtest.h>

namespace k2760 {
namespace {

// Covers an apostrophe, a comma, doubled quotes and a CRLF inside a field, in both Latin and
// Chinese text.
TEST(ContactCsvTest, RoundTripWithQuotesCommasApostrophesAndLineBreaks) {
  Contact a;
  a.name = QStringLiteral("O'Brien, Pat");
  a.mobile = QStringLiteral("+8613800138000");
  a.companyName = QStringLiteral("Say \"hi\" Ltd");
  a.homeAddress = QStringLiteral("Line one\r\nLine two");
  a.group = QStringLiteral("Friend");
  Contact b;
  b.name = QString::fromUtf8("张三");
  b.mobile = QStringLiteral("010-62345678");
  b.email = QStringLiteral("zhang@example.com");
  b.group = QString::fromUtf8("同事");
  const ContactList contacts = {a, b};
  // What the writer produces must read back as equal contacts, in the same order.
  const ContactFileRead read = ReadContactCsv(WriteContactCsv(contacts));
  ASSERT_TRUE(read.ok()) << read.errorLine << ": " << read.error.toStdString();
  ASSERT_EQ(read.contacts.size(), 2u);
  EXPECT_EQ(read.contacts[0], a);
  EXPECT_EQ(read.contacts[1], b);
}

TEST(ContactCsvTest, ColumnsByNameInAnyOrderOrLanguage) {
  // The first header fills the mobile and the third the name, the Birthday column sits between
  // them, the three leading bytes must not spoil the first header, and the trailing blank line
  // yields no contact.
  const QByteArray file = "\xEF\xBB\xBF" "电话,Birthday,姓名\n13800138000,1990-01-01,李四\n\n";
  const ContactFileRead read = ReadContactCsv(file);
  ASSERT_TRUE(read.ok()) << read.error.toStdString();
  ASSERT_EQ(read.contacts.size(), 1u);
  EXPECT_EQ(read.contacts[0].name, QString::fromUtf8("李四"));
  EXPECT_EQ(read.contacts[0].mobile, QStringLiteral("13800138000"));
}

struct BadCase {
  const char* what;
  QByteArray data;
  // The line expected in errorLine, counted from 1 by physical line.
  int line;
};

TEST(ContactCsvTest, BrokenFilesAreRefusedWithTheirLine) {
  const BadCase cases[] = {
      {"no known column", "Foo,Bar\n1,2\n", 1},
      {"unclosed quote", "Name,Mobile\nA,1\n\"B,2\nC,3\n", 3},
      {"quote inside a field", "Name,Mobile\nA,1\nB\"x,2\n", 3},
      {"text after a quote", "Name,Mobile\n\"A\"x,1\n", 2},
      {"field count", "Name,Mobile\nA,1\nB,2,3\n", 3},
      {"after a quoted line break", "Name,Mobile\n\"A\nB\",1\nC\n", 4},
      {"not UTF-8", "Name,Mobile\nA,1\n\xD5\xC5,2\n", 3},
      {"binary junk", QByteArray("Name,Mobile\nA,1\n\x00\x01,2\n", 20), 3},
      {"10 MB line", "Name,Mobile\nA," + QByteArray(10 << 20, '1') + "\n", 2},
  };
  for (const BadCase& c : cases) {
    const ContactFileRead read = ReadContactCsv(c.data);
    EXPECT_FALSE(read.ok()) << c.what;
    EXPECT_EQ(read.errorLine, c.line) << c.what << ": " << read.error.toStdString();
    // A refused file yields no contacts at all, not the rows read before the error.
    EXPECT_TRUE(read.contacts.empty()) << c.what;
  }
}

}  // namespace
}  // namespace k2760
