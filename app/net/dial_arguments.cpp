#include "net/dial_arguments.h"

#include <algorithm>

namespace k2760 {
namespace {

// A dial string: digits and the modem's service characters only.
bool IsNumberCharacter(QChar c) {
  return (c >= u'0' && c <= u'9') || c == u'*' || c == u'#' || c == u'+';
}

// User names: ASCII letters, digits and the punctuation account names use. No blanks, quotes,
// backslashes, control bytes or shell metacharacters: the name lands in pppd's secrets lookup and
// in the logs of scripts that may not quote it.
bool IsUserCharacter(QChar c) {
  static const QString kPunctuation = QStringLiteral("@.-_+=%:/!~#,");
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         kPunctuation.contains(c);
}

template <class Predicate>
bool AllOf(const QString& text, Predicate accept) {
  return std::all_of(text.begin(), text.end(), accept);
}

QString Choose(bool english, const char* englishText, const char* chineseText) {
  return QString::fromUtf8(english ? englishText : chineseText);
}

}  // namespace

std::optional<QString> RefusalOf(const DialAccount& account, bool english) {
  if (account.number.isEmpty() || account.number.size() > kMaxNumberLength ||
      !AllOf(account.number, IsNumberCharacter)) {
    return Choose(english,
                  "The number to dial may hold only digits, *, # and + (1 to 32 characters).",
                  "拨号号码只能包含数字、*、# 和 +(1 至 32 个字符)。");
  }
  if (account.user.isEmpty() || account.user.size() > kMaxUserLength ||
      !AllOf(account.user, IsUserCharacter)) {
    return Choose(english,
                  "The user name may hold only letters, digits and @.-_+=%:/!~#, (1 to 64 "
                  "characters, no blanks or quotes).",
                  "用户名只能包含字母、数字和 @.-_+=%:/!~#,(1 至 64 个字符,不能有空格或引号)。");
  }
  const QByteArray password = account.password.toUtf8();
  if (password.size() > kMaxPasswordBytes || password.contains('\0') ||
      password.contains('\n') || password.contains('\r')) {
    return Choose(english, "The password may not hold line breaks (at most 255 bytes).",
                  "密码不能包含换行(最多 255 字节)。");
  }
  return std::nullopt;
}

QStringList PppdArguments(const DialAccount& account, const QString& ttyPath, int passwordFd) {
  return {QStringLiteral("call"),       QString::fromLatin1(kPeerName),
          QStringLiteral("nodetach"),   ttyPath,
          QString::fromLatin1(kLineSpeed),
          QStringLiteral("user"),       account.user,
          QStringLiteral("passwordfd"), QString::number(passwordFd),
          QStringLiteral("set"),        QStringLiteral("%1=%2").arg(QLatin1String(kNumberVariable), account.number)};
}

}  // namespace k2760
