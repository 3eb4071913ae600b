// The card's reports on its device channel while a data call holds the modem port, split out of
// the byte stream. Pure logic: the device channel feeds it what it reads.
//
//   <--- $HTCALL:RING,13800138000                 ReportRing (caller at most 20 bytes, may be empty)
//   <--- $HTCALL:CALL,END,DURATION:35s            ReportCallEnded{35}
//   <--- $HTCALL:CALL,CANCELED                    ReportCallEnded{0} (the caller gave up ringing)
//   <--- $HTRXRM:3,5,13800138000,03/15,10:00,hello
//        index, text length in bytes, number (at most 20 bytes), date MM/DD, time hh:mm, then
//        exactly that many text bytes (at most 160; they may hold line ends) and the line end.
// Every report ends with "\r\n". A report with a field missing, not a number or longer than the
// card ever sends is dropped whole; so is any other line (OK / ERROR answers, call waiting).
#pragma once

#include <QByteArray>

#include <cstddef>
#include <variant>
#include <vector>

namespace k2760 {

inline constexpr int kReportNumberMax = 20;
inline constexpr int kReportTextMax = 160;
// "MM/DD" and "hh:mm".
inline constexpr int kReportStampLength = 5;

struct ReportRing {
  QByteArray caller;
};

struct ReportCallEnded {
  int seconds = 0;
};

struct ReportMessage {
  int index = 0;
  QByteArray number;
  QByteArray date;
  QByteArray time;
  QByteArray text;  // GBK bytes
};

using DeviceReport = std::variant<ReportRing, ReportCallEnded, ReportMessage>;

// Collects the bytes of a stream and hands back each whole report, across any split of reads.
class ReportSplitter {
 public:
  std::vector<DeviceReport> Feed(const QByteArray& bytes);

 private:
  // What the buffered bytes start with.
  enum class Step { kNeedMore, kReport, kDropped };
  Step TakeMessage(DeviceReport& report);
  Step TakeLine(DeviceReport& report);
  // Drops the buffer up to and including the next "\n"; when none came yet, drops what is there
  // and keeps dropping until one comes.
  Step DropLine();

  QByteArray buffer_;
  bool skippingLine_ = false;
  std::size_t skipBytes_ = 0;  // text bytes of an over-long message still to drop
};

}  // namespace k2760
