// The program's message boxes: the language's button texts, the answer, and the line on
// standard error that every box leaves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTimer>

#include <unistd.h>
#include <cstdio>

#include "core/app_settings.h"
#include "platform/gui/message_box_prompter.h"

namespace k2760 {
namespace {

// Collects what is written to standard error while it lives.
class CapturedStandardError {
 public:
  // Buffered output is flushed first so it still goes to the old target; dup keeps the original
  // descriptor, and dup2 points descriptor 2 at the temporary file.
  CapturedStandardError() {
    file_.open();
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    dup2(file_.handle(), STDERR_FILENO);
  }
  ~CapturedStandardError() { Restore(); }
  // The program's own lines (the platform may add warnings of its own).
  QString Text() {
    // Restoring before reading flushes everything written so far into the file; later writes go to
    // the real standard error.
    Restore();
    file_.seek(0);
    QString lines;
    for (const QByteArray& line : file_.readAll().split('\n')) {
      if (line.startsWith("k2760: ")) lines += QString::fromUtf8(line) + QLatin1Char('\n');
    }
    return lines;
  }

 private:
  void Restore() {
    // saved_ is -1 once restored, so the destructor does nothing after Text has run.
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }
  QTemporaryFile file_;
  int saved_ = -1;
};

struct SeenBox {
  QString title;
  QString text;
  QStringList buttons;
};

// When the box comes up, notes what it shows and presses the button with the given role.
void AnswerNextBox(SeenBox* seen, QMessageBox::ButtonRole press) {
  // A zero-delay timer fires only once the blocking prompter call has started the box's own event
  // loop, so the box is up by then.
  QTimer::singleShot(0, [seen, press] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      ADD_FAILURE() << "no message box came up";
      return;
    }
    seen->title = box->windowTitle();
    seen->text = box->text();
    for (QAbstractButton* button : box->buttons()) {
      seen->buttons << button->text();
      // Every button text is recorded, and each button with the wanted role is clicked.
      if (box->buttonRole(button) == press) button->click();
    }
  });
}

TEST(MessageBoxPrompterTest, QuestionInTheLanguageAndOnStandardError) {
  struct Case {
    int language;
    QMessageBox::ButtonRole press;
    bool answer;
    QStringList buttons;
  };
  const Case cases[] = {
      {1, QMessageBox::AcceptRole, true, {"OK", "Cancel"}},
      {1, QMessageBox::RejectRole, false, {"OK", "Cancel"}},
      {0, QMessageBox::AcceptRole, true, {"确定", "取消"}},
  };
  for (const Case& c : cases) {
    AppSettings settings;
    settings.language = c.language;
    MessageBoxPrompter prompter(settings);
    SeenBox seen;
    AnswerNextBox(&seen, c.press);
    // Capture starts only after the answer is scheduled, and it ends in Text before the next case
    // builds its own.
    CapturedStandardError standardError;
    const bool answer = prompter.AskOkCancel(QStringLiteral("是否要关闭该程序?"),
                                             QStringLiteral("提示信息"), Prompter::Icon::Question);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(seen.title, QStringLiteral("提示信息"));
    EXPECT_EQ(seen.text, QStringLiteral("是否要关闭该程序?"));
    // The platform's style decides the button order, so both lists are sorted before comparing.
    QStringList buttons = seen.buttons;
    buttons.sort();
    QStringList expected = c.buttons;
    expected.sort();
    EXPECT_EQ(buttons, expected);
    EXPECT_EQ(standardError.Text(), QStringLiteral("k2760: 提示信息: 是否要关闭该程序?\n"));
  }
}

TEST(MessageBoxPrompterTest, MessageWithLineBreaksIsOneLineOnStandardError) {
  AppSettings settings;
  settings.language = 1;
  MessageBoxPrompter prompter(settings);
  SeenBox seen;
  AnswerNextBox(&seen, QMessageBox::AcceptRole);
  CapturedStandardError standardError;
  prompter.ShowMessage(QStringLiteral("Current is in conversation,\nplease hangup first!\n"),
                       QStringLiteral("Tip message"), Prompter::Icon::Warning);
  EXPECT_EQ(seen.buttons, QStringList{QStringLiteral("OK")});
  // Line breaks become single spaces and the trailing one is dropped: "conversation,\nplease"
  // becomes "conversation, please".
  EXPECT_EQ(
      standardError.Text(),
      QStringLiteral("k2760: Tip message: Current is in conversation, please hangup first!\n"));
}

TEST(MessageBoxPrompterTest, WithoutAUserOnlyStandardErrorAndCancel) {
  AppSettings settings;
  // The settings are left at their defaults, so the language is whatever AppSettings starts with.
  MessageBoxPrompter prompter(settings);
  // Without a user, no box comes up, so no answer is scheduled: each message only writes its line,
  // and AskOkCancel answers false.
  prompter.SetInteractive(false);
  CapturedStandardError standardError;
  prompter.ShowMessage(QStringLiteral("找不到上网卡."), QStringLiteral("K2760"),
                       Prompter::Icon::Stop);
  EXPECT_FALSE(prompter.AskOkCancel(QStringLiteral("是否要关闭该程序?"), QStringLiteral("提示信息"),
                                    Prompter::Icon::Question));
  EXPECT_EQ(standardError.Text(),
            QStringLiteral("k2760: K2760: 找不到上网卡.\nk2760: 提示信息: 是否要关闭该程序?\n"));
}

}  // namespace
}  // namespace k2760
