// What the status panel and the header clock show: the panel's text, the signal bar, up to four
// status icons and the card's clock. The event dispatch and the features set it; the window
// shows what it announces.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

namespace k2760 {

class StatusModel : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxStatusIcons = 4;

  using QObject::QObject;

  QString PanelText() const { return panelText_; }
  int SignalLevel() const { return signalLevel_; }
  std::vector<int> StatusIcons() const { return statusIcons_; }
  QString ClockText() const { return clockText_; }

  void SetPanelText(const QString& text);
  // Percent, clamped to 0..100.
  void SetSignalLevel(int percent);
  void ShowCardClock(std::int64_t cardClock);
  // A fifth icon, or one already shown, is not added.
  void AddStatusIcon(int icon);
  void RemoveStatusIcon(int icon);

  // The clock's text for a card time (local time).
  static QString FormatClock(std::int64_t cardClock);

 signals:
  void panelTextChanged(const QString& text);
  void signalLevelChanged(int percent);
  void statusIconsChanged(const std::vector<int>& icons);
  void clockTextChanged(const QString& text);

 private:
  QString panelText_;
  int signalLevel_ = 0;
  std::vector<int> statusIcons_;
  QString clockText_;
};

}  // namespace k2760
