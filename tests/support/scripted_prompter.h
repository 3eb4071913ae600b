// A prompter for tests: records every message box and question, and answers questions from a
// script instead of a person.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <deque>

#include "core/prompter.h"

namespace k2760::testing {

class ScriptedPrompter final : public Prompter {
 public:
  // What a question gets when the script has run out: OK, or a test failure (the test did not
  // expect to be asked) and Cancel.
  enum class Unscripted { kAnswerOk, kFail };

  explicit ScriptedPrompter(Unscripted unscripted = Unscripted::kAnswerOk) : unscripted_(unscripted) {}

  void ShowMessage(const QString& text, const QString& caption, Icon) override {
    messages << text;
    captionedMessages << caption + QLatin1Char('|') + text;
  }

  bool AskOkCancel(const QString& text, const QString& caption, Icon) override {
    questions << text;
    captionedQuestions << caption + QLatin1Char('|') + text;
    if (answers.empty()) {
      if (unscripted_ == Unscripted::kAnswerOk) return true;
      ADD_FAILURE() << "unexpected question: " << text.toStdString();
      return false;
    }
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }

  QStringList messages;            // texts of the message boxes, in order
  QStringList questions;           // texts of the questions, in order
  QStringList captionedMessages;   // "caption|text" of each message box
  QStringList captionedQuestions;  // "caption|text" of each question
  std::deque<bool> answers;        // the next answers to questions

 private:
  Unscripted unscripted_;
};

}  // namespace k2760::testing
