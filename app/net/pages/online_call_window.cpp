/*
 * A small always-on-top tool window that mirrors the OnlineListener's call state. A ring shows the
 * caller with Accept and Refuse. An accepted call shows Hangup alone. An ended ask, a lost channel
 * or an ended call hides the window. The buttons only forward to the listener, which decides what
 * happens next.
 */
#include "net/pages/online_call_window.h"

#include "core/app_context.h"
#include "net/online_listener.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace k2760 {

OnlineCallWindow::OnlineCallWindow(AppContext& context, OnlineListener& listener, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), context_(context) {
  setObjectName(QStringLiteral("onlineCallWindow"));
  setWindowTitle(QStringLiteral("K2760"));
  status_ = new QLabel(this);
  status_->setAlignment(Qt::AlignCenter);
  accept_ = new QPushButton(Text("Accept", "接听"), this);
  refuse_ = new QPushButton(Text("Refuse", "拒绝"), this);
  hangup_ = new QPushButton(Text("Hangup", "挂断"), this);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {accept_, refuse_, hangup_}) buttons->addWidget(button);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(status_);
  layout->addLayout(buttons);

  // The listener is the connection context, so these links end when it is destroyed. Accept passes
  // true and Refuse passes false.
  connect(accept_, &QPushButton::clicked, &listener, [&listener] { listener.Answer(true); });
  connect(refuse_, &QPushButton::clicked, &listener, [&listener] { listener.Answer(false); });
  connect(hangup_, &QPushButton::clicked, &listener, [&listener] { listener.HangUp(); });
  // Raised as well as shown, so a ring comes to the front even if the window was already open
  // behind others.
  connect(&listener, &OnlineListener::ringAsked, this, [this](const QString& caller) {
    status_->setText(Text("You have a coming call!\n From :%1", "您有来电!\n 来自:%1").arg(caller));
    accept_->show();
    refuse_->show();
    hangup_->hide();
    show();
    raise();
  });
  connect(&listener, &OnlineListener::callAccepted, this, [this] {
    status_->setText(Text("Calling...", "正在通话..."));
    accept_->hide();
    refuse_->hide();
    hangup_->show();
    show();
  });
  // The braced list requires both signals to have one pointer type; either signal hides the
  // window.
  for (auto ended : {&OnlineListener::askClosed, &OnlineListener::channelLost}) {
    connect(&listener, ended, this, &QWidget::hide);
  }
  connect(&listener, &OnlineListener::callEnded, this, &QWidget::hide);
}

QString OnlineCallWindow::Text(const char* english, const char* chinese) const {
  return context_.Text(english, chinese);
}

}  // namespace k2760
