// What the simulated card and the simulated dialler say to each other inside a data call, on
// the main tty after CONNECT. There is no real PPP framing; the exchange is line based:
//
//   ---> ATD#777                      <--- CONNECT          (the card is online)
//   ---> PAP <user hex> <password hex>
//   <--- PAP-ACK                      (or PAP-NAK, then NO CARRIER: the card goes offline)
//   <--- STATS <rx> <tx>              whenever the card's payload counters change
//   ---> +++                          <--- OK               (escaped: AT commands again)
//   ---> ATH                          <--- OK               (offline)
//   <--- NO CARRIER                   the network ended the call
//
// User name and password travel hex-encoded, so any byte (a blank, a line end) survives.
// Report lines are framed "\r\n...\r\n" like the card's answers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace k2760sim::wire {

inline constexpr std::string_view kConnect = "CONNECT";
inline constexpr std::string_view kNoCarrier = "NO CARRIER";
inline constexpr std::string_view kPapRequest = "PAP";
inline constexpr std::string_view kPapAck = "PAP-ACK";
inline constexpr std::string_view kPapNak = "PAP-NAK";
inline constexpr std::string_view kStats = "STATS";
inline constexpr std::string_view kEscape = "+++";

std::string HexEncode(std::string_view bytes);
std::optional<std::string> HexDecode(std::string_view hex);

// "PAP <user hex> <password hex>" without a line end.
std::string PapRequestLine(std::string_view user, std::string_view password);
// The user and password of such a line; nothing when it has any other shape.
std::optional<std::pair<std::string, std::string>> ParsePapRequest(std::string_view line);

struct Counters {
  unsigned long long rx = 0;
  unsigned long long tx = 0;
};
// "STATS <rx> <tx>" without framing.
std::string StatsLine(Counters counters);
std::optional<Counters> ParseStats(std::string_view line);

}  // namespace k2760sim::wire
