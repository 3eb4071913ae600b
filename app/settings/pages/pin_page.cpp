/*
 * Builds the PIN set page on top of a PinController, which holds the card's PIN facts and does the
 * card work. The constructor lays out the boxes and code fields, follows factsChanged with
 * ShowFacts and starts a read of the card. ShowFacts copies the facts into the widgets and chooses
 * between the PIN and PUK rows, and UpdateEnabled decides what can be used from the controller's
 * availability, its busy state and the facts. Apply gathers a PinChanges, empties the code fields
 * and hands the request to the controller, whose outcome gives messages, boxes to untick and a
 * field to focus.
 */
#include "settings/pages/pin_page.h"

#include "core/app_startup.h"
#include "settings/pages/page_prompts.h"
#include "settings/pin_controller.h"
#include "settings/pin_texts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace k2760 {
namespace {

constexpr TwinText kReading{"Reading the card...", "正在读取上网卡..."};
constexpr TwinText kPukAttemptsLabel{"Time of PUK allow to input:", "还允许输入PUK的次数:"};

}  // namespace

PinPage::PinPage(AppContext& context, PinController& pins, QWidget* parent)
    : QWidget(parent), context_(context), pins_(pins) {
  setObjectName(QStringLiteral("pinPage"));
  const bool english = context.settings.English();
  // Picks each label's text in the language chosen for this run.
  const auto say = [english](const TwinText& text) { return Pick(text, english); };
  status_ = new QLabel(this);
  status_->setWordWrap(true);
  protection_ = new QCheckBox(say(pin_text::kProtectionBox), this);
  autoEntry_ = new QCheckBox(say(pin_text::kAutoEntryBox), this);
  modify_ = new QCheckBox(say(pin_text::kModifyBox), this);
  unlock_ = new QCheckBox(say(pin_text::kUnlockBox), this);
  // All six code fields share CodeEdit's setup, so the PIN, the PUK and their confirmations all
  // echo as dots.
  newPin_ = CodeEdit();
  confirm_ = CodeEdit();
  pin_ = CodeEdit();
  puk_ = CodeEdit();
  pukNewPin_ = CodeEdit();
  pukConfirm_ = CodeEdit();

  auto* modifyRows = new QFormLayout;
  modifyRows->addRow(say(pin_text::kNewPinLabel), newPin_);
  modifyRows->addRow(say(pin_text::kConfirmLabel), confirm_);
  pinRows_ = new QWidget(this);
  auto* pinForm = new QFormLayout(pinRows_);
  pinForm->setContentsMargins(0, 0, 0, 0);
  pinForm->addRow(say(pin_text::kPinLabel), pin_);
  pukRows_ = new QWidget(this);
  auto* pukForm = new QFormLayout(pukRows_);
  pukForm->setContentsMargins(0, 0, 0, 0);
  pukForm->addRow(say(pin_text::kPukLabel), puk_);
  pukForm->addRow(say(pin_text::kNewPinLabel), pukNewPin_);
  pukForm->addRow(say(pin_text::kConfirmLabel), pukConfirm_);
  // Hidden until ShowFacts finds that the card needs its PUK; ShowFacts then keeps exactly one of
  // pinRows_ and pukRows_ visible.
  pukRows_->hide();

  attemptsLabel_ = new QLabel(say(pin_text::kAttemptsLabel), this);
  attempts_ = new QLabel(this);
  auto* attemptsRow = new QHBoxLayout;
  attemptsRow->addWidget(attemptsLabel_);
  attemptsRow->addWidget(attempts_);
  attemptsRow->addStretch(1);

  apply_ = new QPushButton(say({"Apply", "应用"}), this);
  reset_ = new QPushButton(say({"Reset", "重置"}), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(apply_);
  buttons->addWidget(reset_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(status_);
  layout->addWidget(protection_);
  layout->addWidget(autoEntry_);
  layout->addWidget(modify_);
  layout->addLayout(modifyRows);
  layout->addWidget(unlock_);
  layout->addWidget(pinRows_);
  layout->addWidget(pukRows_);
  layout->addLayout(attemptsRow);
  layout->addStretch(1);
  layout->addLayout(buttons);

  connect(modify_, &QCheckBox::toggled, this, &PinPage::UpdateEnabled);
  connect(unlock_, &QCheckBox::toggled, this, &PinPage::UpdateEnabled);
  // With protection on the card is left entering the PIN by hand: the box cannot say otherwise.
  connect(protection_, &QCheckBox::toggled, this, [this](bool on) {
    if (on) autoEntry_->setChecked(false);
    UpdateEnabled();
  });
  connect(apply_, &QPushButton::clicked, this, &PinPage::Apply);
  connect(reset_, &QPushButton::clicked, this, &PinPage::Reset);
  // Connected before the read starts, so a change of facts that the read brings is not missed.
  connect(&pins_, &PinController::factsChanged, this, &PinPage::ShowFacts);
  // Shows the facts already held before the read, then the read refreshes them.
  ShowFacts();
  pins_.ReadCard();
  UpdateEnabled();
}

QLineEdit* PinPage::CodeEdit() {
  auto* edit = new QLineEdit(this);
  // Codes echo as dots and stay out of the clipboard and the input method's memory.
  edit->setEchoMode(QLineEdit::Password);
  edit->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
  return edit;
}

bool PinPage::PukShown() const { return pins_.Facts().NeedsPuk(); }

void PinPage::ShowFacts() {
  const PinFacts& facts = pins_.Facts();
  const bool english = context_.settings.English();
  QString status = pins_.Unavailable();
  // The status line has a fixed order: the controller's unavailability reason first, then "Reading
  // the card...", then the card's UIM status.
  if (status.isEmpty() && pins_.Reading()) status = Pick(kReading, english);
  if (status.isEmpty()) status = UimStatusText(facts.uimStatus, english);
  status_->setText(status);
  {
    // The blocker keeps toggled from firing, so setting the box from the facts does not run the
    // lambda that unticks automatic entry; the next line sets that box from the facts itself.
    const QSignalBlocker quiet(protection_);
    protection_->setChecked(facts.protection);
  }
  // Automatic entry shows as ticked only with protection off: protection on with autoEntry true
  // shows the box unticked.
  autoEntry_->setChecked(facts.autoEntry && !facts.protection);
  const bool puk = facts.NeedsPuk();
  pinRows_->setVisible(!puk);
  pukRows_->setVisible(puk);
  attemptsLabel_->setText(Pick(puk ? kPukAttemptsLabel : pin_text::kAttemptsLabel, english));
  const int count = puk ? facts.pukAttempts : facts.pinAttempts;
  // A negative count shows as "-" instead of a number.
  attempts_->setText(count >= 0 ? QString::number(count) : QStringLiteral("-"));
  // A locked card can only be unlocked: the unlock fields are ready for the code.
  unlock_->setChecked(facts.Locked());
  UpdateEnabled();
}

void PinPage::UpdateEnabled() {
  const PinFacts& facts = pins_.Facts();
  // While the controller reports a reason it is unavailable, or is busy, every box, field and
  // button handled below ends up disabled.
  const bool usable = pins_.Unavailable().isEmpty() && !pins_.Busy();
  // The settings change only on a card that has its PIN; a locked one only unlocks.
  const bool settable = usable && facts.read && !facts.Locked();
  protection_->setEnabled(settable);
  autoEntry_->setEnabled(settable && !protection_->isChecked());
  modify_->setEnabled(settable);
  newPin_->setEnabled(settable && modify_->isChecked());
  confirm_->setEnabled(settable && modify_->isChecked());
  unlock_->setEnabled(usable && facts.Locked());
  // The four unlock code fields follow the unlock box: they take input only while it is both
  // enabled and ticked, so on a card that is not locked they stay disabled.
  for (QLineEdit* edit : {pin_, puk_, pukNewPin_, pukConfirm_}) {
    edit->setEnabled(unlock_->isEnabled() && unlock_->isChecked());
  }
  apply_->setEnabled(usable);
  reset_->setEnabled(usable);
}

void PinPage::ClearCodes() {
  for (QLineEdit* edit : {newPin_, confirm_, pin_, puk_, pukNewPin_, pukConfirm_}) edit->clear();
}

void PinPage::Focus(PinField field) {
  // In PinField's order.
  QLineEdit* edits[] = {nullptr, pin_, newPin_, confirm_, puk_, pukNewPin_, pukConfirm_};
  if (QLineEdit* edit = edits[static_cast<int>(field)]) edit->setFocus();
}

void PinPage::Apply() {
  PinChanges changes;
  changes.protection = protection_->isChecked();
  changes.autoEntry = autoEntry_->isChecked();
  // A disabled box counts as unticked, so a tick left on a box that cannot be used does not
  // request a change.
  changes.modify = modify_->isEnabled() && modify_->isChecked();
  changes.newPin = newPin_->text();
  changes.confirm = confirm_->text();
  // The same rule for unlock: on a card that is not locked the box is disabled, so changes.unlock
  // is false even if it is ticked.
  changes.unlock = unlock_->isEnabled() && unlock_->isChecked();
  changes.pin = pin_->text();
  changes.puk = puk_->text();
  changes.pukNewPin = pukNewPin_->text();
  changes.pukConfirm = pukConfirm_->text();
  // The codes leave the page with the request: nothing keeps them once it is sent.
  ClearCodes();
  QPointer<PinPage> page(this);
  // The outcome may arrive after the page is gone, so the callback holds a guarded pointer and
  // does nothing once it is null.
  pins_.Apply(changes, [page](const PinOutcome& outcome) {
    if (!page) return;
    Tell(page->context_, outcome.messages);
    // The boxes whose request succeeded are unticked before ShowFacts refreshes the page and Focus
    // moves the cursor.
    if (outcome.modifyDone) page->modify_->setChecked(false);
    if (outcome.unlocked) page->unlock_->setChecked(false);
    page->ShowFacts();
    page->Focus(outcome.focus);
  });
  // Runs after the request is handed over, so the controls follow whatever busy state the
  // controller now reports.
  UpdateEnabled();
}

// Drops the typed codes and both action ticks, starts a new read of the card and shows the facts
// held now.
void PinPage::Reset() {
  ClearCodes();
  modify_->setChecked(false);
  unlock_->setChecked(false);
  pins_.ReadCard();
  ShowFacts();
}

}  // namespace k2760
