/*
 * Maps a notice kind to its title and freedesktop category through a small table, and decides from
 * the setting and the service's presence where a notice goes. It also splits a notice's text into
 * summary and body.
 */
#include "desktop/desktop_notices.h"

#include "core/twin_text.h"

#include <QStringList>

namespace k2760 {
namespace {

struct NoticeShape {
  NoticeKind kind;
  TwinText title;        // the summary of a one-line text
  const char* category;  // freedesktop notification category
};

const NoticeShape kShapes[] = {
    {NoticeKind::NewMessage, {"New message", "新短信"}, "im.received"},
    {NoticeKind::IncomingCall, {"Incoming call", "来电"}, ""},
    {NoticeKind::UsageWarning, {"Usage warning", "流量提示"}, "network"},
};

const NoticeShape& ShapeOf(NoticeKind kind) {
  for (const NoticeShape& shape : kShapes) {
    if (shape.kind == kind) return shape;
  }
  // An unknown kind falls back to the first shape, the new-message one.
  return kShapes[0];
}

}  // namespace

NoticeStyle NoticeStyleFromSetting(int value) {
  // Only a stored value that names one of the three styles survives; any other number gives
  // kDefaultNoticeStyle.
  switch (static_cast<NoticeStyle>(value)) {
    case NoticeStyle::kOwn:
    case NoticeStyle::kDesktop:
    case NoticeStyle::kBoth:
      return static_cast<NoticeStyle>(value);
  }
  return kDefaultNoticeStyle;
}

NoticeRoute RouteNotice(NoticeStyle style, bool desktopAvailable) {
  // Without a desktop service, only the own notifier shows, whatever the style. Example: kBoth
  // with a service gives own and desktop both true.
  if (!desktopAvailable) return {true, false};
  return {style != NoticeStyle::kDesktop, style != NoticeStyle::kOwn};
}

DesktopNoticeText NoticeTextFor(NoticeKind kind, const QString& text, bool english) {
  QStringList lines;
  for (const QString& line :
       QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n')) {
    if (const QString trimmed = line.trimmed(); !trimmed.isEmpty()) lines << trimmed;
  }
  // Blank lines are dropped. A single remaining line becomes the body under the kind's title; with
  // two or more, the first line is the summary. Example: "10086\n\nhi" gives summary "10086" and
  // body "hi".
  if (lines.size() < 2) return {Pick(ShapeOf(kind).title, english), lines.join(u'\n')};
  const QString summary = lines.takeFirst();
  return {summary, lines.join(u'\n')};
}

QString NoticeCategory(NoticeKind kind) { return QString::fromLatin1(ShapeOf(kind).category); }

}  // namespace k2760
