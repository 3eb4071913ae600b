/*
 * Builds the connect page and keeps it in step with the connection manager and traffic meter
 * through signals. phaseChanged redraws the button and status, statusChanged sets the status text
 * directly, and figuresChanged redraws the labels and graphs. Both Show methods run once in the
 * constructor, so the page is right before the first signal arrives. The button, Return and Enter
 * all go through OnConnectButton, which starts or ends the connection depending on the phase.
 */
#include "net/pages/connect_page.h"

#include "core/app_context.h"
#include "core/prompter.h"
#include "net/connection_manager.h"
#include "net/traffic_figures.h"
#include "net/traffic_meter.h"
#include "ui/traffic_graph.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace k2760 {

ConnectPage::ConnectPage(AppContext& context, ConnectionManager& manager, TrafficMeter& meter,
                         QWidget* parent)
    : QWidget(parent), context_(context), manager_(manager), meter_(meter) {
  setObjectName(QStringLiteral("connectPage"));
  setFocusPolicy(Qt::StrongFocus);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("connectStatus"));
  status_->setAlignment(Qt::AlignCenter);
  connect_ = new QPushButton(this);
  connect_->setObjectName(QStringLiteral("connectButton"));
  connect_->setMinimumHeight(44);
  carrier_ = new QPushButton(Text("China Unicom", "中国联通"), this);
  received_ = new QLabel(this);
  sent_ = new QLabel(this);
  receivedGraph_ = new TrafficGraph(QColor(0x4c, 0xc3, 0x5a), this);
  sentGraph_ = new TrafficGraph(QColor(0xf0, 0xa0, 0x30), this);

  auto* figures = new QGridLayout;
  figures->addWidget(received_, 0, 0);
  figures->addWidget(sent_, 0, 1);
  figures->addWidget(receivedGraph_, 1, 0);
  figures->addWidget(sentGraph_, 1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(status_);
  layout->addWidget(connect_);
  layout->addLayout(figures, 1);
  layout->addWidget(carrier_, 0, Qt::AlignRight);

  connect(connect_, &QPushButton::clicked, this, &ConnectPage::OnConnectButton);
  connect(carrier_, &QPushButton::clicked, this, [this] {
    // Opens the default set's homePage, and only while online; ShowPhase also keeps the button
    // disabled otherwise.
    if (manager_.Online()) QDesktopServices::openUrl(QUrl(context_.settings.homePage));
  });
  connect(&manager_, &ConnectionManager::phaseChanged, this, &ConnectPage::ShowPhase);
  connect(&manager_, &ConnectionManager::statusChanged, status_, &QLabel::setText);
  connect(&meter_, &TrafficMeter::figuresChanged, this, &ConnectPage::ShowFigures);
  ShowPhase();
  ShowFigures();
}

QString ConnectPage::Text(const char* english, const char* chinese) const {
  return context_.Text(english, chinese);
}

void ConnectPage::ShowPhase() {
  const ConnectionManager::Phase phase = manager_.CurrentPhase();
  const bool offline = phase == ConnectionManager::Phase::kOffline;
  // Every phase except offline shows Disconnect. The button is disabled while checking or ending,
  // so a press cannot overlap those phases.
  connect_->setText(offline ? Text("Connect", "连接") : Text("Disconnect", "断开"));
  connect_->setEnabled(phase != ConnectionManager::Phase::kChecking &&
                       phase != ConnectionManager::Phase::kEnding);
  carrier_->setEnabled(manager_.Online());
  const QString status = manager_.StatusText();
  // A status text from the manager wins. When it is empty, the page shows a hint pointing at the
  // button.
  status_->setText(!status.isEmpty() ? status
                   : offline         ? Text("Connect -->", "连接 -->")
                                     : Text("Disconnect -->", "断开 -->"));
}

void ConnectPage::ShowFigures() {
  const bool english = context_.settings.English();
  received_->setText(TrafficLabel(TrafficDirection::Received, meter_.ReceivedBytes(), english));
  sent_->setText(TrafficLabel(TrafficDirection::Sent, meter_.SentBytes(), english));
  receivedGraph_->SetSamples(meter_.ReceivedGraph());
  sentGraph_->SetSamples(meter_.SentGraph());
}

void ConnectPage::OnConnectButton() {
  // The outcome may arrive after the page is gone, and the QPointer then makes tell do nothing.
  // Done outcomes and empty texts show nothing, so only an outcome with a message raises a
  // warning.
  QPointer<ConnectPage> page(this);
  const auto tell = [page](const NetOutcome& outcome) {
    if (!page || outcome.kind == NetOutcome::Kind::kDone || outcome.text.isEmpty()) return;
    page->context_.prompter.ShowMessage(outcome.text, page->Text("Tip message", "提示信息"),
                                        Prompter::Icon::Warning);
  };
  switch (manager_.CurrentPhase()) {
    case ConnectionManager::Phase::kOffline:
      manager_.Connect(tell);
      return;
    case ConnectionManager::Phase::kOnline:
    // A dial still under way can be ended too, after the same confirmation.
    case ConnectionManager::Phase::kDialling:
      if (context_.prompter.AskOkCancel(Text("Are you sure to disconnect?", "是否要断开连接?"),
                                        Text("Tip message", "提示信息"),
                                        Prompter::Icon::Question)) {
        manager_.Disconnect(tell);
      }
      return;
    // Checking and ending take no press. Return and Enter arrive here as well, so they cannot slip
    // past the disabled button.
    default:
      return;
  }
}

void ConnectPage::keyPressEvent(QKeyEvent* event) {
  // Both Return and Enter act as the button, in every phase that OnConnectButton handles.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    OnConnectButton();
    return;
  }
  // Escape is swallowed: it would leave the page without a word.
  if (event->key() == Qt::Key_Escape) return;
  QWidget::keyPressEvent(event);
}

}  // namespace k2760
