/*
 * Maps group numbers 1 to 4 to their English and Chinese names and back, so a stored name in
 * either language is read as the same group.
 */
#include "contacts/contact_groups.h"

namespace k2760 {
namespace {

const TwinText kNames[kGroupCount] = {
    {"Kid", "亲戚"}, {"Friend", "朋友"}, {"Colleague", "同事"}, {"Other", "其他"}};

}  // namespace

TwinText GroupNames(int group) {
  // Numbers outside 1 to 4, kAllGroups among them, give two empty names.
  return group >= 1 && group <= kGroupCount ? kNames[group - 1] : TwinText{"", ""};
}

int GroupOf(const QString& stored) {
  const QString text = stored.trimmed();
  for (int group = 1; group <= kGroupCount; ++group) {
    const TwinText& names = kNames[group - 1];
    if (text == QString::fromUtf8(names.english) || text == QString::fromUtf8(names.chinese)) {
      return group;
    }
  }
  return kAllGroups;
}

// A contact whose stored text matches no group name is listed only under kAllGroups.
bool InGroup(const QString& stored, int group) {
  return group == kAllGroups || GroupOf(stored) == group;
}

}  // namespace k2760
