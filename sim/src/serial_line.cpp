/*
 * Cuts bytes into command lines one at a time. Feed asks InsideMessageText whether a line end
 * belongs to an AT$HTTXSM text, and uses overflowed_ to drop a too-long line up to its next line
 * end.
 */
#include "serial_line.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace k2760sim {
namespace {

constexpr std::size_t kLongestLine = 4096;

}  // namespace

bool CommandAssembler::InsideMessageText() const {
  static constexpr std::string_view kSend = "AT$HTTXSM=";
  if (line_.size() < kSend.size()) return false;
  for (std::size_t i = 0; i < kSend.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(line_[i])) != kSend[i]) return false;
  // The prefix match ignores case. The text ends once the line holds at least six quotes (three
  // quoted fields) and its last byte is a quote, so the next CR or LF ends the command.
  const auto quotes = std::count(line_.begin(), line_.end(), '"');
  return !(quotes >= 6 && line_.back() == '"');
}

std::optional<std::string> CommandAssembler::Feed(char byte) {
  const bool line_end = byte == '\r' || byte == '\n';
  if (!line_end || InsideMessageText()) {
    // The long line is cleared but keeps collecting bytes; it is discarded whole when its line end
    // arrives.
    if (line_.size() >= kLongestLine) {
      overflowed_ = true;
      line_.clear();
    }
    line_ += byte;
    return std::nullopt;
  }
  // An empty line, or the end of an overflowed one, yields nothing and resets for the next
  // command.
  if (line_.empty() || overflowed_) {
    line_.clear();
    overflowed_ = false;
    return std::nullopt;
  }
  line_ += byte;
  // Returns the line and leaves line_ empty for the next command.
  return std::exchange(line_, {});
}

}  // namespace k2760sim
