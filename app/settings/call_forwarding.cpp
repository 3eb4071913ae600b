/*
 * Checks, dials and reports the network feature codes behind the call forwarding page.
 * ForwardingRefusal decides whether a row's button may dial, RunForwarding sends the row's code
 * through At_FORWARD, and ForwardingResultText turns the library's result into the page's message.
 * RunForwarding sends the number exactly as it is given; NormalisedForwardNumber is used only for
 * validation here.
 */
#include "settings/call_forwarding.h"

#include "core/card_library.h"

namespace k2760 {
namespace {

constexpr TwinText kOnline{"You are surfing the internet now! Please don't revise setting here!",
                           "您正在上网,请不要在此修改设置!"};
constexpr TwinText kNotReady{
    "The card is busy or not ready (a call, a message being sent, or the PIN not entered): "
    "please try again when it is idle.",
    "上网卡正忙或未就绪(通话中、正在发送短信或未输入PIN),请在空闲时再试."};
constexpr TwinText kNoNumber{"Please input the call forward phone number!", "请输入呼叫转移的电话号码!"};
constexpr TwinText kBadNumber{
    "The call forward number must be 3 to 20 digits, with a leading + for an international "
    "number.",
    "呼叫转移号码须为3到20位数字,国际号码前加+."};
constexpr TwinText kSet{"The network has been asked to turn the service on.", "已请求网络开启此业务."};
constexpr TwinText kCancelled{"The network has been asked to turn the service off.", "已请求网络关闭此业务."};
constexpr TwinText kRefused{"The card refused the request: nothing was changed.", "上网卡拒绝了该请求,设置未更改."};

}  // namespace

std::optional<QString> NormalisedForwardNumber(const QString& text) {
  QString number;
  for (QChar c : text) {
    // Only these separators are dropped. Any other character stays and then fails the digit check
    // below.
    if (c == u' ' || c == u'-' || c == u'(' || c == u')') continue;
    number += c;
  }
  // One leading "+" is left out of the count: "+86 10-1234" becomes "+86101234", which is 8
  // digits.
  const qsizetype digitsFrom = number.startsWith(u'+') ? 1 : 0;
  const qsizetype digits = number.size() - digitsFrom;
  if (digits < kMinForwardDigits || digits > kMaxForwardDigits) return std::nullopt;
  for (qsizetype i = digitsFrom; i < number.size(); ++i) {
    if (number[i] < u'0' || number[i] > u'9') return std::nullopt;
  }
  return number;
}

std::optional<QString> ForwardingRefusal(ModemStateValue modemState, const ForwardingRow& row,
                                         bool set, const QString& numberText, bool english) {
  // Online is tested first, so an online card gets its own message rather than the general
  // not-ready one.
  if (modemState == kModemOnline) return Pick(kOnline, english);
  if (modemState != kModemReady) return Pick(kNotReady, english);
  // Cancelling, or a row without a number, only needs an idle card.
  if (!set || !row.takesNumber) return std::nullopt;
  if (numberText.trimmed().isEmpty()) return Pick(kNoNumber, english);
  if (!NormalisedForwardNumber(numberText)) return Pick(kBadNumber, english);
  return std::nullopt;
}

int RunForwarding(const CardLibrary& card, const ForwardingRow& row, bool set,
                  const QString& number) {
  // When no number is sent, an empty byte array is used, and its constData points to an empty
  // string rather than null.
  const QByteArray digits = set && row.takesNumber ? number.toLatin1() : QByteArray();
  return card.At_FORWARD(row.featureCode, digits.constData(), set ? 1 : 0);
}

QString ForwardingResultText(int result, bool set, bool english) {
  // Any result other than K2760_OK is reported as a refusal, whichever way the button went.
  if (result != K2760_OK) return Pick(kRefused, english);
  return Pick(set ? kSet : kCancelled, english);
}

}  // namespace k2760
