/*
 * Writes and reads contacts as CSV through one table of columns, each tying a Contact field to the
 * header it is written under and further names accepted on reading. Writing emits the header, then
 * one row per contact, each ended by CRLF, quoting only the fields that need it. Reading strips a
 * UTF-8 BOM, refuses NUL bytes and invalid UTF-8, then lets CsvReader split records one at a time;
 * the header maps each position to a column or to nothing, and every later non-blank record must
 * have as many fields. Any error yields a failure with its line and no contacts.
 */
#include "contacts/contact_csv.h"

#include <QList>
#include <QStringList>

#include <array>
#include <optional>

namespace k2760 {
namespace {

struct Column {
  // A pointer to the QString member of Contact this column fills or reads.
  QString Contact::*field;
  const char* header;    // written
  // Unused slots are nullptr, so lookups must skip them.
  const char* names[3];  // also read (English and Chinese), besides the header
};

const std::array<Column, 10> kColumns{{
    {&Contact::name, "Name", {"Full Name", "姓名", nullptr}},
    {&Contact::mobile, "Mobile", {"Phone", "手机", "电话"}},
    {&Contact::homeTel, "Home", {"Home Phone", "住宅电话", nullptr}},
    {&Contact::companyTel, "Office", {"Work Phone", "公司电话", nullptr}},
    {&Contact::nick, "Nickname", {"Nick", "称谓", nullptr}},
    {&Contact::email, "Email", {"E-mail", "E-mail Address", nullptr}},
    {&Contact::homeAddress, "Home Address", {"住宅地址", nullptr, nullptr}},
    {&Contact::companyName, "Company", {"Company Name", "公司名称", nullptr}},
    {&Contact::companyAddress, "Company Address", {"公司地址", nullptr, nullptr}},
    {&Contact::group, "Group", {"Category", "群组", nullptr}},
}};

const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

// Leading or trailing spaces also force quotes; for example, Say "hi" Ltd becomes "Say ""hi""
// Ltd".
QString Quoted(const QString& field) {
  const bool needs = field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) ||
                     field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r')) ||
                     field != field.trimmed();
  if (!needs) return field;
  QString doubled = field;
  doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + doubled + QLatin1Char('"');
}

// Matching ignores case and surrounding spaces, and the first column in table order wins; for
// example, " phone " maps to mobile.
const Column* ColumnNamed(const QString& header) {
  const QString wanted = header.trimmed();
  for (const Column& column : kColumns) {
    if (wanted.compare(QString::fromUtf8(column.header), Qt::CaseInsensitive) == 0) return &column;
    for (const char* name : column.names) {
      if (name != nullptr && wanted.compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0) {
        return &column;
      }
    }
  }
  return nullptr;
}

// Reads records field by field, keeping count of physical lines for the messages.
class CsvReader {
 public:
  explicit CsvReader(const QString& text) : text_(text) {}

  bool AtEnd() const { return position_ >= text_.size(); }
  int Line() const { return line_; }

  // One record; nullopt with `error` set for broken quoting or a runaway record.
  std::optional<QStringList> Next(QString* error, int* startLine) {
    *startLine = line_;
    QStringList fields;
    QString field;
    bool quoted = false;
    bool afterQuote = false;
    const qsizetype start = position_;
    while (position_ < text_.size()) {
      // The length counts every character since the record began, quoted line breaks included.
      if (position_ - start > kMaxContactLineBytes) {
        *error = QStringLiteral("record longer than %1 characters").arg(kMaxContactLineBytes);
        return std::nullopt;
      }
      const QChar c = text_[position_++];
      if (quoted) {
        if (c == QLatin1Char('"')) {
          // Inside quotes, two quotes in a row stand for one quote; a single quote closes the
          // field.
          if (position_ < text_.size() && text_[position_] == QLatin1Char('"')) {
            field += c;
            ++position_;
          } else {
            quoted = false;
            afterQuote = true;
          }
        } else {
          // A line break inside quotes stays in the field but still advances the physical line
          // count.
          if (c == QLatin1Char('\n')) ++line_;
          field += c;
        }
        continue;
      }
      if (c == QLatin1Char(',')) {
        fields << field;
        field.clear();
        afterQuote = false;
      } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
        if (c == QLatin1Char('\r') && position_ < text_.size() && text_[position_] == QLatin1Char('\n')) {
          ++position_;
        }
        ++line_;
        fields << field;
        return fields;
      } else if (c == QLatin1Char('"')) {
        // A quote may only open a field, so ab"c is refused here.
        if (!field.isEmpty() || afterQuote) {
          *error = QStringLiteral("quote inside an unquoted field");
          return std::nullopt;
        }
        quoted = true;
      } else if (afterQuote) {
        *error = QStringLiteral("text after a closing quote");
        return std::nullopt;
      } else {
        field += c;
      }
    }
    // Reaching the end inside quotes is an error; otherwise a last record without a line break is
    // kept.
    if (quoted) {
      *error = QStringLiteral("quoted field not closed");
      return std::nullopt;
    }
    fields << field;
    return fields;
  }

 private:
  // Held by reference, so the reader must not outlive the string it was given.
  const QString& text_;
  qsizetype position_ = 0;
  int line_ = 1;
};

// A record of one empty or whitespace-only field, i.e. an empty line.
bool Blank(const QStringList& fields) {
  return fields.size() == 1 && fields.first().trimmed().isEmpty();
}

}  // namespace

QByteArray WriteContactCsv(const ContactList& contacts) {
  QStringList header;
  for (const Column& column : kColumns) header << QString::fromUtf8(column.header);
  QString out = header.join(QLatin1Char(',')) + QLatin1String("\r\n");
  for (const Contact& contact : contacts) {
    QStringList row;
    for (const Column& column : kColumns) row << Quoted(contact.*column.field);
    out += row.join(QLatin1Char(',')) + QLatin1String("\r\n");
  }
  // No BOM is written.
  return out.toUtf8();
}

ContactFileRead ReadContactCsv(const QByteArray& data) {
  QByteArray bytes = data.startsWith(kUtf8Bom) ? data.mid(kUtf8Bom.size()) : data;
  // The line reported is the number of newlines before the bad byte plus one.
  if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0) {
    return ContactFileRead::Failure(static_cast<int>(bytes.left(nul).count('\n')) + 1,
                                    QStringLiteral("binary data, not CSV text"));
  }
  if (const qsizetype bad = FirstNonUtf8Byte(bytes); bad >= 0) {
    return ContactFileRead::Failure(static_cast<int>(bytes.left(bad).count('\n')) + 1,
                                    QStringLiteral("text is not UTF-8"));
  }
  const QString text = QString::fromUtf8(bytes);
  CsvReader reader(text);
  QString error;
  int line = 1;
  std::optional<QStringList> header = reader.Next(&error, &line);
  if (!header) return ContactFileRead::Failure(line, error);
  std::vector<const Column*> columns;
  bool hasNameOrNumber = false;
  for (const QString& name : *header) {
    const Column* column = ColumnNamed(name);
    // Unknown headers are pushed as nullptr so positions stay aligned with the fields of each
    // record.
    columns.push_back(column);
    if (column != nullptr && (column->field == &Contact::name || column->field == &Contact::mobile)) {
      hasNameOrNumber = true;
    }
  }
  // A file needs a Name or a Mobile column among its known ones, or it is refused whole.
  if (!hasNameOrNumber) {
    return ContactFileRead::Failure(1, QStringLiteral("the header row names no Name or Mobile column"));
  }
  ContactFileRead read;
  // A line break after the last record leaves the reader at its end, so no extra empty record is
  // read.
  while (!reader.AtEnd()) {
    std::optional<QStringList> fields = reader.Next(&error, &line);
    if (!fields) return ContactFileRead::Failure(line, error);
    // Blank lines are skipped before the field count is compared, whatever the header's width.
    if (Blank(*fields)) continue;
    if (fields->size() != header->size()) {
      return ContactFileRead::Failure(
          line, QStringLiteral("%1 fields where the header has %2").arg(fields->size()).arg(header->size()));
    }
    Contact contact;
    for (qsizetype i = 0; i < fields->size(); ++i) {
      if (columns[static_cast<std::size_t>(i)] != nullptr) {
        // Every mapped field is trimmed; when two headers name the same column, the later position
        // overwrites the earlier one.
        contact.*(columns[static_cast<std::size_t>(i)]->field) = (*fields)[i].trimmed();
      }
    }
    // A row of empty fields, such as ,,, under four columns, still yields an empty contact.
    read.contacts.push_back(std::move(contact));
  }
  return read;
}

}  // namespace k2760
