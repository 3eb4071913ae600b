// Call forwarding and call waiting. The card has no command for them: the network takes CDMA
// feature codes dialled through At_FORWARD (the code and the number to register, the code and
// "0" to cancel). The network keeps the settings; the program keeps nothing.
#pragma once

#include "core/app_state.h"
#include "core/twin_text.h"

#include <QString>

#include <array>
#include <optional>

namespace k2760 {

struct CardLibrary;

struct ForwardingRow {
  TwinText label;
  int featureCode;
  bool takesNumber;
};

// The page's rows, in order: forwarding if busy, if no reply, if busy or no reply,
// unconditional; call waiting.
inline constexpr std::array<ForwardingRow, 5> kForwardingRows{{
    {{"If busy:", "遇忙转移:"}, 90, true},
    {{"If no reply:", "无应答转移:"}, 92, true},
    {{"If busy/no reply:", "忙/无应答转移:"}, 68, true},
    {{"Unconditional:", "无条件转移:"}, 72, true},
    {{"Call waiting:", "呼叫等待:"}, 74, false},
}};

// A forwarding number is 3 to 20 digits, with a leading "+" for an international one.
inline constexpr int kMinForwardDigits = 3;
inline constexpr int kMaxForwardDigits = 20;

// The number as the network takes it: blanks, "-" and brackets the user typed are dropped.
// Nothing when what remains is not 3-20 digits after an optional "+".
std::optional<QString> NormalisedForwardNumber(const QString& text);

// Why a row's button must not dial (in the language asked for): the card is not ready (only an
// idle card takes a feature code: not online, not in a call, not sending), or "Setting" on a
// forwarding row without a good number. Nothing when it may dial.
std::optional<QString> ForwardingRefusal(ModemStateValue modemState, const ForwardingRow& row,
                                         bool set, const QString& numberText, bool english);

// What a row's button sends: At_FORWARD(code, number, set). Returns the library's result.
int RunForwarding(const CardLibrary& card, const ForwardingRow& row, bool set,
                  const QString& number);

// What the page says after the card answered.
QString ForwardingResultText(int result, bool set, bool english);

}  // namespace k2760
