/*
 * Copies the language's help page from the Qt resources into the working directory and returns its
 * file URL with the "introduction" fragment; OpenHelpPage hands that URL to the desktop.
 */
#include "platform/gui/help_page.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace k2760 {

QUrl WriteHelpPage(const QString& workDir, bool english) {
  const QString language = english ? QStringLiteral("en") : QStringLiteral("zh");
  QFile source(QStringLiteral(":/ui/help/help-%1.html").arg(language));
  if (!source.open(QIODevice::ReadOnly)) return {};
  const QByteArray page = source.readAll();

  const QString folder = QDir(workDir).filePath(QStringLiteral("help"));
  if (!QDir().mkpath(folder)) return {};
  const QString path = QDir(folder).filePath(QStringLiteral("k2760-help-%1.html").arg(language));
  QFile existing(path);
  // The file is rewritten only when it is missing or differs, so an unchanged page is left alone.
  const bool current = existing.open(QIODevice::ReadOnly) && existing.readAll() == page;
  existing.close();
  if (!current) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write keeps the old page.
    QSaveFile target(path);
    if (!target.open(QIODevice::WriteOnly) || target.write(page) != page.size() ||
        !target.commit()) {
      return {};
    }
  }
  QUrl url = QUrl::fromLocalFile(path);
  url.setFragment(QStringLiteral("introduction"));
  return url;
}

bool OpenHelpPage(const QString& workDir, bool english) {
  const QUrl url = WriteHelpPage(workDir, english);
  return !url.isEmpty() && QDesktopServices::openUrl(url);
}

}  // namespace k2760
