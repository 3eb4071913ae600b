// The contacts feature's messages in both languages, shared by the store, the pages and the
// socket commands.
#pragma once

#include "core/card_state_texts.h"
#include "core/twin_text.h"

namespace k2760::contact_text {

// Each TwinText holds the English text first and the Chinese text second. %1, %2 and %3 are
// numbered placeholders, so a translation may use them in a different order.
inline constexpr TwinText kNoRecord{"No Record", "无记录"};
// The \n breaks the message into two lines.
inline constexpr TwinText kSurfingNoStore{
    "You are surfing the internet now! don't store in here!\nPlease store in PC!",
    "您正在上网,不能保存到%1!\n请保存到电脑!"};
inline constexpr TwinText kSurfingNoQuery{
    "You are surfing the internet now! don't query in this store place!",
    "您正在上网,不能查询此存储位置!"};
inline constexpr TwinText kNoCard{"The card is not ready; its phonebook cannot be used now.",
                                  "上网卡未就绪,现在无法使用其电话本。"};
inline constexpr TwinText kBookFull{"This telephone directory is full,please choose another one!",
                                    "该电话本已满,请使用其他保存位置"};
// kCardTimeout, kCardGone and kCardRefused each take a single %1 in the same position, so they are
// filled the same way.
inline constexpr TwinText kCardTimeout{"The card did not answer; %1 could not be used.",
                                       "上网卡没有应答,无法使用%1。"};
inline constexpr TwinText kCardGone{"The card is not connected; %1 could not be used.",
                                    "上网卡未连接,无法使用%1。"};
inline constexpr TwinText kCardRefused{"The card refused the request; %1 could not be used.",
                                       "上网卡拒绝了请求,无法使用%1。"};
inline constexpr TwinText kDatabaseFailed{"The contacts on the PC could not be read or written.",
                                          "无法读写电脑上的联系人。"};
inline constexpr TwinText kDeleteFailed{"Delete false,please try again!", "删除失败,请重试!"};
// For example, %1 = 3 and %2 = 10 reads "Deleted 3 of 10".
inline constexpr TwinText kDeletedOf{"Deleted %1 of %2", "已删除 %1 / %2"};
inline constexpr TwinText kAddSucceed{"Add succeed!", "添加成功!"};
inline constexpr TwinText kAddSuccess{"Add success!", "添加成功!"};
inline constexpr TwinText kAddFalse{"Add false!", "添加失败!"};
// The 14 is literal text in both languages, not a placeholder, so it must be edited by hand if the
// name limit changes. %1 is the name as it will be saved.
inline constexpr TwinText kNameShortened{
    "The card keeps at most 14 bytes of a name: it will be saved as \"%1\". Save it?",
    "卡上的姓名最多14个字节,将保存为\"%1\"。是否保存?"};
inline constexpr TwinText kTipCaption{"Tip Message", "提示信息"};
inline constexpr TwinText kDeleteSelected{"Are you sure to delete selected record?",
                                          "确定删除选中的记录吗?"};
// The Chinese text puts %2 before %1. With %1 = 5 and %2 as the place, both texts still keep the
// count and the place in the right slots.
inline constexpr TwinText kDeleteAll{"Delete all %1 contacts in %2?", "删除%2中的全部 %1 个联系人吗?"};
inline constexpr TwinText kSelectToDelete{"Please select a record to delete!",
                                          "请选择要删除的记录!"};
inline constexpr TwinText kInputName{"Please input name!", "请输入姓名!"};
inline constexpr TwinText kInputMainPhone{"You must input MAIN Phone number at least!",
                                          "至少要输入私人电话号码!"};
// The quoted address is part of the message and is shown as it stands.
inline constexpr TwinText kEmailFormat{
    "You type error email address,email address like \"someone@example.com\".",
    "您输入的Email地址有误,Email地址中必须包含@,例如\"someone@example.com\"。"};
inline constexpr TwinText kAbandonInput{"Are you sure to abandon input?", "确定放弃输入吗?"};
// kFillCount and kPcCount read the same in both languages because they hold only placeholders and
// punctuation.
inline constexpr TwinText kFillCount{"%1: %2 / %3", "%1: %2 / %3"};
inline constexpr TwinText kPcCount{"%1: %2", "%1: %2"};
// Takes three values: %1, then %2 and %3 around the slash.
inline constexpr TwinText kReading{"Reading %1: %2 / %3", "正在读取%1: %2 / %3"};

}  // namespace k2760::contact_text
