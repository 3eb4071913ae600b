/*
 * Implements Prompter with modal QMessageBox dialogs. ShowMessage and AskOkCancel both go through
 * Run, which first writes the prompt to standard error and opens a box only when interactive.
 * Button labels follow the language read from the settings at each call.
 */
#include "platform/gui/message_box_prompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "core/app_settings.h"
#include "ui/icons.h"

namespace k2760 {

namespace {

// Values outside the enum fall through to NoIcon.
QMessageBox::Icon BoxIcon(Prompter::Icon icon) {
  switch (icon) {
    case Prompter::Icon::Information: return QMessageBox::Information;
    case Prompter::Icon::Warning: return QMessageBox::Warning;
    case Prompter::Icon::Stop: return QMessageBox::Critical;
    case Prompter::Icon::Question: return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

// The program's own picture for the box, in its colours.
QString PictureName(Prompter::Icon icon) {
  switch (icon) {
    case Prompter::Icon::Information: return QStringLiteral("prompt-information");
    case Prompter::Icon::Warning: return QStringLiteral("prompt-warning");
    case Prompter::Icon::Stop: return QStringLiteral("prompt-stop");
    case Prompter::Icon::Question: return QStringLiteral("prompt-question");
  }
  return {};
}

// Clears the icon the style may put on standard buttons and gives each one a minimum width of 80.
void AddButton(QMessageBox& box, QMessageBox::StandardButton which, const QString& text) {
  QPushButton* button = box.addButton(which);
  button->setText(text);
  button->setIcon(QIcon());
  button->setMinimumWidth(80);
}

}  // namespace

MessageBoxPrompter::MessageBoxPrompter(const AppSettings& settings) : settings_(settings) {}

void MessageBoxPrompter::ShowMessage(const QString& text, const QString& caption, Icon icon) {
  Run(text, caption, icon, false);
}

bool MessageBoxPrompter::AskOkCancel(const QString& text, const QString& caption, Icon icon) {
  return Run(text, caption, icon, true) == QMessageBox::Ok;
}

int MessageBoxPrompter::Run(const QString& text, const QString& caption, Icon icon,
                            bool withCancel) {
  WritePromptToStandardError(text, caption);
  // Not interactive: Cancel is returned, so AskOkCancel answers false.
  if (!interactive_) return QMessageBox::Cancel;
  const bool english = settings_.English();
  // The QPointer turns null when the chosen window is destroyed, and the active window, possibly
  // none, is used instead.
  QWidget* parent = parent_ ? parent_.data() : QApplication::activeWindow();
  QMessageBox box(BoxIcon(icon), caption.isEmpty() ? QStringLiteral("K2760") : caption,
                  text.trimmed(), QMessageBox::NoButton, parent);
  // The kind of box stays known to accessibility; the picture is the program's own.
  const QIcon picture = NamedIcon(PictureName(icon));
  if (!picture.isNull()) box.setIconPixmap(picture.pixmap(40, 40));
  AddButton(box, QMessageBox::Ok, english ? QStringLiteral("OK") : QStringLiteral("确定"));
  if (withCancel) {
    AddButton(box, QMessageBox::Cancel,
              english ? QStringLiteral("Cancel") : QStringLiteral("取消"));
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
  }
  // exec returns the standard button clicked, which AskOkCancel compares with Ok.
  return box.exec();
}

}  // namespace k2760
