/*
 * Tests the `status` command. StatusJson turns a StatusSnapshot into one line of JSON with a fixed
 * set of keys, and RegisterStatusCommand builds that snapshot from the program state, the card and
 * an optional connection. A fake card library counts At_CDMA calls, so the tests can check when
 * the card is asked for the network: only when the modem is ready or in a call and no connection
 * is up. A fake connection supplies the online flag, the connected time and the byte counts. Null
 * stands for unknown values, and the card's clock is shown in local time, counted on from when it
 * was read.
 */
#include "core/status_command.h"

#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/database.h"
#include "core/event_dispatch.h"
#include "core/feature_links.h"
#include "core/manual_clock.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <optional>

namespace k2760 {
namespace {

// The exact set of keys every status object must have, no more and no fewer.
const QSet<QString> kStatusKeys = {"modem_state", "uim_status",        "signal",
                                   "network",     "unread",            "online",
                                   "connected_seconds", "sent_bytes",  "received_bytes",
                                   "card_clock"};

// Fails the current test when the text is not valid JSON, but still returns an object, an empty
// one in that case, so callers can keep checking.
QJsonObject ParsedObject(const QByteArray& json) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
  return document.object();
}

QSet<QString> KeysOf(const QJsonObject& object) {
  const QStringList keys = object.keys();
  return QSet<QString>(keys.begin(), keys.end());
}

TEST(StatusJson, WritesEveryFieldOnOneLine) {
  const testing::ScopedTimeZone zone("America/New_York");
  StatusSnapshot known;
  known.modemState = kModemReady;
  known.uimStatus = 1;
  known.signalPercent = 80;
  known.network = 2;
  known.unread = 3;
  known.online = true;
  known.connectedSeconds = 3725;
  known.sentBytes = 5'000'000'000;  // past 32 bits, and exact
  known.receivedBytes = 9'007'199'254'740'993;  // past a double's exact integers
  // 2024-07-01 12:00:05 UTC is 08:00:05 in New York (summer time).
  known.cardClock = 1719835205;

  StatusSnapshot unknown;
  unknown.modemState = kModemNoCard;

  struct Case {
    StatusSnapshot snapshot;
    QByteArray expected;
  };
  // The expected texts are exact byte strings, so both the key order (alphabetical) and the number
  // formatting are fixed; received_bytes must appear as its full integer, not rounded.
  const Case cases[] = {
      {known,
       R"({"card_clock":"2024-07-01T08:00:05","connected_seconds":3725,"modem_state":1,)"
       R"("network":2,"online":true,"received_bytes":9007199254740993,)"
       R"("sent_bytes":5000000000,"signal":80,"uim_status":1,"unread":3})"},
      {unknown,
       R"({"card_clock":null,"connected_seconds":0,"modem_state":-1,"network":null,)"
       R"("online":false,"received_bytes":0,"sent_bytes":0,"signal":0,"uim_status":-1,)"
       R"("unread":0})"},
  };
  for (const Case& c : cases) {
    const QByteArray json = StatusJson(c.snapshot);
    EXPECT_EQ(json, c.expected);
    EXPECT_FALSE(json.contains('\n'));
    const QJsonObject object = ParsedObject(json);
    EXPECT_EQ(KeysOf(object), kStatusKeys);
  }
}

TEST(StatusJson, CardClockIsLocalTime) {
  const std::pair<const char*, const char*> zones[] = {
      {"UTC", "2024-01-15T03:04:05"},
      {"Asia/Shanghai", "2024-01-15T11:04:05"},
      {"America/New_York", "2024-01-14T22:04:05"},  // winter: the day before
  };
  StatusSnapshot snapshot;
  snapshot.cardClock = 1705287845;  // 2024-01-15 03:04:05 UTC
  // The same instant, 1705287845, shown in three zones; each zone is in force only for the scoped
  // variable's lifetime.
  for (const auto& [zone, text] : zones) {
    const testing::ScopedTimeZone scoped(zone);
    EXPECT_EQ(ParsedObject(StatusJson(snapshot)).value("card_clock").toString(),
              QString::fromLatin1(text))
        << zone;
  }
}

// What the fake card answers to At_CDMA and how often it was asked.
struct FakeCard {
  int32_t result = K2760_OK;
  int32_t network = 0;
  int calls = 0;
};

CardLibrary FakeLibrary(FakeCard* fake) {
  CardLibrary card;
  // The network is written only on K2760_OK, so a failing call leaves the caller's value
  // untouched; every call is counted.
  card.At_CDMA = [fake](int32_t* network) -> int32_t {
    ++fake->calls;
    if (fake->result == K2760_OK) *network = fake->network;
    return fake->result;
  };
  return card;
}

class FakeConnection final : public ConnectionStatus {
 public:
  // Returns the fields below as they are, so each test sets exactly what the command sees.
  bool Online() const override { return online; }
  std::int64_t ConnectedSeconds() const override { return seconds; }
  std::int64_t SentBytes() const override { return sent; }
  std::int64_t ReceivedBytes() const override { return received; }

  bool online = false;
  std::int64_t seconds = 0, sent = 0, received = 0;
};

class StatusCommandTest : public ::testing::Test {
 protected:
  // Runs `status` with the given arguments; the reply, or nullopt when none came.
  std::optional<CommandReply> Run(const ConnectionStatus* connection, QStringList arguments = {}) {
    // A new registry for every run, so that each run registers the command with the current
    // context and connection.
    CommandRegistry registry;
    RegisterStatusCommand(registry, app_.context, connection);
    const CommandEntry* entry = registry.Find(QStringLiteral("status"));
    EXPECT_NE(entry, nullptr);
    if (entry == nullptr) return std::nullopt;
    // `status` must take no standard input whatever its arguments; an absent readsInput counts as
    // not reading.
    EXPECT_FALSE(entry->readsInput && entry->readsInput(arguments));
    std::optional<CommandReply> answer;
    int replies = 0;
    // Replies are counted so that a handler answering twice is caught by the check below.
    entry->handler({arguments, {}, {}}, [&](const CommandReply& reply) {
      answer = reply;
      ++replies;
    });
    EXPECT_LE(replies, 1);
    return answer;
  }

  QJsonObject RunToObject(const ConnectionStatus* connection) {
    const std::optional<CommandReply> reply = Run(connection);
    if (!reply) {
      ADD_FAILURE() << "no reply";
      return {};
    }
    EXPECT_EQ(reply->status, kCommandDone);
    EXPECT_TRUE(reply->errors.isEmpty());
    return ParsedObject(reply->output.toUtf8());
  }

  FakeCard fake_;
  CardLibrary card_ = FakeLibrary(&fake_);
  testing::LogicContext app_{card_};
};

TEST_F(StatusCommandTest, AsksTheCardOnlyWhenItCanBeAsked) {
  constexpr int kWeakSignal = 103;  // a low bar, unlike the full one assumed while not polled
  struct Case {
    const char* name;
    ModemStateValue modemState;
    bool online;
    int32_t cdmaResult;
    int expectedCalls;
    std::optional<int> expectedNetwork;
  };
  const Case cases[] = {
      {"ready", kModemReady, false, K2760_OK, 1, 2},
      {"ready, card says no", kModemReady, false, K2760_CARD_ERROR, 1, std::nullopt},
      {"ready, card silent", kModemReady, false, K2760_TIMEOUT, 1, std::nullopt},
      {"in a call", kModemInCall, false, K2760_OK, 1, 2},
      {"online", kModemOnline, true, K2760_OK, 0, std::nullopt},
      {"connection up before the state follows", kModemReady, true, K2760_OK, 0, std::nullopt},
      {"no card", kModemNoCard, false, K2760_OK, 0, std::nullopt},
      {"PIN needed", kModemPinNeeded, false, K2760_OK, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    // Resets the fake for each case: the case's At_CDMA result, network 2 and zero calls.
    fake_ = FakeCard{c.cdmaResult, 2, 0};
    app_.state.modemState = c.modemState;
    app_.state.lastSignal = kWeakSignal;
    FakeConnection connection;
    connection.online = c.online;
    const QJsonObject object = RunToObject(&connection);
    EXPECT_EQ(fake_.calls, c.expectedCalls) << c.name;
    EXPECT_EQ(object.value("modem_state").toInt(), c.modemState) << c.name;
    EXPECT_EQ(object.value("online").toBool(), c.online) << c.name;
    if (c.expectedNetwork) {
      EXPECT_EQ(object.value("network").toInt(-1), *c.expectedNetwork) << c.name;
    } else {
      EXPECT_TRUE(object.value("network").isNull()) << c.name;
    }
    // When the card was asked, the state's last signal is reported as a percentage; when it was
    // not, the assumed signal is reported instead.
    const int signal = c.expectedCalls > 0 ? SignalLevelPercent(kWeakSignal)
                                           : SignalLevelPercent(kAssumedSignal);
    EXPECT_EQ(object.value("signal").toInt(), signal) << c.name;
  }
}

TEST_F(StatusCommandTest, ReportsTheProgramsStateAsItIsNow) {
  const testing::ScopedTimeZone zone("UTC");
  constexpr std::int64_t kCardTime = 1705287845;  // 2024-01-15 03:04:05 UTC
  constexpr std::int64_t kLaterMs = 7500;
  fake_.network = 4;
  app_.state.modemState = kModemReady;
  app_.state.uimStatus = 5;
  app_.state.unreadCount = 12;
  // The card time is anchored to the clock's elapsed milliseconds at this moment, so advancing the
  // clock moves the reported card time forward.
  app_.state.cardClock.Set(kCardTime, app_.clock.ElapsedMs());
  app_.clock.Advance(kLaterMs);
  FakeConnection idle;
  idle.seconds = 61;
  idle.sent = 1234;
  // 5'000'000'000 does not fit in 32 bits, so the byte count must pass through the reply at full
  // width.
  idle.received = 5'000'000'000;

  const QJsonObject object = RunToObject(&idle);
  EXPECT_EQ(KeysOf(object), kStatusKeys);
  EXPECT_EQ(object.value("uim_status").toInt(), 5);
  EXPECT_EQ(object.value("unread").toInt(), 12);
  EXPECT_EQ(object.value("network").toInt(), 4);
  // The card's clock counted on since it was read: 7.5 s later is 7 whole seconds.
  EXPECT_EQ(object.value("card_clock").toString(), QStringLiteral("2024-01-15T03:04:12"));
  EXPECT_EQ(object.value("connected_seconds").toInteger(), 61);
  EXPECT_EQ(object.value("sent_bytes").toInteger(), 1234);
  EXPECT_EQ(object.value("received_bytes").toInteger(), 5'000'000'000);
}

TEST_F(StatusCommandTest, WithoutDialUpItIsNotOnline) {
  app_.state.modemState = kModemNoCard;
  // No connection object: online, time and byte counts fall back to false and zero, and with no
  // card the card is not asked.
  const QJsonObject object = RunToObject(nullptr);
  EXPECT_FALSE(object.value("online").toBool(true));
  EXPECT_EQ(object.value("connected_seconds").toInteger(-1), 0);
  EXPECT_EQ(object.value("sent_bytes").toInteger(-1), 0);
  EXPECT_EQ(object.value("received_bytes").toInteger(-1), 0);
  EXPECT_TRUE(object.value("card_clock").isNull());
  EXPECT_EQ(fake_.calls, 0);

  // With the modem ready and still no connection, the card is asked once and its network is
  // reported.
  app_.state.modemState = kModemReady;
  fake_.network = 1;
  EXPECT_EQ(RunToObject(nullptr).value("network").toInt(), 1);
  EXPECT_EQ(fake_.calls, 1);
}

TEST_F(StatusCommandTest, RefusesArguments) {
  app_.state.modemState = kModemReady;
  // Any argument is refused, with a text on the error side and nothing on the output side, before
  // the card is asked.
  const std::optional<CommandReply> reply = Run(nullptr, {"--json"});
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->status, kCommandRefused);
  EXPECT_TRUE(reply->output.isEmpty());
  EXPECT_FALSE(reply->errors.isEmpty());
  EXPECT_EQ(fake_.calls, 0);
}

}  // namespace
}  // namespace k2760
