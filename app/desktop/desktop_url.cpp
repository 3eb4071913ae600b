/*
 * Checks a desktop link in layers: first the whole text for length and control characters, then
 * the scheme, then the number and, for sms:, each query field, with every part unescaped before
 * its own checks. The first check that fails returns a Refused link, and DesktopLinkProblem later
 * picks its language and fills in the detail.
 */
#include "desktop/desktop_url.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringList>
#include <optional>

namespace k2760 {
namespace {

// A refusal quotes at most this much of what it refuses: enough to recognise, never a wall.
constexpr qsizetype kShownCharacters = 32;

const QString kCallScheme = QStringLiteral("tel");
const QString kMessageScheme = QStringLiteral("sms");
const QString kBodyKey = QStringLiteral("body");
// What people write between the digits of a number ("+86 (138) 0013-8000", "138.0013.8000").
const QString kNumberSeparators = QStringLiteral(" -.()");

constexpr TwinText kTooLong{"The link is longer than %1 characters.", "链接超过 %1 个字符。"};
constexpr TwinText kControl{"The link holds a control character.", "链接含有控制字符。"};
constexpr TwinText kNotALink{"Not a tel: or sms: link: %1", "不是 tel: 或 sms: 链接: %1"};
constexpr TwinText kBrokenEscape{"The link has a broken %-escape: %1", "链接的 % 转义有误: %1"};
constexpr TwinText kNotANumber{"Not a phone number: %1 (a leading + and 1 to 20 digits)",
                               "不是电话号码: %1 (可以 + 开头, 1 到 20 位数字)"};
constexpr TwinText kOneNumber{"An sms: link takes one number: %1", "sms: 链接只能有一个号码: %1"};
constexpr TwinText kTwoTexts{"The link gives the message text twice.", "链接给出了两次短信内容。"};
constexpr TwinText kTextTooLong{"The message text is longer than %1 characters.",
                                "短信内容超过 %1 个字符。"};

// Builds a kRefused link whose number and text stay empty; detail stays empty for problems that
// have no %1.
DesktopLink Refused(TwinText problem, QString detail = {}) {
  DesktopLink link;
  link.problem = problem;
  link.detail = std::move(detail);
  return link;
}

// A 40-character text comes back as its first 32 characters plus "...", and one of 32 or fewer
// comes back unchanged.
QString Shortened(const QString& text) {
  if (text.size() <= kShownCharacters) return text;
  return text.left(kShownCharacters) + QStringLiteral("...");
}

// Other_Control is Unicode's Cc category: tab, line breaks, Ctrl-Z and the other C0 and C1
// controls.
bool HasControlCharacter(const QString& text) {
  for (const QChar c : text) {
    if (c.category() == QChar::Other_Control) return true;
  }
  return false;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%XX" escapes to bytes, the bytes read as UTF-8; nullopt for a broken escape or bytes that are
// not UTF-8. Characters written plainly (a desktop may hand over "tel:+86 138...") stay as they
// are.
std::optional<QString> Unescaped(const QString& part) {
  const QByteArray bytes = part.toUtf8();
  QByteArray raw;
  raw.reserve(bytes.size());
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '%') {
      raw.append(bytes[i]);
      continue;
    }
    if (i + 2 >= bytes.size()) return std::nullopt;
    const int high = HexValue(bytes[i + 1]);
    const int low = HexValue(bytes[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // "%2B" gives 2 * 16 + 11 = 43, a "+", and i then skips the two hex digits.
    raw.append(static_cast<char>(high * 16 + low));
    i += 2;
  }
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(raw);
  if (utf8.hasError()) return std::nullopt;
  return text;
}

// The number without its separators, when it is a leading "+" and 1 to kMaxLinkDigits digits.
std::optional<QString> CleanNumber(const QString& written) {
  QString number;
  for (const QChar c : written) {
    if (!kNumberSeparators.contains(c)) number.append(c);
  }
  // "+86 (138) 0013-8000" becomes "+8613800138000", with firstDigit 1 and 13 digits, so it is
  // accepted. A "+" alone or an empty text has 0 digits and is refused, and a "+" anywhere but
  // first fails the digit loop.
  const qsizetype firstDigit = number.startsWith(u'+') ? 1 : 0;
  const qsizetype digits = number.size() - firstDigit;
  if (digits < 1 || digits > kMaxLinkDigits) return std::nullopt;
  for (qsizetype i = firstDigit; i < number.size(); ++i) {
    if (number[i] < u'0' || number[i] > u'9') return std::nullopt;
  }
  return number;
}

// The number part of a link, unescaped and checked; `link` is filled in or refused.
bool TakeNumber(const QString& written, DesktopLink& link) {
  // Control characters are checked after unescaping, since "%0A" passes the whole link's raw
  // check. A broken escape quotes the part as written, a bad number the unescaped one.
  const std::optional<QString> unescaped = Unescaped(written);
  if (!unescaped) {
    link = Refused(kBrokenEscape, Shortened(written));
    return false;
  }
  if (HasControlCharacter(*unescaped)) {
    link = Refused(kControl);
    return false;
  }
  const std::optional<QString> number = CleanNumber(*unescaped);
  if (!number) {
    link = Refused(kNotANumber, Shortened(*unescaped));
    return false;
  }
  link.number = *number;
  return true;
}

// ---> tel:+86 138-0013-8000
DesktopLink ParseCall(const QString& rest) {
  DesktopLink link;
  // Nothing after the number is taken apart, so a "?" or ";" stays in it and fails the digit
  // check.
  if (!TakeNumber(rest, link)) return link;
  link.kind = DesktopLink::Kind::kCall;
  return link;
}

// ---> sms:10086?body=hi%20there&subject=ignored
DesktopLink ParseMessage(const QString& rest) {
  const qsizetype query = rest.indexOf(u'?');
  const QString recipients = query < 0 ? rest : rest.left(query);
  DesktopLink link;
  // The comma is looked for first so that a list of recipients is refused as such, not as a bad
  // number. A broken escape here falls through to TakeNumber, which reports it.
  if (const std::optional<QString> unescaped = Unescaped(recipients);
      unescaped && unescaped->contains(u',')) {
    return Refused(kOneNumber, Shortened(*unescaped));
  }
  if (!TakeNumber(recipients, link)) return link;

  bool textGiven = false;
  const QString fields = query < 0 ? QString() : rest.mid(query + 1);
  for (const QString& field : fields.split(u'&', Qt::SkipEmptyParts)) {
    const qsizetype equals = field.indexOf(u'=');
    // A field without "=" has equals -1, so left() takes the whole field as the key and the value
    // is empty. Every field, ignored ones too, must unescape and be free of control characters.
    const std::optional<QString> key = Unescaped(field.left(equals));
    const std::optional<QString> value = Unescaped(equals < 0 ? QString() : field.mid(equals + 1));
    if (!key || !value) return Refused(kBrokenEscape, Shortened(field));
    if (HasControlCharacter(*key) || HasControlCharacter(*value)) return Refused(kControl);
    // Other fields (a subject, say) have no place in a short message.
    if (key->compare(kBodyKey, Qt::CaseInsensitive) != 0) continue;
    if (textGiven) return Refused(kTwoTexts);
    // The limit counts the unescaped text's UTF-16 units, so "hi%20there" counts as 8.
    if (value->size() > kMaxLinkTextCharacters) {
      return Refused(kTextTooLong, QString::number(kMaxLinkTextCharacters));
    }
    textGiven = true;
    link.text = *value;
  }
  link.kind = DesktopLink::Kind::kMessage;
  return link;
}

}  // namespace

DesktopLink ParseDesktopLink(const QString& text) {
  if (text.size() > kMaxLinkCharacters) {
    return Refused(kTooLong, QString::number(kMaxLinkCharacters));
  }
  if (HasControlCharacter(text)) return Refused(kControl);
  const qsizetype colon = text.indexOf(u':');
  // The scheme ignores case, so "TEL:" is accepted. With no colon the scheme is empty and the link
  // is refused as not a tel: or sms: link.
  const QString scheme = colon < 0 ? QString() : text.left(colon).toLower();
  QString rest = text.mid(colon + 1);
  // "tel://123" is not the standard form but common enough in the wild.
  if (rest.startsWith(QStringLiteral("//"))) rest.remove(0, 2);
  if (scheme == kCallScheme) return ParseCall(rest);
  if (scheme == kMessageScheme) return ParseMessage(rest);
  return Refused(kNotALink, Shortened(text));
}

QString DesktopLinkProblem(const DesktopLink& link, bool english) {
  const QString text = Pick(link.problem, english);
  return text.contains(QStringLiteral("%1")) ? text.arg(link.detail) : text;
}

}  // namespace k2760
