// The program's Prompter: modal message boxes in the language in force, each one also written
// as a line on standard error.
#pragma once

#include "core/prompter.h"

#include <QPointer>
#include <QWidget>

namespace k2760 {

struct AppSettings;

class MessageBoxPrompter final : public Prompter {
 public:
  // Reads the language from the settings at every box, so a language change shows at once.
  explicit MessageBoxPrompter(const AppSettings& settings);

  // The window the boxes are centred on and modal to (none: the active window).
  void SetParentWindow(QWidget* window) { parent_ = window; }
  // Without a user to answer (a scripted run such as --exit-when-ready), messages go to
  // standard error only and every question is answered Cancel.
  void SetInteractive(bool interactive) { interactive_ = interactive; }

  void ShowMessage(const QString& text, const QString& caption, Icon icon) override;
  bool AskOkCancel(const QString& text, const QString& caption, Icon icon) override;

 private:
  int Run(const QString& text, const QString& caption, Icon icon, bool withCancel);

  const AppSettings& settings_;
  QPointer<QWidget> parent_;
  bool interactive_ = true;
};

}  // namespace k2760
