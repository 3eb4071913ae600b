// Reading the answers of the phonebook commands. Pure functions over the answer text (echo off:
// "\r\n<information lines>\r\n\r\nOK\r\n"). Numbers and names are cut to their PbEntry fields
// without splitting a two-byte character.
#pragma once

#include <cstdint>
#include <string_view>

#include "k2760.h"

namespace k2760 {

// Labels of the read answer: the UIM card's book and the card memory's book.
inline constexpr std::string_view kUimEntryLabel = "$HTRDUIMPB:";
inline constexpr std::string_view kMemoryEntryLabel = "$HTRDPB:";

// ---> AT$HTRDPB=3
// <--- $HTRDPB:3,13800138000,Li Lei
// ---> AT$HTRDUIMPB=4
// <--- $HTRDUIMPB:4,EMPTY,
// The index up to ',', the number up to ',' (or the line end), the name the rest of the line (it
// may hold commas). False (entry untouched) when the line or the index is missing.
bool ParsePhonebookEntry(std::string_view answer, std::string_view label, PbEntry* entry);

// A number beginning with "EMPTY", in any case, marks a free entry.
bool IsFreeEntry(const PbEntry& entry);

// ---> AT$HTSRPB=1,Li
// <--- $HTSRPB:3,13800138000,Li Lei
// <--- $HTSRPB:17,13900139000,Li, Ming: home
// Nothing found:
// <--- $HTSRPB:0
// One record per "$HTSRPB:" line that carries fields: index up to ',', number up to ',' (or the
// line end), the name the rest of the line, so spaces, commas and colons in a name stay in it.
// Fills out[0..count) with at most `capacity` records (later ones are not read) and returns count.
int32_t ParsePhonebookSearch(std::string_view answer, PbEntry* out, int32_t capacity);

// ---> AT$HTMAXUIMNUM
// <--- $HTMAXUIMNUM:250,14
// The number after ':' up to ',' (or the line end). False when the line or its digits are missing.
bool ParseUimCapacity(std::string_view answer, int32_t* capacity);

}  // namespace k2760
