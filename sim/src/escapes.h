// C-style escapes for raw bytes on the control line ("send", "last").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace k2760sim {

// Decodes \r \n \t \0 \\ \" and \xHH (one or two hex digits); nothing on a bad escape.
std::optional<std::string> DecodeEscapes(std::string_view text);

// Printable ASCII stays, backslash doubles, \r \n \t keep their names, any other byte is \xHH.
std::string EncodeEscapes(std::string_view bytes);

}  // namespace k2760sim
