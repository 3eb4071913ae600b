// The four groups of PC contacts. A contact keeps its group's name in the language in force
// when it was saved, so every filter matches both names: a contact saved as "朋友" is a Friend
// in English too.
#pragma once

#include "core/twin_text.h"

#include <QString>

namespace k2760 {

inline constexpr int kAllGroups = 0;
inline constexpr int kKidGroup = 1;
inline constexpr int kFriendGroup = 2;
inline constexpr int kColleagueGroup = 3;
inline constexpr int kOtherGroup = 4;
inline constexpr int kGroupCount = 4;

// The names of group 1 to 4.
TwinText GroupNames(int group);

// The group (1 to 4) whose English or Chinese name is `stored`; kAllGroups for any other text.
int GroupOf(const QString& stored);

// True when a contact kept under `stored` belongs in the list of `group` (kAllGroups: all).
bool InGroup(const QString& stored, int group);

}  // namespace k2760
