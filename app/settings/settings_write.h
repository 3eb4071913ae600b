// Writing a page's values to the settings file, all of them or none, and what the user is told
// when that fails: the file and the reason.
#pragma once

#include "core/app_settings.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace k2760 {

// Writes the named values from `values`; the message for the user (in the language asked for)
// when the file could not be written, nothing when all were.
std::optional<QString> WriteSettings(const AppSettings& values, const QStringList& names,
                                     bool english);

}  // namespace k2760
