#include "state_json.h"

#include "card_calls.h"
#include "k2760sim/card_engine.h"
#include "json_writer.h"
#include "text_codec.h"

namespace k2760sim {
namespace {

void WriteMessages(JsonWriter& json, const MessageStore& store) {
  json.BeginArray();
  for (int slot = 0; slot < kMessageSlots; ++slot) {
    const StoredMessage& message = store[slot];
    if (!message.used) continue;
    json.BeginObject()
        .Key("slot").Int(slot)
        .Key("number").String(message.number)
        .Key("date").String(message.date)
        .Key("time").String(message.time)
        .Key("text").String(GbkToUtf8(message.text))
        .Key("bytes").Int(static_cast<long long>(message.text.size()))
        .EndObject();
  }
  json.EndArray();
}

void WritePhonebook(JsonWriter& json, const Phonebook& book) {
  json.BeginArray();
  for (int index = 0; index < kPhonebookSize; ++index) {
    const PhonebookEntry& entry = book[index];
    if (!entry.used()) continue;
    json.BeginObject()
        .Key("index").Int(index)
        .Key("number").String(entry.number)
        .Key("name").String(GbkToUtf8(entry.name))
        .EndObject();
  }
  json.EndArray();
}

}  // namespace

std::string StateJson(const CardEngine& card) {
  const CardState& s = card.state();
  JsonWriter json;
  json.BeginObject();
  json.Key("uim_status").Int(s.uim_status);
  json.Key("pin").BeginObject()
      .Key("protection").Bool(s.pin.protection)
      .Key("entry_mode").Int(s.pin.entry_mode)
      .Key("code").String(s.pin.pin)
      .Key("attempts").Int(s.pin.attempts)
      .Key("puk").String(s.pin.puk)
      .Key("puk_attempts").Int(s.pin.puk_attempts)
      .EndObject();
  json.Key("service_open").Bool(s.service_open);
  json.Key("network").Int(s.network);
  json.Key("signal").Int(s.signal);
  json.Key("card_time").Int(static_cast<long long>(card.CardTime()));

  json.Key("messages").BeginObject();
  json.Key("received");
  WriteMessages(json, s.received);
  json.Key("sent");
  WriteMessages(json, s.sent);
  json.Key("received_status").Int(s.received_status);
  json.Key("sent_status").Int(s.sent_status);
  json.Key("voice_mail").BeginObject()
      .Key("count").Int(s.voice_mail.count)
      .Key("number").String(s.voice_mail.number)
      .EndObject();
  json.EndObject();

  json.Key("phonebooks").BeginObject();
  json.Key("uim");
  WritePhonebook(json, s.uim_book);
  json.Key("mem");
  WritePhonebook(json, s.mem_book);
  json.EndObject();

  json.Key("call").BeginObject()
      .Key("state").String(CallPhaseName(static_cast<int>(s.call.phase)))
      .Key("outgoing").Bool(s.call.outgoing)
      .Key("number").String(s.call.number)
      .Key("rings").Int(s.call.rings)
      .Key("seconds").Int(ConnectedSeconds(card))
      .Key("dtmf").String(s.dtmf_sent)
      .EndObject();
  json.Key("call_records").BeginArray();
  for (const auto& record : s.call_records)
    json.BeginObject()
        .Key("kind").Int(record.kind)
        .Key("number").String(record.number)
        .Key("seconds").Int(record.seconds)
        .Key("time").String(record.time)
        .EndObject();
  json.EndArray();
  json.Key("forwarding").BeginObject();
  for (const auto& [code, number] : s.forwarding) json.Key(std::to_string(code)).String(number);
  json.EndObject();
  json.Key("feature_codes").BeginArray();
  for (const auto& code : s.feature_codes) json.String(code);
  json.EndArray();

  json.Key("settings").BeginObject()
      .Key("echo").Bool(s.line.echo)
      .Key("volume").Int(s.audio.volume)
      .Key("mute").Int(s.audio.mute)
      .Key("mic_gain").Int(s.audio.mic_gain)
      .Key("ring_mode").Int(s.audio.ring_mode)
      .Key("auto_answer").Int(s.audio.auto_answer_rings)
      .Key("silent").Bool(s.behaviour.silent)
      .Key("delay_ms").Int(s.behaviour.delay_ms)
      .Key("fail_send").Bool(s.behaviour.fail_send)
      .Key("baud").Int(s.line.ipr)
      .EndObject();
  json.Key("identity").BeginObject()
      .Key("maker").String(s.identity.maker)
      .Key("model").String(s.identity.model)
      .Key("esn").String(s.identity.esn)
      .Key("min").String(s.identity.min)
      .Key("mdn").String(s.identity.mdn)
      .EndObject();
  json.Key("last_command").String(GbkToUtf8(s.last_command));
  json.EndObject();
  return json.str();
}

}  // namespace k2760sim
