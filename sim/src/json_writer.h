// A small writer for the one-line JSON of the control command "state".
#pragma once

#include <string>
#include <string_view>

namespace k2760sim {

// Appends JSON text as calls arrive. Each value gets a leading comma unless it is the first in its
// container or follows a key. Nesting is not checked, so callers must balance Begin and End and
// follow each Key with exactly one value. For example, BeginObject, Text("a","x"), Number("b",1),
// EndObject gives {"a":"x","b":1}.
class JsonWriter {
 public:
  JsonWriter& BeginObject() { return Open('{'); }
  JsonWriter& EndObject() { return Close('}'); }
  JsonWriter& BeginArray() { return Open('['); }
  JsonWriter& EndArray() { return Close(']'); }
  // after_key_ makes the next value skip its comma.
  JsonWriter& Key(std::string_view key) {
    Separate();
    AppendString(key);
    out_ += ':';
    after_key_ = true;
    return *this;
  }
  JsonWriter& String(std::string_view utf8) {
    Separate();
    AppendString(utf8);
    return *this;
  }
  JsonWriter& Int(long long value) {
    Separate();
    out_ += std::to_string(value);
    return *this;
  }
  JsonWriter& Bool(bool value) {
    Separate();
    out_ += value ? "true" : "false";
    return *this;
  }
  // Members of an object, key and value at once.
  JsonWriter& Text(std::string_view key, std::string_view utf8) { return Key(key).String(utf8); }
  JsonWriter& Number(std::string_view key, long long value) { return Key(key).Int(value); }
  JsonWriter& Flag(std::string_view key, bool value) { return Key(key).Bool(value); }
  const std::string& str() const { return out_; }

 private:
  // The bracket is separated like any value, then first_ marks the new container as empty.
  JsonWriter& Open(char c) {
    Separate();
    out_ += c;
    first_ = true;
    return *this;
  }
  // No separator goes before a closing bracket; clearing first_ gives the next sibling its comma.
  JsonWriter& Close(char c) {
    out_ += c;
    first_ = false;
    return *this;
  }
  void Separate() {
    if (after_key_)
      after_key_ = false;
    else if (!first_)
      out_ += ',';
    first_ = false;
  }
  void AppendString(std::string_view text) {
    out_ += '"';
    for (char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        out_ += '\\';
        out_ += c;
      } else if (c == '\n')
        out_ += "\\n";
      else if (c == '\r')
        out_ += "\\r";
      else if (c == '\t')
        out_ += "\\t";
      else if (byte < 0x20) {
        static const char hex[] = "0123456789abcdef";
        out_ += "\\u00";
        out_ += hex[byte >> 4];
        out_ += hex[byte & 15];
      } else
        out_ += c;
    }
    out_ += '"';
  }

  std::string out_;
  bool first_ = true;
  bool after_key_ = false;
};

}  // namespace k2760sim
