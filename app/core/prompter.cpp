/*
 * Folds line breaks and whitespace runs with simplified(), prefixes a non-empty caption, and
 * flushes so the line appears at once.
 */
#include "core/prompter.h"

#include <cstdio>

namespace k2760 {

void WritePromptToStandardError(const QString& text, const QString& caption) {
  QString line = text.simplified();
  if (!caption.isEmpty()) line = caption.simplified() + QStringLiteral(": ") + line;
  std::fprintf(stderr, "k2760: %s\n", line.toUtf8().constData());
  std::fflush(stderr);
}

}  // namespace k2760
