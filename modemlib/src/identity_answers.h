// Reading the answers of the identity, status and line-setting commands. Pure functions over
// the answer text (echo off: "\r\n<information line>\r\n\r\nOK\r\n"); each fills its outputs
// only when every field it needs is there, and cuts texts to the caller's field without
// splitting a two-byte character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace k2760 {

// Where a text field sits in its line: after the first byte of `start` (spaces skipped), up to
// the first byte of `end`.
struct TextShape {
  std::string_view start;
  std::string_view end;
};

// ---> AT+GMI      <--- +GMI: TARVO TECHNOLOGY
// ---> AT+GMR      <--- +GMR: K2760-V1.02 2005/06/01
// ---> AT$HTGTNO   <--- $HTGTNO: 13012345678
inline constexpr TextShape kAfterColonToLineEnd{":", "\r\n"};
// ---> AT+GSN      <--- +GSN: 0x8F3A21B4
// ---> AT$HTRDESN  <--- $HTRDESN: 8F3A21B4
inline constexpr TextShape kAfterSpaceToSpace{" ", " \r\n"};
// ---> AT+MIN?     <--- +MIN: 4601234567
inline constexpr TextShape kAfterSpaceToLineEnd{" ", "\r\n"};
// ---> AT+AINF?    <--- +AINF: 460030912345678
inline constexpr TextShape kAfterSpaceOrColonToSpace{" :", " \r\n"};
// ---> AT+CBIP?    <--- +CBIP: 10.0.0.172
inline constexpr TextShape kAfterSpaceOrColonToLineEnd{" :", "\r\n"};

// Copies the field into `out` (`size` bytes with the NUL). Returns the number of bytes stored,
// or K2760_BAD_ARGUMENT (out untouched) when the line has no `start` byte.
int32_t ParseTextField(std::string_view answer, TextShape shape, char* out, std::size_t size);

// ---> AT+CAD?     <--- +CAD: 1
// The ninth byte of the answer as a digit (its place with echo off); K2760_BAD_ARGUMENT when the
// answer is shorter or that byte is no digit.
int32_t ParseServiceDigit(std::string_view answer);

// At_GMM's two fields, NUL included.
inline constexpr std::size_t kModelFieldSize = 25;

// ---> AT+GMM      <--- +GMM: K2760 CDMA1X
// The second word into `first`, the third into `second`: kept whole when under 20 bytes, else cut
// to 10. Returns the length stored in `second`; K2760_BAD_ARGUMENT when the line has fewer than
// three words.
int32_t ParseModel(std::string_view answer, char first[kModelFieldSize], char second[kModelFieldSize]);

// ---> AT+CSQ?     <--- +CSQ: 20,99
// ---> AT+ICF?     <--- +ICF: 3,3
// ---> AT+IFC?     <--- +IFC: 2,2
// The number after the first space or ':' up to ',', then the number up to space or line end.
bool ParseNumberPair(std::string_view answer, int32_t* first, int32_t* second);

// ---> AT+CREG=1   <--- +CREG: 1,1
// The number after the first ',' up to line end or space.
bool ParseRegistrationStatus(std::string_view answer, int32_t* status);

struct CalendarTime {
  int year, month, day, hour, minute, second;
};

// ---> AT$HTTIME   <--- $HTTIME: 20050612143005
// Fourteen digits YYYYMMDDhhmmss after ':'; false when they are missing or name no real date
// and time of day.
bool ParseNetworkTime(std::string_view answer, CalendarTime* time);

// At_NAM's seven slots of ten bytes.
inline constexpr std::size_t kNamFields = 7;
inline constexpr std::size_t kNamSlotSize = 10;

// ---> AT$HTDRNI   <--- $HTDRNI: 460,03,1,13,5,1,4607
// Seven comma-separated fields after ':', each cut to 8 bytes into its 10-byte slot.
// Returns K2760_OK, or K2760_BAD_ARGUMENT (nothing written) when a field is missing.
int32_t ParseNam(std::string_view answer, char nam[kNamFields][kNamSlotSize]);

// At_NETINFO's seven numbers.
inline constexpr std::size_t kNetInfoFields = 7;

// ---> AT$HTRNET   <--- $HTRNET: 13824,1,283,460,3,0,2
// Seven comma-separated numbers after ':'. Returns K2760_OK, or K2760_BAD_ARGUMENT (nothing
// written).
int32_t ParseNetInfo(std::string_view answer, int32_t info[kNetInfoFields]);

// ---> AT*SKT*TIME <--- *SKT*TIME: 1230
// The first four bytes d0 d1 d2 d3 of the field after space or ':' (each a decimal digit) give
// (16*d0 + d1)*3600 + (16*d2 + d3)*60 + (16*d0 + d1), the card's own reckoning. False when the
// field has fewer than four digits.
bool ParseSktTime(std::string_view answer, int32_t* value);

// At_CTYPE's text, NUL included.
inline constexpr std::size_t kCardTypeTextSize = 20;

// ---> AT=CTYPE?   <--- =CTYPE: OUIM
// The first byte of the field after space or ':' goes to `kind`; when it is 'O' the rest of the
// field (cut to 19 bytes) goes to `text`, else `text` is emptied. K2760_BAD_ARGUMENT when the
// field is empty.
int32_t ParseCardType(std::string_view answer, char* kind, char text[kCardTypeTextSize]);

}  // namespace k2760
