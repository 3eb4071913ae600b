// What the PIN page and `k2760 unlock` say, in both languages. The page's own texts come first;
// the ones after "Added" are this program's: the PUK screen, a service mode that would not open,
// a card command that was not answered, and the code format.
#pragma once

#include "core/twin_text.h"

namespace k2760::pin_text {

inline constexpr TwinText kNewPinLabel{"New PIN:", "新PIN:"};
inline constexpr TwinText kConfirmLabel{"Affirm New PIN:", "确认新PIN:"};
inline constexpr TwinText kAttemptsLabel{"Time of PIN allow to input:", "还允许输入PIN的次数:"};
inline constexpr TwinText kPinLabel{"PIN:", "PIN:"};
inline constexpr TwinText kProtectionBox{"PIN locked", "PIN锁定"};
inline constexpr TwinText kUnlockBox{"Unlock", "开锁"};
inline constexpr TwinText kModifyBox{"Modify PIN", "修改PIN"};
inline constexpr TwinText kAutoEntryBox{"Auto fill PIN at open", "开机自动输入PIN"};

// Sent when At_PINSTATUS fails to turn protection on; the switch to manual entry is then not
// attempted.
inline constexpr TwinText kProtectionOnFailed{"Open PIN protect Failed!", "开启PIN保护失败"};
// Used only when both protection and manual entry were set.
inline constexpr TwinText kProtectionOn{"PIN protect is in use!", "已开启PIN保护"};
inline constexpr TwinText kProtectionOff{"PIN protect is in close!", "已关闭PIN保护"};
inline constexpr TwinText kProtectionOffFailed{"Close PIN protect Failed!", "关闭PIN保护失败"};
// The change step's stop when the page showed 0 PIN attempts; no field gets the focus.
inline constexpr TwinText kPinUsedUp{"Incorrect PIN for 3 times,Please contact with the ISP!",
                                     "您连续3次输入错误的PIN,请和服务运营商联系! "};
// Used by both the change step and the PUK route of the unlock step.
inline constexpr TwinText kInputNewPin{"Please Input New PIN", "请输入新PIN"};
inline constexpr TwinText kInputConfirm{"Please Input Confirm PIN", "请确认新PIN"};
// Checked before the format, so it is shown even when both entries are malformed.
inline constexpr TwinText kNewPinsDiffer{
    "You have input the difference new PIN,please input new PIN again!",
    "两次输入的新PIN不相同,请重新输入新PIN"};
inline constexpr TwinText kModified{"Modify PIN success!", "修改PIN成功"};
// Only sent when service mode is open and At_NEWPIN fails. If the mode would not open,
// kServiceClosed is the only message.
inline constexpr TwinText kModifyFailed{"Modify PIN false!", "修改PIN失败!"};
// Used both by UnlockStop and by UnlockWithPin for an empty PIN.
inline constexpr TwinText kInputPin{"Please Input PIN", "请输入PIN"};
inline constexpr TwinText kPinPassed{"PIN is Pass", "已通过PIN验证"};
// Always followed by CRLF and kNeedsPuk when no PIN attempt is left.
inline constexpr TwinText kPinBlocked{
    "You have input wrong PIN 3 times continues,please contact with Service provider!",
    "PIN连续3次出错,已被锁定,请和服务运营商联系!"};
// This text already holds a CRLF, and kAttemptsLeft is joined with another. With 2 attempts left,
// the message spans three lines and ends "Attempts left: 2".
inline constexpr TwinText kWrongPin{
    "Input PIN error!\r\nFriendly Tip:PIN error is unallowed more then 3 times continues!",
    "PIN输入错误!\r\n友好提示PIN只能连续出错3次! "};
// Step 4 picks one of these four from the requested mode and whether At_PININPUTSTATUS succeeded.
inline constexpr TwinText kAutoEntryOn{"Auto input PIN now!", "已设置成开机自动输入PIN"};
inline constexpr TwinText kManualEntryOn{"Self input PIN now!", "已设置成手工输入PIN"};
inline constexpr TwinText kAutoEntryFailed{"Setting auto input PIN false!", "设置开机自动输入PIN失败"};
inline constexpr TwinText kManualEntryFailed{"Setting self input PIN false!", "设置手工输入PIN失败"};

// Messages for the card states the texts above do not cover.
inline constexpr TwinText kProtectionOnEntryFailed{
    "PIN protect is in use, but the card would not switch to entering the PIN by hand: it may "
    "still enter the PIN by itself at start.",
    "已开启PIN保护,但上网卡未能改为手工输入PIN:开机时可能仍自动输入PIN."};
// Added at most once per apply, however many steps need the service mode.
inline constexpr TwinText kServiceClosed{
    "The card's service mode could not be opened (check the service code SPC): the PIN settings "
    "were not changed.",
    "无法打开上网卡的服务模式(请检查服务密码SPC):PIN设置未更改."};
// The range matches kMinCodeDigits to kMaxCodeDigits, which IsCardCode enforces.
inline constexpr TwinText kPinFormat{"A PIN is 4 to 8 digits.", "PIN为4到8位数字."};
inline constexpr TwinText kPukFormat{"A PUK is 4 to 8 digits.", "PUK为4到8位数字."};
// %1 is filled with QString::arg, using the card's count or At_INPIN's.
inline constexpr TwinText kAttemptsLeft{"Attempts left: %1", "还可输入%1次"};
// Both the refusal when the PUK or the new PIN is missing and the second line after kPinBlocked.
inline constexpr TwinText kNeedsPuk{
    "The UIM card is locked: unlock it with its PUK and a new PIN.",
    "UIM卡已锁定:请输入PUK和新PIN开锁."};
inline constexpr TwinText kInputPuk{"Please Input PUK", "请输入PUK"};
inline constexpr TwinText kPukLabel{"PUK:", "PUK:"};
inline constexpr TwinText kPukPassed{"PUK is Pass, the new PIN is in use.", "已通过PUK验证,新PIN已生效."};
// %1 is the re-read PUK count. A blocked status or 0 attempts replaces this text with the blocked
// UIM status text.
inline constexpr TwinText kWrongPuk{
    "Input PUK error! Attempts left: %1.\r\nWarning: after 10 wrong PUKs the UIM card is locked "
    "for ever.",
    "PUK输入错误! 还可输入%1次.\r\n警告:连续10次输入错误的PUK,UIM卡将被永久锁定."};
// UnlockCard's refusal for a card not waiting for its PIN; no code is sent.
inline constexpr TwinText kNotLocked{"The UIM card is not locked: it needs no PIN.",
                                     "UIM卡未锁定,无需输入PIN."};
// Sent for any failed card command, except a PUK that the card rejects.
inline constexpr TwinText kNoAnswer{"The card did not answer. Please try again.",
                                    "上网卡没有应答,请重试."};
// Unavailable's answer while the modem is online. Apply returns it as a stopped outcome.
inline constexpr TwinText kOnline{
    "You are surfing the internet now! Please don't revise setting here!",
    "您正在上网,请不要在此修改设置!"};
// Only Unlock says this; a busy Apply does nothing.
inline constexpr TwinText kBusy{"The card is still busy with the last request. Please try again.",
                                "上网卡正忙于上一个请求,请重试."};
inline constexpr TwinText kCodeFormat{"A PIN or a PUK is 4 to 8 digits.", "PIN或PUK为4到8位数字."};
// Unavailable's answer for any state other than online, a PIN or PUK wait, or one CardCanBeAsked
// accepts.
inline constexpr TwinText kCardNotUsable{"The card cannot be asked now.", "现在无法访问上网卡."};

}  // namespace k2760::pin_text
