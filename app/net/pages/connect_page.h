// The connect page: the status line, the Connect / Disconnect button, the received and sent
// figures with their graphs, and the carrier's home page while online. Thin: the connection
// manager does the work and keeps the state; the page shows it and forwards the button.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace k2760 {

class ConnectionManager;
class TrafficGraph;
class TrafficMeter;
struct AppContext;

class ConnectPage : public QWidget {
  Q_OBJECT

 public:
  ConnectPage(AppContext& context, ConnectionManager& manager, TrafficMeter& meter,
              QWidget* parent = nullptr);

  QLabel* Status() const { return status_; }
  QPushButton* ConnectButton() const { return connect_; }
  QLabel* ReceivedLabel() const { return received_; }
  QLabel* SentLabel() const { return sent_; }
  TrafficGraph* ReceivedGraph() const { return receivedGraph_; }

  void OnConnectButton();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString Text(const char* english, const char* chinese) const;
  void ShowPhase();
  void ShowFigures();

  AppContext& context_;
  ConnectionManager& manager_;
  TrafficMeter& meter_;
  QLabel* status_;
  QPushButton* connect_;
  QPushButton* carrier_;
  QLabel* received_;
  QLabel* sent_;
  TrafficGraph* receivedGraph_;
  TrafficGraph* sentGraph_;
};

}  // namespace k2760
