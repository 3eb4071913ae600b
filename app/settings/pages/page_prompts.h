// What every page of the Setting window asks and tells: the save question and messages, under
// the caption "Tip message".
#pragma once

#include "core/app_context.h"
#include "core/prompter.h"
#include "core/twin_text.h"

#include <QString>

#include <vector>

namespace k2760 {

inline constexpr TwinText kTipCaption{"Tip message", "提示信息"};
inline constexpr TwinText kSaveQuestion{"Do you want to Save Change?", "您是否要保存当前的设置值?"};

inline bool AskSaveChange(AppContext& context, const TwinText& question = kSaveQuestion) {
  const bool english = context.settings.English();
  return context.prompter.AskOkCancel(Pick(question, english), Pick(kTipCaption, english),
                                      Prompter::Icon::Question);
}

inline void Tell(AppContext& context, const std::vector<QString>& messages,
                 Prompter::Icon icon = Prompter::Icon::Information) {
  const QString caption = Pick(kTipCaption, context.settings.English());
  for (const QString& message : messages) context.prompter.ShowMessage(message, caption, icon);
}

}  // namespace k2760
