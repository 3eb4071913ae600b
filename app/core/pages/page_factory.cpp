/*
 * Keeps one creator per page index and answers titles and icon names from a static table indexed
 * the same way. Every entry point checks the index with IsPage first, so an out-of-range number
 * gives null or an empty string instead of reading past either array.
 */
#include "core/pages/page_factory.h"

#include "core/main_window_controller.h"

namespace k2760 {

namespace {

struct PageName {
  const char* english;
  const char* chinese;
  const char* icon;
};

const PageName kPageNames[kPageCount] = {
    {"Connect", "联网", "connect"},
    {"Call", "通话", "call"},
    {"Message", "短信", "message"},
    {"Contact", "联系人", "contact"},
    {"Setting", "设置", "setting"},
    {"Net record", "上网记录", "net-record"},
    {"Voice record", "通话记录", "voice-record"},
};

bool IsPage(int page) { return page >= 0 && page < kPageCount; }

}  // namespace

void PageFactory::SetCreator(int page, Creator creator) {
  if (IsPage(page)) creators_[page] = std::move(creator);
}

QWidget* PageFactory::Create(int page, QWidget* parent) const {
  // An empty std::function counts as unregistered, so it is never called; that avoids
  // std::bad_function_call.
  if (!IsPage(page) || !creators_[page]) return nullptr;
  return creators_[page](parent);
}

QString PageFactory::Title(int page, bool english) {
  if (!IsPage(page)) return {};
  return QString::fromUtf8(english ? kPageNames[page].english : kPageNames[page].chinese);
}

QString PageFactory::IconName(int page) {
  return IsPage(page) ? QString::fromLatin1(kPageNames[page].icon) : QString();
}

}  // namespace k2760
