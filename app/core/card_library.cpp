/*
 * Fills a CardLibrary by ordinal from the library's export table and reports the members that
 * stayed empty; the process-wide binding is made on the first call.
 */
#include "core/card_library.h"

namespace k2760 {

CardLibrary CardLibrary::BindFromLibrary() {
  CardLibrary library;
#define K2760_BIND_EXPORT(ordinal, name)                                   \
  if (void* address = k2760_export(ordinal)) {                             \
    library.name = reinterpret_cast<decltype(&::name)>(address);           \
  }
  K2760_PROGRAM_EXPORTS(K2760_BIND_EXPORT)
#undef K2760_BIND_EXPORT
  return library;
}

QStringList CardLibrary::MissingExports() const {
  QStringList missing;
#define K2760_CHECK_EXPORT(ordinal, name) \
  if (name == nullptr) missing << QStringLiteral(#name);
  K2760_PROGRAM_EXPORTS(K2760_CHECK_EXPORT)
#undef K2760_CHECK_EXPORT
  return missing;
}

const CardLibrary& ProgramCardLibrary() {
  // A function-local static, so the binding is made only once, even if the first calls come from
  // several threads.
  static const CardLibrary library = CardLibrary::BindFromLibrary();
  return library;
}

}  // namespace k2760
