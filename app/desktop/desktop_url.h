// The links a desktop opens k2760 with: a phone number to call or a message to write. Pure
// parsing: the result is what to open, or why the link is refused; nothing here dials or sends.
//
//   tel:+86 138-0013-8000          call page, number "+8613800138000" (not dialled)
//   sms:10086?body=hi%20there      composer, number "10086", text "hi there" (not sent)
//   mailto:a@b.c                   refused: not a tel: or sms: link
//
// A link comes from a web page or another program, so nothing of it reaches the card unchecked:
// the number is a leading "+" and at most kMaxLinkDigits digits once the blanks, dashes, dots and
// brackets people write between digits are removed; the text is at most kMaxLinkTextCharacters
// characters; a control character anywhere (a line break, a Ctrl-Z that would end the card's
// message early) refuses the link.
#pragma once

#include <QString>

#include "core/twin_text.h"

namespace k2760 {

// The card keeps numbers of at most 20 characters (phonebook and message number fields).
inline constexpr int kMaxLinkDigits = 20;
// The composer's content box takes at most 280 characters.
inline constexpr int kMaxLinkTextCharacters = 280;
// A whole link, escapes included: 280 characters of Chinese text take 9 bytes each escaped, and
// a link far longer than that is no honest message.
inline constexpr int kMaxLinkCharacters = 4096;

struct DesktopLink {
  enum class Kind { kRefused, kCall, kMessage };
  Kind kind = Kind::kRefused;
  QString number;      // kCall, kMessage: digits with an optional leading "+"
  QString text;        // kMessage: the message's text (may be empty)
  TwinText problem{};  // kRefused: why, in both languages; "%1" stands for `detail`
  QString detail;      // kRefused: the offending part, cut short for the message
};

DesktopLink ParseDesktopLink(const QString& link);

// The refusal in the language in force.
QString DesktopLinkProblem(const DesktopLink& link, bool english);

}  // namespace k2760
