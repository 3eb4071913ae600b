// The Call forward page: forwarding if busy, if no reply, if busy or no reply, unconditional
// (each with its number) and call waiting, each with "Setting" and "Cancel". Thin: the checks
// and the command are call_forwarding.h's; the card's answer is shown on the page.
#pragma once

#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace k2760 {

class CallPageOpener;
struct AppContext;
struct ForwardingRow;

class CallForwardPage : public QWidget {
  Q_OBJECT

 public:
  // callPage: shows the call page after a request the card took (may be null).
  CallForwardPage(AppContext& context, CallPageOpener* callPage, QWidget* parent = nullptr);

  // Row 0..4 in the page's order; the number box is null for call waiting.
  QLineEdit* NumberEdit(int row) const { return numbers_[row]; }
  QPushButton* SetButton(int row) const { return setButtons_[row]; }
  QPushButton* CancelButton(int row) const { return cancelButtons_[row]; }
  QLabel* ResultLine() const { return result_; }

  void Run(int row, bool set);

 private:
  void SetBusy(bool busy);

  AppContext& context_;
  CallPageOpener* callPage_;
  std::vector<QLineEdit*> numbers_;
  std::vector<QPushButton*> setButtons_;
  std::vector<QPushButton*> cancelButtons_;
  QLabel* result_;
};

}  // namespace k2760
