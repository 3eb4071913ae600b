/*
 * Lays out the main window's bottom strip: a stretching status label, kMaxIcons fixed icon slots
 * hidden at the start, and a signal bar. SetIcons refills the slots from the front with the
 * pictures StatusIcon knows and hides the rest. ShownIcons reports the ids actually placed.
 */
#include "ui/status_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

#include "ui/icons.h"
#include "ui/signal_bar.h"

namespace k2760 {

namespace {
constexpr int kIconSize = 16;
}  // namespace

StatusPanel::StatusPanel(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("statusPanel"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(10, 0, 10, 0);
  layout->setSpacing(6);

  text_ = new QLabel(this);
  text_->setObjectName(QStringLiteral("statusText"));
  text_->setTextFormat(Qt::PlainText);
  // An ignored horizontal size policy lets a long text be clipped instead of widening the window;
  // the full text stays available in the tooltip.
  text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  layout->addWidget(text_, 1);

  for (int slot = 0; slot < kMaxIcons; ++slot) {
    auto* icon = new QLabel(this);
    icon->setFixedSize(kIconSize, kIconSize);
    icon->hide();
    iconSlots_.push_back(icon);
    layout->addWidget(icon);
  }

  signal_ = new SignalBar(this);
  layout->addSpacing(4);
  layout->addWidget(signal_, 0, Qt::AlignVCenter);
}

void StatusPanel::SetText(const QString& text) {
  text_->setText(text);
  text_->setToolTip(text);
}

QString StatusPanel::Text() const { return text_->text(); }

void StatusPanel::SetSignalLevel(int percent) { signal_->SetLevel(percent); }

int StatusPanel::SignalLevel() const { return signal_->Level(); }

void StatusPanel::SetIcons(const std::vector<int>& iconIds) {
  shownIcons_.clear();
  for (int id : iconIds) {
    // Stops once every slot is filled, so later ids are dropped even when they have pictures.
    if (static_cast<int>(shownIcons_.size()) == kMaxIcons) break;
    const QIcon icon = StatusIcon(id);
    // Ids without a picture take no slot. For example, kNewMessageIcon, an unknown id and
    // kIncomingCallIcon fill slots 0 and 1 and record only the two known ids.
    if (icon.isNull()) continue;
    QLabel* slot = iconSlots_[shownIcons_.size()];
    slot->setPixmap(icon.pixmap(kIconSize, kIconSize));
    slot->show();
    shownIcons_.push_back(id);
  }
  // Slots left over from a longer earlier call are hidden, and an empty list hides them all.
  for (size_t slot = shownIcons_.size(); slot < iconSlots_.size(); ++slot) iconSlots_[slot]->hide();
}

}  // namespace k2760
