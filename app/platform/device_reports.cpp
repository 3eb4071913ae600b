#include "platform/device_reports.h"

#include <QByteArrayView>

#include <algorithm>
#include <optional>

namespace k2760 {
namespace {

constexpr QByteArrayView kMessageTag = "$HTRXRM:";
constexpr QByteArrayView kRingTag = "$HTCALL:RING,";
constexpr QByteArrayView kEndedTag = "$HTCALL:CALL,END,DURATION:";
constexpr QByteArrayView kCanceledLine = "$HTCALL:CALL,CANCELED";
constexpr QByteArrayView kLineEnd = "\r\n";

// A message header has five fields before its text (index, length, number, date, time).
constexpr int kMessageHeaderFields = 5;
// The card keeps 23 slots (two digits); three digits leave room for larger cards.
constexpr int kIndexDigitsMax = 3;
// A declared text length this long is still skipped over whole; a longer one is not believed.
constexpr int kLengthDigitsMax = 4;
// A duration of more than nine digits is no call's.
constexpr int kSecondsDigitsMax = 9;
// The longest header: the tag, the fields at their limits and their commas.
constexpr qsizetype kMessageHeaderMax = kMessageTag.size() + kIndexDigitsMax + kLengthDigitsMax +
                                        kReportNumberMax + 2 * kReportStampLength + kMessageHeaderFields;
// Any other report is far shorter; a line running past this is dropped.
constexpr qsizetype kLineMax = 256;

std::optional<int> Decimal(QByteArrayView digits, int maxDigits) {
  if (digits.isEmpty() || digits.size() > maxDigits) return std::nullopt;
  int value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool HasLineBreak(QByteArrayView field) {
  return field.contains('\r') || field.contains('\n');
}

// "$HTCALL:..." lines other than a message.
std::optional<DeviceReport> ParseLine(QByteArrayView line) {
  if (line.startsWith(kRingTag)) {
    const QByteArrayView caller = line.sliced(kRingTag.size());
    if (caller.size() > kReportNumberMax) return std::nullopt;
    return ReportRing{caller.toByteArray()};
  }
  if (line.startsWith(kEndedTag) && line.endsWith('s')) {
    const QByteArrayView digits = line.sliced(kEndedTag.size()).chopped(1);
    const std::optional<int> seconds = Decimal(digits, kSecondsDigitsMax);
    if (!seconds) return std::nullopt;
    return ReportCallEnded{*seconds};
  }
  if (line == kCanceledLine) return ReportCallEnded{0};
  return std::nullopt;
}

}  // namespace

std::vector<DeviceReport> ReportSplitter::Feed(const QByteArray& bytes) {
  buffer_ += bytes;
  std::vector<DeviceReport> reports;
  for (;;) {
    if (skipBytes_ > 0) {
      const qsizetype n = std::min<qsizetype>(static_cast<qsizetype>(skipBytes_), buffer_.size());
      buffer_.remove(0, n);
      skipBytes_ -= static_cast<std::size_t>(n);
      if (skipBytes_ > 0) break;
      skippingLine_ = true;
    }
    if (skippingLine_) {
      const qsizetype end = buffer_.indexOf('\n');
      if (end < 0) {
        buffer_.clear();
        break;
      }
      buffer_.remove(0, end + 1);
      skippingLine_ = false;
    }
    qsizetype start = 0;
    while (start < buffer_.size() && (buffer_[start] == '\r' || buffer_[start] == '\n')) ++start;
    buffer_.remove(0, start);
    if (buffer_.isEmpty()) break;

    DeviceReport report;
    const qsizetype compared = std::min(buffer_.size(), kMessageTag.size());
    const bool maybeMessage = QByteArrayView(buffer_).first(compared) == kMessageTag.first(compared);
    const Step step = maybeMessage ? TakeMessage(report) : TakeLine(report);
    if (step == Step::kNeedMore) break;
    if (step == Step::kReport) reports.push_back(std::move(report));
  }
  return reports;
}

ReportSplitter::Step ReportSplitter::TakeMessage(DeviceReport& report) {
  if (buffer_.size() < kMessageTag.size()) return Step::kNeedMore;
  // The header's fields, each ended by a comma.
  QByteArrayView fields[kMessageHeaderFields];
  qsizetype at = kMessageTag.size();
  for (QByteArrayView& field : fields) {
    const qsizetype comma = buffer_.indexOf(',', at);
    const qsizetype lineEnd = buffer_.indexOf('\n', at);
    if (lineEnd >= 0 && (comma < 0 || lineEnd < comma)) return DropLine();
    if (comma < 0) {
      if (buffer_.size() > kMessageHeaderMax) return DropLine();
      return Step::kNeedMore;
    }
    field = QByteArrayView(buffer_).sliced(at, comma - at);
    at = comma + 1;
  }
  const auto& [indexField, lengthField, number, date, time] = fields;
  const std::optional<int> index = Decimal(indexField, kIndexDigitsMax);
  const std::optional<int> length = Decimal(lengthField, kLengthDigitsMax);
  const bool headerOk = index && length && number.size() <= kReportNumberMax && !HasLineBreak(number) &&
                        date.size() == kReportStampLength && time.size() == kReportStampLength;
  if (!headerOk) return DropLine();
  if (*length > kReportTextMax) {
    // Skip the declared text whole, so none of it is read as a report of its own.
    buffer_.remove(0, at);
    skipBytes_ = static_cast<std::size_t>(*length);
    return Step::kDropped;
  }
  const qsizetype textEnd = at + *length;
  if (buffer_.size() < textEnd + kLineEnd.size()) return Step::kNeedMore;
  if (QByteArrayView(buffer_).sliced(textEnd, kLineEnd.size()) != kLineEnd) {
    // The text is not as long as declared: the line is not a report.
    buffer_.remove(0, textEnd);
    skippingLine_ = true;
    return Step::kDropped;
  }
  report = ReportMessage{*index, number.toByteArray(), date.toByteArray(), time.toByteArray(),
                         buffer_.mid(at, *length)};
  buffer_.remove(0, textEnd + kLineEnd.size());
  return Step::kReport;
}

ReportSplitter::Step ReportSplitter::TakeLine(DeviceReport& report) {
  const qsizetype end = buffer_.indexOf('\n');
  if (end < 0) {
    if (buffer_.size() > kLineMax) return DropLine();
    return Step::kNeedMore;
  }
  QByteArrayView line = QByteArrayView(buffer_).first(end);
  if (line.endsWith('\r')) line.chop(1);
  const std::optional<DeviceReport> parsed = ParseLine(line);
  buffer_.remove(0, end + 1);
  if (!parsed) return Step::kDropped;
  report = *parsed;
  return Step::kReport;
}

ReportSplitter::Step ReportSplitter::DropLine() {
  skippingLine_ = true;
  return Step::kDropped;
}

}  // namespace k2760
