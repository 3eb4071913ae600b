/*
 * Loads and stores the Basic info page. The language in force is never changed here; only the
 * value written for the next start changes.
 */
#include "settings/basic_info.h"

#include "settings/settings_write.h"

namespace k2760 {
namespace {

constexpr TwinText kLanguageNextStart{
    "Next time you run this program,it will be changed the language.",
    "下次运行此程序时，使用语言会更改."};

// Any value other than kEnglish maps to 0, Chinese: for example, 5 becomes 0.
int LanguageValue(int language) { return language == kEnglish ? kEnglish : 0; }

}  // namespace

BasicInfoFields LoadBasicInfo(const AppSettings& settings, std::optional<int> nextLanguage) {
  return {settings.areaCode, nextLanguage.value_or(LanguageValue(settings.language))};
}

QString AreaCodeText(const QString& typed) {
  QString digits;
  for (QChar c : typed) {
    if (c >= u'0' && c <= u'9') digits += c;
  }
  // Non-digits are dropped before the cut: "(010) 123-456-789" gives 12 digits, and the first 9
  // are kept, "010123456".
  return digits.left(kAreaCodeMax);
}

BasicInfoSaved StoreBasicInfo(AppSettings& settings, const BasicInfoFields& fields,
                              std::optional<int> nextLanguage) {
  BasicInfoSaved saved;
  saved.nextLanguage = nextLanguage;
  const bool english = settings.English();
  // What the page showed as the next language: the pending choice, or else the language in force.
  const int shownBefore = nextLanguage.value_or(LanguageValue(settings.language));
  const int language = LanguageValue(fields.language);

  // The language in force stays until the next start: the value goes to the file only.
  AppSettings values = settings;
  values.areaCode = AreaCodeText(fields.areaCode);
  values.language = language;
  QStringList names{QStringLiteral("DDD")};
  // LANGUAGE is written only when the choice differs from what the page showed; DDD is written
  // every time.
  const bool languageChanged = language != shownBefore;
  if (languageChanged) names << QStringLiteral("LANGUAGE");
  if (const auto failure = WriteSettings(values, names, english)) {
    saved.messages.push_back(*failure);
    return saved;
  }
  // Only a successful write puts the new area code in force.
  settings.areaCode = values.areaCode;
  if (languageChanged) {
    saved.nextLanguage = language;
    // Choosing the language in force again records it for the next start, but without the notice.
    if (language != LanguageValue(settings.language)) {
      saved.messages.push_back(Pick(kLanguageNextStart, english));
    }
  }
  return saved;
}

}  // namespace k2760
