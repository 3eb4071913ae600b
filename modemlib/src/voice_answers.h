// Reading the answers of the voice-call and audio commands. Pure functions over the answer text
// (echo off: "\r\n<information line>\r\n\r\nOK\r\n"). A token is read as the card's old parser
// did: separators before it are skipped, it ends at the next separator.
#pragma once

#include <cstdint>
#include <string_view>

namespace k2760 {

// ---> AT+CHV
// <--- 35 s
// or just
// <--- OK
// The first token up to ':' or space, within it the part up to space or 's', read as a decimal
// number (0 when it holds no digits): the call's duration as the card reports it. False when the
// answer holds no such token.
bool ParseCallDuration(std::string_view answer, int32_t* seconds);

// ---> AT$HTSTEV?
// <--- $HTSTEV: 5
// The token after ':', '=' or space, up to space or line end; its last character is the volume
// when it is a digit, else the volume is 0. False when there is no such token.
bool ParseVolume(std::string_view answer, int32_t* volume);

// ---> AT+MICG?
// <--- +MICG: 0,2,0,5
// The answer split at ',': the second field is the gain, but when it is 4 or more the fourth
// field is taken instead. False when a field needed is missing or holds no digits.
bool ParseMicrophoneGain(std::string_view answer, int32_t* gain);

// ---> ATS0?
// <--- 001
// The second token, the first ending at space or line feed, the second at space or carriage
// return. False when it is missing or holds no digits.
bool ParseAutoAnswer(std::string_view answer, int32_t* rings);

}  // namespace k2760
