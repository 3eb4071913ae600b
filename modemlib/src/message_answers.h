// Reading the answers of the short-message and voice-mail commands. Pure functions over the
// answer text (echo off: "\r\n<information line>\r\n\r\nOK\r\n"). Texts are cut to their
// CardMessage fields without splitting a two-byte character.
#pragma once

#include <cstdint>
#include <string_view>

#include "k2760.h"

namespace k2760 {

// ---> AT$HTRDRM=3
// <--- $HTRDRM:3,13800138000,06/12,14:30,See you at 8, at the gate
// For an empty storage index:
// <--- $HTRDRM:3,NO MESSAGE
// Index, number, date and time up to ','; the text is everything after the fourth field's comma
// (commas and inner line ends included) up to the line ends and "OK" that close the answer.
// Returns K2760_OK (every field but `reserved` written), K2760_NO_MESSAGE for "NO MESSAGE",
// K2760_BAD_ARGUMENT when a field is missing; on the last two the message is untouched.
int32_t ParseReceivedMessage(std::string_view answer, CardMessage* message);

// ---> AT$HTRDSM=2
// <--- $HTRDSM:2,13800138000,Hello, again
// The text after the line's first ',' up to the line ends and "OK" that close the answer.
// False when the line or its comma is missing.
bool ParseSentMessage(std::string_view answer, std::string_view* text);

// ---> AT$HTRDVM
// <--- $FXRDVM:2,13800138000,06/12,09:05
// No voice mail:
// <--- $FXRDVM:0
// Returns K2760_OK or K2760_BAD_ARGUMENT (notice untouched). A count of 0 writes only the count;
// otherwise number, date and time are read and kind and text become "语音短信".
int32_t ParseVoiceMailNotice(std::string_view answer, CardMessage* notice);

// ---> AT$HTCTRM      <--- $HTCTRM:5
// ---> AT$HTGSSM      <--- $HTGSSM:1
// The number after `label` (which ends in ':') up to the line end. False when the line or its
// digits are missing.
bool ParseLabelledNumber(std::string_view answer, std::string_view label, int32_t* value);

}  // namespace k2760
