// The links a desktop hands the program, as a table: what each opens, or why it is refused
// (and then nothing is opened).
#include "desktop/desktop_url.h"

#include <gtest/gtest.h>

namespace k2760 {
namespace {

using Kind = DesktopLink::Kind;

// A link that must open, with the expected kind, the number with its separators removed, and the
// decoded message text, which is empty when the link gives none.
struct OpenCase {
  const char* link;
  Kind kind;
  const char* number;
  const char* text;
};

// Blanks (written or as %20), hyphens, dots, parentheses and a "//" after the scheme drop out of
// the number, and a leading + stays. The scheme matches in any case. Of the query only the body
// field is kept, its name matched in any case. A "+" in the text stays literal, and UTF-8 text may
// come %-escaped or written out.
TEST(DesktopLink, OpensNumbersAndTextsAsWritten) {
  const OpenCase cases[] = {
      {"tel:+86 138-0013-8000", Kind::kCall, "+8613800138000", ""},
      {"tel:+86%20138-0013-8000", Kind::kCall, "+8613800138000", ""},
      {"TEL:(010) 6552.9988", Kind::kCall, "01065529988", ""},
      {"tel://10086", Kind::kCall, "10086", ""},
      {"tel:12345678901234567890", Kind::kCall, "12345678901234567890", ""},
      {"sms:123?body=hi%20there", Kind::kMessage, "123", "hi there"},
      {"sms:123", Kind::kMessage, "123", ""},
      {"sms:+86-10086?body=", Kind::kMessage, "+8610086", ""},
      // Other fields have no place in a short message; "+" is a plus, not a blank.
      {"sms:10086?subject=x&BODY=1+1%3D2", Kind::kMessage, "10086", "1+1=2"},
      {"sms:10086?body=%E4%BD%A0%E5%A5%BD", Kind::kMessage, "10086", "你好"},
      {"sms:10086?body=你好", Kind::kMessage, "10086", "你好"},
  };
  for (const OpenCase& c : cases) {
    const DesktopLink link = ParseDesktopLink(QString::fromUtf8(c.link));
    SCOPED_TRACE(c.link);
    EXPECT_EQ(link.kind, c.kind) << DesktopLinkProblem(link, true).toStdString();
    EXPECT_EQ(link.number, QString::fromUtf8(c.number));
    EXPECT_EQ(link.text, QString::fromUtf8(c.text));
  }
}

// The link is a QString because some rows are built at run time from the length limits.
struct RefusedCase {
  QString link;
  const char* message;  // the English refusal
};

// Every refusal leaves number and text empty, so nothing half-parsed can be dialled or sent. The
// message echoes the offending part: the whole link for a foreign scheme, and the number part for
// a bad number, cut to its first 32 characters plus "..." when long. For an escape that decodes to
// invalid UTF-8, such as %FF%FE, it echoes the query.
TEST(DesktopLink, RefusesWithAMessageAndOpensNothing) {
  // This text is one character past its limit. The last row's link is kMaxLinkCharacters digits
  // plus "tel:", so the scheme counts towards the link limit.
  const QString longText(kMaxLinkTextCharacters + 1, u'a');
  const RefusedCase cases[] = {
      {"mailto:li@example.com", "Not a tel: or sms: link: mailto:li@example.com"},
      {"http://example.com/", "Not a tel: or sms: link: http://example.com/"},
      {"no link at all", "Not a tel: or sms: link: no link at all"},
      {"", "Not a tel: or sms: link: "},
      {"tel:", "Not a phone number:  (a leading + and 1 to 20 digits)"},
      {"tel:+", "Not a phone number: + (a leading + and 1 to 20 digits)"},
      {"tel:123456789012345678901",
       "Not a phone number: 123456789012345678901 (a leading + and 1 "
       "to 20 digits)"},
      {"tel:12+34", "Not a phone number: 12+34 (a leading + and 1 to 20 digits)"},
      {"tel:*777#", "Not a phone number: *777# (a leading + and 1 to 20 digits)"},
      {"tel:123;phone-context=example.com",
       "Not a phone number: 123;phone-context=example.com (a leading + and 1 to 20 digits)"},
      {"tel:123;phone-context=a-rather-long-example.com",
       "Not a phone number: 123;phone-context=a-rather-long-... (a leading + and 1 to 20 digits)"},
      // Digits of other scripts are not the card's digits.
      {QStringLiteral("tel:١٢٣"), "Not a phone number: ١٢٣ (a leading + and 1 to 20 digits)"},
      {"tel:12%3", "The link has a broken %-escape: 12%3"},
      {"tel:12%zz", "The link has a broken %-escape: 12%zz"},
      {"sms:10086?body=%FF%FE", "The link has a broken %-escape: body=%FF%FE"},
      {"sms:10086,10010?body=hi", "An sms: link takes one number: 10086,10010"},
      {"sms:?body=hi", "Not a phone number:  (a leading + and 1 to 20 digits)"},
      {"sms:10086?body=a&body=b", "The link gives the message text twice."},
      {"sms:10086?body=" + longText, "The message text is longer than 280 characters."},
      {"tel:" + QString(kMaxLinkCharacters, u'1'), "The link is longer than 4096 characters."},
  };
  for (const RefusedCase& c : cases) {
    const DesktopLink link = ParseDesktopLink(c.link);
    SCOPED_TRACE(c.link.left(60).toStdString());
    EXPECT_EQ(link.kind, Kind::kRefused);
    EXPECT_TRUE(link.number.isEmpty());
    EXPECT_TRUE(link.text.isEmpty());
    EXPECT_EQ(DesktopLinkProblem(link, true), QString::fromUtf8(c.message));
  }
}

// Control characters are refused whether written or %-escaped, and wherever they stand: in the
// number, the body or a field name. This includes C0 bytes, DEL (%7F) and U+0085, escaped as
// %C2%85.
TEST(DesktopLink, RefusesControlCharactersWrittenOrEscaped) {
  // A line break or a Ctrl-Z (the end of a message on the card's line) must never get through.
  const QString links[] = {
      QStringLiteral("tel:123\n456"),        QStringLiteral("tel:123%0A456"),
      QStringLiteral("sms:123?body=a%1Ab"),  QStringLiteral("sms:123?body=a%0D%0AAT+CMGS"),
      QStringLiteral("sms:123?body=a\tb"),   QStringLiteral("sms:123?body=%7F"),
      QStringLiteral("sms:123?body=%C2%85"), QStringLiteral("sms:123?b%00dy=x"),
      QStringLiteral("sms:1%002?body=x"),
  };
  for (const QString& text : links) {
    const DesktopLink link = ParseDesktopLink(text);
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(link.kind, Kind::kRefused);
    EXPECT_EQ(DesktopLinkProblem(link, true),
              QStringLiteral("The link holds a control character."));
  }
}

TEST(DesktopLink, TextAtTheLimitIsKeptWhole) {
  // Each character is three UTF-8 bytes, and each byte becomes a three-character %XX escape, so
  // the body is nine times kMaxLinkTextCharacters long. Because the text limit counts decoded
  // characters, it still opens at exactly the limit.
  const QString text(kMaxLinkTextCharacters, QChar(0x4E2D));  // 中, escaped as 9 bytes each
  QString escaped;
  // In "%%1" the first % stays literal, and %1 takes the byte as two zero-padded hex digits,
  // lowercase as QString::arg writes them.
  for (const char byte : text.toUtf8()) {
    escaped += QStringLiteral("%%1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0'));
  }
  // Keeps the whole link, with room for the "sms:10086?body=" prefix, under the link limit, so
  // only the text limit is tested.
  ASSERT_LE(escaped.size() + 20, kMaxLinkCharacters);
  const DesktopLink link = ParseDesktopLink(QStringLiteral("sms:10086?body=") + escaped);
  ASSERT_EQ(link.kind, Kind::kMessage) << DesktopLinkProblem(link, true).toStdString();
  EXPECT_EQ(link.text, text);
}

// Passing false asks for the refusal text in Chinese.
TEST(DesktopLink, RefusalsSpeakChineseToo) {
  const DesktopLink link = ParseDesktopLink(QStringLiteral("tel:abc"));
  EXPECT_EQ(DesktopLinkProblem(link, false),
            QStringLiteral("不是电话号码: abc (可以 + 开头, 1 到 20 位数字)"));
}

}  // namespace
}  // namespace k2760
