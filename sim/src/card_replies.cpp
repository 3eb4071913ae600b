/*
 * Builds the card's byte shapes as strings. Command answers are framed by CR LF pairs and end in
 * OK or ERROR, while unsolicited lines end in one CR LF. For example, Info("35 s") gives "\r\n35
 * s\r\n\r\nOK\r\n".
 */
#include "card_replies.h"

namespace k2760sim::reply {

std::string Ok() { return "\r\nOK\r\n"; }

std::string Error() { return "\r\nERROR\r\n"; }

std::string Info(std::string_view line) { return InfoLines({std::string(line)}); }

// With an empty list the answer is just "\r\n\r\nOK\r\n".
std::string InfoLines(const std::vector<std::string>& lines) {
  std::string out = "\r\n";
  for (const auto& line : lines) out += line + "\r\n";
  return out + "\r\nOK\r\n";
}

std::string Field(std::string_view label, std::string_view value) {
  return std::string(label) + ":" + std::string(value);
}

std::string Field(std::string_view label, int value) { return Field(label, std::to_string(value)); }

}  // namespace k2760sim::reply

namespace k2760sim::unsolicited {

std::string MessageStored(int slot, const StoredMessage& message) {
  // The length field is text.size(), a count of bytes, so a multibyte character counts more than
  // once.
  return "$HTRXRM:" + std::to_string(slot) + "," + std::to_string(message.text.size()) + "," +
         message.number + "," + message.date + "," + message.time + "," + message.text + "\r\n";
}

std::string VoiceMailArrived(int count) { return "$HTRXVM:" + std::to_string(count) + "\r\n"; }

std::string Ready() { return "$HTREADY:\r\n"; }

std::string StatusToken(std::string_view word) { return "$HTSRV:" + std::string(word) + "\r\n"; }

std::string ServiceCodeRequest() { return "PLEASE ENTER SERVICE CODE\r\n"; }

// The library recognises the origination and termination words by their byte counts after
// the comma (22 and 23), so the trailing spaces are part of the line.
std::string CallOrigination() { return "$HTCALL:ORIGINATION,VOICE CALL ORIGINATED \r\n"; }

std::string Termination() { return "$HTCALL:TERMINATION,VOICE CALL TERMINATED  \r\n"; }

std::string CallAlerting() { return "$HTCALL:CALL,ALERTING\r\n"; }

std::string CallConnected() { return "$HTCALL:CALL,CONNECTED\r\n"; }

std::string CallCanceled() { return "$HTCALL:CALL,CANCELED\r\n"; }

std::string CallEnded(int seconds) {
  // A duration of 35 gives "$HTCALL:CALL,END,DURATION:35s\r\n".
  return "$HTCALL:CALL,END,DURATION:" + std::to_string(seconds) + "s\r\n";
}

std::string Ring(std::string_view caller) { return "$HTCALL:RING," + std::string(caller) + "\r\n"; }

std::string Waiting(std::string_view caller) { return "$HTCALL:WAITING," + std::string(caller) + "\r\n"; }

std::string Earphone() { return "$HTCALL:EARPHONE,1\r\n"; }

}  // namespace k2760sim::unsolicited
