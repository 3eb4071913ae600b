// The Basic info page: the product's facts, the area code and the language of the next start.
#pragma once

#include "core/app_settings.h"
#include "core/twin_text.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace k2760 {

// The area code is compared with the start of call numbers; longer ones are cut.
inline constexpr int kAreaCodeMax = 9;

// The language list, by LANGUAGE value.
inline constexpr std::array<const char*, 2> kLanguageNames{"中文(简体)", "English"};
inline constexpr int kEnglish = 1;

// The page's fixed lines (product, version, model, company, web site); "%1" of the port line is
// the card's port.
inline constexpr std::array<TwinText, 5> kProductLines{{
    {"Product Name:Tarvo CDMA 1X Wireless Modem", "产品名称:Tarvo CDMA 1X 无线上网卡"},
    {"Version: 1.2 ", "版本: 1.2 "},
    {"Product Model: K2760", "产品型号: K2760"},
    {"Company:  Tarvo Technology (China) Co., Ltd", "公司:  Tarvo科技(中国)有限公司"},
    {"Web Site:  https://www.tarvo.com.cn", "网址:  https://www.tarvo.com.cn"},
}};
inline constexpr TwinText kPortLine{"Current Port:  %1", "当前端口:  %1"};

struct BasicInfoFields {
  QString areaCode;
  int language = 0;  // 0 Chinese, 1 English
};

// What the page shows: the area code in use and the language the next start will use.
BasicInfoFields LoadBasicInfo(const AppSettings& settings, std::optional<int> nextLanguage);

// The area code as stored: its digits, at most kAreaCodeMax of them.
QString AreaCodeText(const QString& typed);

struct BasicInfoSaved {
  std::vector<QString> messages;   // in the language in force
  std::optional<int> nextLanguage; // the language written for the next start
};

// Stores the area code (in force at once) and, when it differs from the language in force or
// the one already chosen for the next start, LANGUAGE, which takes effect at the next start.
BasicInfoSaved StoreBasicInfo(AppSettings& settings, const BasicInfoFields& fields,
                              std::optional<int> nextLanguage);

}  // namespace k2760
