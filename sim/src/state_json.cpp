/*
 * Builds a JSON snapshot of the simulated card's state by walking CardState in a fixed order into
 * one JsonWriter. Two helpers write the message stores and phonebooks as arrays that skip unused
 * slots. GBK text fields (message text, names, last command) go through GbkToUtf8, while numbers,
 * dates and other short fields are written exactly as stored. Every nested value follows its Key
 * call, and each Begin is matched by an End, so the output stays one well-formed object.
 */
#include "state_json.h"

#include "card_calls.h"
#include "data_call.h"
#include "json_writer.h"
#include "k2760sim/card_engine.h"
#include "text_codec.h"

namespace k2760sim {
namespace {

// Writes only the used slots but keeps each one's slot index, so gaps in the store stay visible.
// "bytes" is the length of the stored GBK text, not of the converted "text": a Chinese character
// held as 2 GBK bytes counts 2 here but takes 3 bytes in the UTF-8 output.
void WriteMessages(JsonWriter& json, const MessageStore& store) {
  json.BeginArray();
  for (int slot = 0; slot < kMessageSlots; ++slot) {
    const StoredMessage& message = store[slot];
    if (!message.used) continue;
    json.BeginObject()
        .Number("slot", slot)
        .Text("number", message.number)
        .Text("date", message.date)
        .Text("time", message.time)
        .Text("text", GbkToUtf8(message.text))
        .Number("bytes", static_cast<long long>(message.text.size()))
        .EndObject();
  }
  json.EndArray();
}

// Same pattern as the message stores: only entries whose used() is true, each tagged with its
// index. The name is converted from GBK and the number is written unchanged.
void WritePhonebook(JsonWriter& json, const Phonebook& book) {
  json.BeginArray();
  for (int index = 0; index < kPhonebookSize; ++index) {
    const PhonebookEntry& entry = book[index];
    if (!entry.used()) continue;
    json.BeginObject()
        .Number("index", index)
        .Text("number", entry.number)
        .Text("name", GbkToUtf8(entry.name))
        .EndObject();
  }
  json.EndArray();
}

}  // namespace

std::string StateJson(const CardEngine& card) {
  const CardState& s = card.state();
  JsonWriter json;
  json.BeginObject();
  json.Number("uim_status", s.uim_status);
  json.Key("pin")
      .BeginObject()
      .Flag("protection", s.pin.protection)
      .Number("entry_mode", s.pin.entry_mode)
      .Text("code", s.pin.pin)
      .Number("attempts", s.pin.attempts)
      .Text("puk", s.pin.puk)
      .Number("puk_attempts", s.pin.puk_attempts)
      .EndObject();
  json.Flag("service_open", s.service_open);
  json.Number("network", s.network);
  json.Number("signal", s.signal);
  // card_time comes from the engine's CardTime(), not from a stored field, so it reflects the
  // moment of the snapshot.
  json.Number("card_time", static_cast<long long>(card.CardTime()));

  // Each WriteMessages call comes right after its Key, so the arrays it opens become the values of
  // "received" and "sent".
  json.Key("messages").BeginObject();
  json.Key("received");
  WriteMessages(json, s.received);
  json.Key("sent");
  WriteMessages(json, s.sent);
  json.Number("received_status", s.received_status);
  json.Number("sent_status", s.sent_status);
  json.Key("voice_mail")
      .BeginObject()
      .Number("count", s.voice_mail.count)
      .Text("number", s.voice_mail.number)
      .EndObject();
  json.EndObject();

  json.Key("phonebooks").BeginObject();
  json.Key("uim");
  WritePhonebook(json, s.uim_book);
  json.Key("mem");
  WritePhonebook(json, s.mem_book);
  json.EndObject();

  json.Key("call")
      .BeginObject()
      .Text("state", CallPhaseName(static_cast<int>(s.call.phase)))
      .Flag("outgoing", s.call.outgoing)
      .Text("number", s.call.number)
      .Number("rings", s.call.rings)
      .Number("seconds", ConnectedSeconds(card))
      .Text("dtmf", s.dtmf_sent)
      .EndObject();
  // The account's password never leaves the card.
  json.Key("data")
      .BeginObject()
      .Text("phase", DataPhaseName(s.data.phase))
      .Text("number", s.data.number)
      .Text("user", s.data.user)
      .Flag("authenticated", s.data.authenticated)
      .Number("rx", static_cast<long long>(s.data.rx))
      .Number("tx", static_cast<long long>(s.data.tx))
      .EndObject();
  // Call records keep the container's own order, one object per record.
  json.Key("call_records").BeginArray();
  for (const auto& record : s.call_records)
    json.BeginObject()
        .Number("kind", record.kind)
        .Text("number", record.number)
        .Number("seconds", record.seconds)
        .Text("time", record.time)
        .EndObject();
  json.EndArray();
  json.Key("forwarding").BeginObject();
  // JSON keys must be strings, so each forwarding code becomes its decimal text; code 21, for
  // example, becomes the key "21".
  for (const auto& [code, number] : s.forwarding) json.Key(std::to_string(code)).String(number);
  json.EndObject();
  json.Key("feature_codes").BeginArray();
  for (const auto& code : s.feature_codes) json.String(code);
  json.EndArray();

  json.Key("settings")
      .BeginObject()
      .Flag("echo", s.line.echo)
      .Number("volume", s.audio.volume)
      .Number("mute", s.audio.mute)
      .Number("mic_gain", s.audio.mic_gain)
      .Number("ring_mode", s.audio.ring_mode)
      .Number("auto_answer", s.audio.auto_answer_rings)
      .Flag("silent", s.behaviour.silent)
      .Number("delay_ms", s.behaviour.delay_ms)
      .Flag("fail_send", s.behaviour.fail_send)
      .Number("baud", s.line.ipr)
      .EndObject();
  json.Key("identity")
      .BeginObject()
      .Text("maker", s.identity.maker)
      .Text("model", s.identity.model)
      .Text("esn", s.identity.esn)
      .Text("min", s.identity.min)
      .Text("mdn", s.identity.mdn)
      .EndObject();
  // Any bytes in the last command that are not valid GBK show up as U+FFFD instead of breaking the
  // UTF-8 output.
  json.Text("last_command", GbkToUtf8(s.last_command));
  // Closes the top-level object opened at the start; str() is read only after every Begin has been
  // matched.
  json.EndObject();
  return json.str();
}

}  // namespace k2760sim
