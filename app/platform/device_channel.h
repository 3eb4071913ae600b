// The card's device channel: its second tty, which carries the card's reports (rings, call ends,
// new messages) while a data call holds the modem port, and takes the answer to a ring.
//
//   <--- $HTCALL:RING,13800138000        reportArrived(ReportRing)
//   ---> AT$HTRES1                       accept the ringing call (AT$HTRES0: refuse it)
//   <--- OK
//
// A reader thread waits on the tty and a stop eventfd, splits what it reads into reports
// (device_reports.h) and hands each to the GUI thread as a queued call; nothing else runs there.
// The channel has one owner, on the GUI thread: Start, Send, Stop and the signals all live there.
#pragma once

#include "platform/device_reports.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <thread>

namespace k2760 {

// What a listener needs of a channel; tests stand in a scripted one.
class ReportChannel : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  virtual bool Start(const QString& ttyPath) = 0;
  virtual bool Send(const QByteArray& command) = 0;
  virtual void Stop() = 0;

 signals:
  void reportArrived(const k2760::DeviceReport& report);
  // The tty hung up or failed (the card was pulled out); the channel has stopped.
  void channelLost();
};

class DeviceChannel final : public ReportChannel {
  Q_OBJECT

 public:
  explicit DeviceChannel(QObject* parent = nullptr);
  ~DeviceChannel() override;

  // Opens the tty raw and exclusive and starts reading. False (nothing running) when the tty
  // cannot be opened, is taken, or the channel is already running.
  bool Start(const QString& ttyPath) override;
  // Writes one command and its "\r". False when the channel is not open or the write failed.
  bool Send(const QByteArray& command) override;
  // Ends the reader at once and closes the tty. Reports read before and not yet delivered are
  // dropped. Safe to call when not running.
  void Stop() override;
  bool IsRunning() const { return fd_ >= 0; }

 private:
  void ReadLoop(int fd, int stopFd, std::uint64_t session);
  void Deliver(std::uint64_t session, const DeviceReport& report);
  void Lose(std::uint64_t session);

  int fd_ = -1;
  int stopFd_ = -1;
  std::thread reader_;
  // Counts Starts, so a report queued by an earlier run is not taken for one of this run.
  std::uint64_t session_ = 0;
};

}  // namespace k2760
