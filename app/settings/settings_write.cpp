/*
 * Turns a failed SaveSettings into a message for the user, in English or Chinese, naming the file
 * and the reason. A successful save yields nothing.
 */
#include "settings/settings_write.h"

#include "core/twin_text.h"

namespace k2760 {
namespace {

constexpr TwinText kNotWritten{"The settings could not be written to %1: %2. Nothing was saved.",
                               "无法将设置写入 %1: %2。设置未保存。"};

}  // namespace

std::optional<QString> WriteSettings(const AppSettings& values, const QStringList& names,
                                     bool english) {
  const std::optional<SettingsWriteError> error = SaveSettings(values, names);
  if (!error) return std::nullopt;
  return Pick(kNotWritten, english).arg(error->file, error->reason);
}

}  // namespace k2760
