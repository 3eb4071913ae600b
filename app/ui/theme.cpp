#include "ui/theme.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitUiResources() { Q_INIT_RESOURCE(ui); }

namespace k2760 {

void LoadUiResources() { InitUiResources(); }

void ApplyTheme(QApplication& application) {
  LoadUiResources();
  application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

  QPalette palette = application.style()->standardPalette();
  palette.setColor(QPalette::Window, QColor(0xf3, 0xf6, 0xfa));
  palette.setColor(QPalette::Highlight, QColor(0x15, 0x65, 0xc0));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Mid, QColor(0xc5, 0xd0, 0xdc));
  palette.setColor(QPalette::Link, QColor(0x12, 0x56, 0xa8));
  application.setPalette(palette);

  // One face for both languages: it carries the Chinese texts and reads well in English.
  QFont font(QStringLiteral("WenQuanYi Micro Hei"), 9);
  font.setStyleHint(QFont::SansSerif);
  application.setFont(font);

  QFile sheet(QStringLiteral(":/ui/style/k2760.qss"));
  if (sheet.open(QIODevice::ReadOnly)) {
    application.setStyleSheet(QString::fromUtf8(sheet.readAll()));
  }
}

}  // namespace k2760
