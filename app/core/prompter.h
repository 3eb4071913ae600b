// How logic talks to the user: modal message boxes and OK/Cancel questions. The program's
// implementation shows widgets; tests use a scripted one. Logic never includes QtWidgets.
#pragma once

#include <QString>

namespace k2760 {

class Prompter {
 public:
  enum class Icon { Information, Warning, Stop, Question };

  virtual ~Prompter() = default;

  // A modal message box with an OK button; returns when the user has dismissed it.
  virtual void ShowMessage(const QString& text, const QString& caption, Icon icon) = 0;

  // A modal question with OK and Cancel; true when the user chose OK.
  virtual bool AskOkCancel(const QString& text, const QString& caption, Icon icon) = 0;
};

// Writes one line "k2760: <caption>: <text>" to standard error, line breaks inside the text
// shown as blanks. Every real Prompter calls it for each message and question, so a run
// without a visible desktop still tells what the program said.
void WritePromptToStandardError(const QString& text, const QString& caption);

}  // namespace k2760
