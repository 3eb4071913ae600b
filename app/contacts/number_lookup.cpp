#include "contacts/number_lookup.h"

#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/card_text.h"
#include "core/clock.h"
#include "core/database.h"

#include <QStringList>

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace k2760 {

namespace {

// At_QRYPB's search modes: the card looks for the text inside each entry's number or name.
constexpr int32_t kSearchByNumber = 0;
constexpr int32_t kSearchByName = 1;

// The longest name a phonebook entry holds, in GBK bytes (the field keeps a NUL).
constexpr qsizetype kCardNameBytes = sizeof(PbEntry::name) - 1;

// What people type between the digits of a number; never part of the number itself.
constexpr char kNumberSeparators[] = {' ', '-'};

// The phone columns of a Wab row, main number first.
const char* const kPhoneColumns[] = {"cMobiTel", "cHomeTel", "cComTel"};

QString WithoutSeparators(const QString& number) {
  QString compact = number;
  for (char separator : kNumberSeparators) compact.remove(QLatin1Char(separator));
  return compact;
}

// A phone column as SQL compares it with a local number: the same separators removed.
QString CompactColumnSql(const char* column) {
  QString sql = QString::fromLatin1(column);
  for (char separator : kNumberSeparators) {
    sql = QStringLiteral("REPLACE(%1,'%2','')").arg(sql, QString(QLatin1Char(separator)));
  }
  return sql;
}

// Contacts one of whose numbers is the local number (?1) or the prefix and it (?2), in the order
// they were added. Every candidate is still checked with LocalNumber, which is the one rule.
const QString& NameByNumberSql() {
  static const QString sql = [] {
    QStringList columns, conditions;
    for (const char* column : kPhoneColumns) {
      columns << QString::fromLatin1(column);
      conditions << CompactColumnSql(column) + QStringLiteral(" IN (?1, ?2)");
    }
    return QStringLiteral("SELECT cName, %1 FROM Wab WHERE %2 ORDER BY iSqn, rowid")
        .arg(columns.join(QLatin1Char(',')), conditions.join(QStringLiteral(" OR ")));
  }();
  return sql;
}

const QString& NumbersByNameSql() {
  static const QString sql = [] {
    QStringList columns;
    for (const char* column : kPhoneColumns) columns << QString::fromLatin1(column);
    return QStringLiteral("SELECT %1 FROM Wab WHERE TRIM(cName) = ? ORDER BY iSqn, rowid")
        .arg(columns.join(QLatin1Char(',')));
  }();
  return sql;
}

constexpr int kPhoneColumnCount = static_cast<int>(std::size(kPhoneColumns));

QString PcName(Database& database, const QString& localNumber, const QString& areaCode) {
  const QString prefixed = WithoutSeparators(areaCode) + localNumber;
  std::unique_ptr<Recordset> rows = database.Query(NameByNumberSql(), {localNumber, prefixed});
  for (; rows && !rows->IsEof(); rows->MoveNext()) {
    const QStringList row = rows->GetRow(1 + kPhoneColumnCount);
    const QString name = row.first().trimmed();
    const bool same = std::any_of(row.begin() + 1, row.end(), [&](const QString& number) {
      return LocalNumber(number, areaCode) == localNumber;
    });
    if (same && !name.isEmpty()) return name;
  }
  return {};
}

QString PcNumber(Database& database, const QString& name) {
  std::unique_ptr<Recordset> rows = database.Query(NumbersByNameSql(), {name});
  for (; rows && !rows->IsEof(); rows->MoveNext()) {
    for (const QString& number : rows->GetRow(kPhoneColumnCount)) {
      if (!number.trimmed().isEmpty()) return number.trimmed();
    }
  }
  return {};
}

// The card cannot be asked when it is missing, failed or locked (negative states), nor while the
// data connection holds the port.
bool CardUsable(const AppState& state) {
  return state.modemState >= 0 && state.modemState != kModemOnline;
}

// One search of the UIM phonebook. The card finds every entry whose field contains the text;
// `answerFor` gives the answer of an entry that matches exactly, empty for the others.
struct UimSearch {
  int32_t selector = kSearchByNumber;
  QByteArray text;  // GBK
  std::function<QString(const PbEntry&)> answerFor;
};

// On the card thread: the answer of the first exact match; empty when the card fails or none
// matches.
QString SearchUim(const CardLibrary& card, const UimSearch& search) {
  if (!card.At_QRYPB) return {};
  std::vector<PbEntry> found(K2760_PHONEBOOK_ENTRIES);
  int32_t count = search.selector;
  if (card.At_QRYPB(&count, search.text.constData(), found.data()) != K2760_OK) return {};
  count = std::clamp<int32_t>(count, 0, K2760_PHONEBOOK_ENTRIES);
  for (int32_t i = 0; i < count; ++i) {
    QString answer = search.answerFor(found[static_cast<std::size_t>(i)]);
    if (!answer.isEmpty()) return answer;
  }
  return {};
}

// One request to the card thread; `done` runs on the GUI thread. Empty at once when the card
// cannot be asked.
void AskUim(AppContext& context, UimSearch search, std::function<void(const QString&)> done) {
  if (!CardUsable(context.state)) {
    done({});
    return;
  }
  context.cardQueue.Submit<QString>(
      [search = std::move(search)](const CardLibrary& card) { return SearchUim(card, search); },
      [done = std::move(done)](QString answer) { done(answer); });
}

// The UIM phonebook copy is read this many entries to a card request, with a short pause between
// requests in which other card work goes first.
constexpr int kEntriesPerStep = 10;
constexpr int kStepPauseMs = 20;
constexpr int32_t kUimBook = 1;

// Every PC contact's numbers with its name, first contact first.
QHash<QString, QString> PcNames(Database& database, const QString& areaCode) {
  static const QString sql = [] {
    QStringList columns;
    for (const char* column : kPhoneColumns) columns << QString::fromLatin1(column);
    return QStringLiteral("SELECT cName, %1 FROM Wab ORDER BY iSqn, rowid").arg(columns.join(QLatin1Char(',')));
  }();
  QHash<QString, QString> names;
  std::unique_ptr<Recordset> rows = database.Query(sql);
  for (; rows && !rows->IsEof(); rows->MoveNext()) {
    const QStringList row = rows->GetRow(1 + kPhoneColumnCount);
    const QString name = row.first().trimmed();
    if (name.isEmpty()) continue;
    for (auto number = row.begin() + 1; number != row.end(); ++number) {
      const QString local = LocalNumber(*number, areaCode);
      if (!local.isEmpty() && !names.contains(local)) names.insert(local, name);
    }
  }
  return names;
}

struct CardStep {
  std::vector<PbEntry> entries;  // the entries read; a failed read is left out
  bool portLost = false;
};

}  // namespace

QString LocalNumber(const QString& number, const QString& areaCode) {
  const QString compact = WithoutSeparators(number);
  const QString prefix = WithoutSeparators(areaCode);
  if (!prefix.isEmpty() && compact.startsWith(prefix)) return compact.mid(prefix.size());
  return compact;
}

NumberLookup::NumberLookup(AppContext& context)
    : context_(context), step_(context.clock.CreateTimer()) {}

NumberLookup::~NumberLookup() { *alive_ = false; }

std::function<QString(const QString& number)> NumberLookup::NameTable() {
  if (!cardRead_) StartCardRead();
  const QString areaCode = context_.settings.areaCode;
  return [pc = PcNames(context_.database, areaCode), card = cardNames_,
          areaCode](const QString& number) {
    const QString local = LocalNumber(number, areaCode);
    if (local.isEmpty()) return QString();
    if (const auto found = pc.constFind(local); found != pc.constEnd()) return *found;
    return card.value(local);
  };
}

void NumberLookup::WatchNames(std::function<void()> changed) {
  if (changed) watchers_.push_back(std::move(changed));
}

void NumberLookup::Refresh() {
  if (reading_) {
    readAgain_ = true;
    return;
  }
  // Nobody has asked for the copy yet: the first list that asks reads it.
  if (!cardRead_) return;
  // Read again now, or, when the card cannot be asked now, by the next list that asks.
  cardRead_ = false;
  StartCardRead();
}

void NumberLookup::StartCardRead() {
  if (!CardUsable(context_.state)) return;
  cardRead_ = true;
  reading_ = true;
  readAgain_ = false;
  nextEntry_ = 0;
  readingNames_.clear();
  ReadCardStep();
}

void NumberLookup::ReadCardStep() {
  if (!CardUsable(context_.state)) {
    // Asked again by the next list once the card is back.
    reading_ = false;
    cardRead_ = false;
    return;
  }
  const int first = nextEntry_;
  context_.cardQueue.Submit<CardStep>(
      [first](const CardLibrary& card) {
        CardStep step;
        if (!card.At_RDPB) return step;
        for (int index = first; index < first + kEntriesPerStep && index < K2760_PHONEBOOK_ENTRIES; ++index) {
          PbEntry entry{};
          const int32_t result = card.At_RDPB(kUimBook, index, &entry);
          if (result == K2760_PORT_CLOSED) {
            step.portLost = true;
            break;
          }
          if (result == K2760_OK) step.entries.push_back(entry);
        }
        return step;
      },
      [this, alive = alive_, first](CardStep step) {
        if (!*alive) return;
        if (step.portLost) {
          reading_ = false;
          cardRead_ = false;
          return;
        }
        const QString areaCode = context_.settings.areaCode;
        for (const PbEntry& entry : step.entries) {
          const QString number = FromCardText(entry.number, sizeof entry.number).trimmed();
          const QString name = FromCardText(entry.name, sizeof entry.name).trimmed();
          const QString local = LocalNumber(number, areaCode);
          if (name.isEmpty() || local.isEmpty() || number.startsWith(QLatin1String("EMPTY"), Qt::CaseInsensitive)) {
            continue;
          }
          if (!readingNames_.contains(local)) readingNames_.insert(local, name);
        }
        nextEntry_ = first + kEntriesPerStep;
        if (nextEntry_ < K2760_PHONEBOOK_ENTRIES) {
          step_->StartSingleShot(kStepPauseMs, [this] { ReadCardStep(); });
          return;
        }
        reading_ = false;
        cardNames_ = std::exchange(readingNames_, {});
        if (readAgain_) StartCardRead();
        for (const auto& changed : watchers_) changed();
      });
}

void NumberLookup::FindName(const QString& number, std::function<void(const QString& name)> done) {
  const QString areaCode = context_.settings.areaCode;
  const QString local = LocalNumber(number, areaCode);
  // Nothing to look for: a hidden caller, or the area prefix alone.
  if (local.isEmpty()) {
    done({});
    return;
  }
  if (const QString name = PcName(context_.database, local, areaCode); !name.isEmpty()) {
    done(name);
    return;
  }
  bool carried = false;
  UimSearch search;
  search.selector = kSearchByNumber;
  // The local number: an entry kept with or without the prefix contains it.
  search.text = ToCardText(local, &carried);
  search.answerFor = [local, areaCode](const PbEntry& entry) {
    const QString number = FromCardText(entry.number, sizeof entry.number);
    return LocalNumber(number, areaCode) == local ? FromCardText(entry.name, sizeof entry.name).trimmed()
                                                  : QString();
  };
  if (!carried) {
    done({});
    return;
  }
  AskUim(context_, std::move(search), std::move(done));
}

void NumberLookup::FindNumber(const QString& name, std::function<void(const QString& number)> done) {
  const QString wanted = name.trimmed();
  if (wanted.isEmpty()) {
    done({});
    return;
  }
  if (const QString number = PcNumber(context_.database, wanted); !number.isEmpty()) {
    done(number);
    return;
  }
  bool carried = false;
  UimSearch search;
  search.selector = kSearchByName;
  search.text = ToCardText(wanted, &carried);
  search.answerFor = [wanted](const PbEntry& entry) {
    return FromCardText(entry.name, sizeof entry.name).trimmed() == wanted
               ? FromCardText(entry.number, sizeof entry.number).trimmed()
               : QString();
  };
  // No phonebook entry can hold a name GBK cannot carry or one longer than its field.
  if (!carried || search.text.size() > kCardNameBytes) {
    done({});
    return;
  }
  AskUim(context_, std::move(search), std::move(done));
}

}  // namespace k2760
