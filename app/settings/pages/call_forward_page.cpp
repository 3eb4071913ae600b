/*
 * Builds one grid row per kForwardingRows entry and runs that row's request on the card queue. Run
 * checks the modem state and the typed number with ForwardingRefusal, normalises the number,
 * disables every button and submits RunForwarding to the card thread. The reply re-enables the
 * buttons, then either warns with the result text or shows it on the page and opens the call page.
 * The three vectors are indexed by row, with a null number box for rows that take no number.
 */
#include "settings/pages/call_forward_page.h"

#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/feature_links.h"
#include "settings/call_forwarding.h"
#include "settings/pages/page_prompts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace k2760 {

CallForwardPage::CallForwardPage(AppContext& context, CallPageOpener* callPage, QWidget* parent)
    : QWidget(parent), context_(context), callPage_(callPage) {
  setObjectName(QStringLiteral("callForwardPage"));
  const bool english = context.settings.English();
  auto* grid = new QGridLayout;
  for (int row = 0; row < static_cast<int>(kForwardingRows.size()); ++row) {
    const ForwardingRow& forwarding = kForwardingRows[row];
    grid->addWidget(new QLabel(Pick(forwarding.label, english), this), row, 0);
    QLineEdit* number = nullptr;
    if (forwarding.takesNumber) {
      number = new QLineEdit(this);
      number->setMaxLength(kMaxForwardDigits + 8);  // room for "+", blanks and dashes
      grid->addWidget(number, row, 1);
    }
    auto* set = new QPushButton(Pick({"Setting", "设置"}, english), this);
    auto* cancel = new QPushButton(Pick({"Cancel", "清除"}, english), this);
    grid->addWidget(set, row, 2);
    grid->addWidget(cancel, row, 3);
    // Capturing row by value ties each button to its own entry: Run(row, true) sets that
    // forwarding and Run(row, false) clears it.
    connect(set, &QPushButton::clicked, this, [this, row] { Run(row, true); });
    connect(cancel, &QPushButton::clicked, this, [this, row] { Run(row, false); });
    // Pushed even when null, so numbers_[row] stays in step with kForwardingRows and the button
    // vectors.
    numbers_.push_back(number);
    setButtons_.push_back(set);
    cancelButtons_.push_back(cancel);
  }
  grid->setColumnStretch(1, 1);
  result_ = new QLabel(this);
  result_->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(result_);
  layout->addStretch(1);
}

void CallForwardPage::SetBusy(bool busy) {
  for (auto* buttons : {&setButtons_, &cancelButtons_}) {
    for (QPushButton* button : *buttons) button->setEnabled(!busy);
  }
}

void CallForwardPage::Run(int row, bool set) {
  const ForwardingRow& forwarding = kForwardingRows[row];
  const bool english = context_.settings.English();
  QLineEdit* edit = numbers_[row];
  const QString typed = edit ? edit->text() : QString();
  if (const auto why = ForwardingRefusal(context_.state.modemState, forwarding, set, typed, english)) {
    Tell(context_, {*why}, Prompter::Icon::Warning);
    if (edit && set) edit->setFocus();
    return;
  }
  // Clearing requests and rows without a number send an empty string; for a set request the
  // normalised number is sent and also written back into the box.
  const QString number = set && forwarding.takesNumber ? *NormalisedForwardNumber(typed) : QString();
  if (edit && set) edit->setText(number);
  // The buttons stay disabled until the reply arrives, so this page sends no second request while
  // one is pending.
  SetBusy(true);
  result_->clear();
  // The page may be destroyed before the card answers; the guard then turns null and the reply is
  // dropped.
  QPointer<CallForwardPage> page(this);
  context_.cardQueue.Submit<int>(
      [forwarding, set, number](const CardLibrary& card) {
        return RunForwarding(card, forwarding, set, number);
      },
      [page, set, english](int result) {
        if (!page) return;
        page->SetBusy(false);
        const QString text = ForwardingResultText(result, set, english);
        // On a refused request the result line, cleared before the submit, stays empty and the
        // call page is not opened.
        if (result != K2760_OK) {
          Tell(page->context_, {text}, Prompter::Icon::Warning);
          return;
        }
        page->result_->setText(text);
        if (page->callPage_ != nullptr) page->callPage_->OpenCallPage({});
      });
}

}  // namespace k2760
