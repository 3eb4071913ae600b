// A caption in both languages, for tables of texts: the language in force picks one.
#pragma once

#include <QString>

namespace k2760 {

struct TwinText {
  const char* english;
  const char* chinese;
};

inline QString Pick(const TwinText& text, bool english) {
  return QString::fromUtf8(english ? text.english : text.chinese);
}

}  // namespace k2760
