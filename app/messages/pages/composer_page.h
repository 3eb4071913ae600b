// The composer page ("Create"): the content with its GBK byte count, the recipients one a line
// with their count, and Add phone from phone list, Send message, Save message. Thin: the fields
// live in the Composer, a send in the SendEngine.
#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace k2760 {

class Composer;
class SendEngine;
struct AppContext;
struct FeatureLinks;

class ComposerPage : public QWidget {
  Q_OBJECT

 public:
  ComposerPage(AppContext& context, const FeatureLinks& links, Composer& composer,
               SendEngine& engine, QWidget* parent = nullptr);

  QPlainTextEdit* ContentBox() const { return content_; }
  QPlainTextEdit* RecipientBox() const { return recipients_; }
  QLabel* LengthLabel() const { return length_; }
  QLabel* CountLabel() const { return count_; }
  QLabel* ProgressLabel() const { return progress_; }
  QPushButton* AddPhoneButton() const { return addPhone_; }
  QPushButton* SendButton() const { return send_; }
  QPushButton* SaveButton() const { return save_; }

 private:
  void OnContentEdited();
  void ShowFields();

  AppContext& context_;
  const FeatureLinks& links_;
  Composer& composer_;
  SendEngine& engine_;
  QPlainTextEdit* content_;
  QPlainTextEdit* recipients_;
  QLabel* length_;
  QLabel* count_;
  QLabel* progress_;
  QPushButton* addPhone_;
  QPushButton* send_;
  QPushButton* save_;
};

}  // namespace k2760
