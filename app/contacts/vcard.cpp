/*
 * Writes contacts as vCard 3.0 text and reads vCard 2.1, 3.0 and 4.0 files back into contacts.
 * Writing escapes each value, puts the property name in front and folds the UTF-8 line at 75
 * bytes. Reading runs Unfolder over the bytes to get logical lines, then ReadVCards walks them as
 * a BEGIN/END state machine. Each property is parsed by ParseProperty, decoded from
 * quoted-printable and its charset, and applied to the open card by ApplyProperty. The first
 * problem ends the read with a failure that names its line.
 */
#include "contacts/vcard.h"

#include <QList>
#include <QStringDecoder>
#include <QStringList>

#include <optional>

namespace k2760 {
namespace {

// RFC 2426: lines longer than 75 bytes are folded; a continuation begins with one blank.
constexpr qsizetype kFoldBytes = 75;
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

// ---------------------------------------------------------------- writing

QString Escaped(const QString& value) {
  // Backslash, comma and semicolon get a backslash, a newline becomes the two characters \n, and
  // CR is dropped. For example, "a;b" CR LF "c" becomes a\;b\nc.
  QString out;
  for (QChar c : value) {
    if (c == QLatin1Char('\\') || c == QLatin1Char(',') || c == QLatin1Char(';')) {
      out += QLatin1Char('\\');
      out += c;
    } else if (c == QLatin1Char('\n')) {
      out += QLatin1String("\\n");
    } else if (c != QLatin1Char('\r')) {
      out += c;
    }
  }
  return out;
}

// Folds at 75 bytes without splitting a UTF-8 sequence.
void AppendFolded(QByteArray& out, const QByteArray& line) {
  qsizetype start = 0;
  // The first line may carry 75 bytes. Each continuation starts with a blank, so it carries 74
  // more, keeping every physical line at 75.
  qsizetype room = kFoldBytes;
  while (line.size() - start > room) {
    qsizetype cut = start + room;
    while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out += line.mid(start, cut - start);
    out += kLineEnd;
    out += ' ';
    start = cut;
    room = kFoldBytes - 1;
  }
  out += line.mid(start);
  out += kLineEnd;
}

void AppendProperty(QByteArray& out, const char* name, const QString& value) {
  // An empty value writes no property at all. FN and N bypass this check, so they are always
  // written, even when empty.
  if (value.isEmpty()) return;
  AppendFolded(out, QByteArray(name) + ':' + value.toUtf8());
}

}  // namespace

QByteArray WriteVCards(const ContactList& contacts) {
  QByteArray out;
  for (const Contact& c : contacts) {
    out += "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    AppendFolded(out, "FN:" + Escaped(c.name).toUtf8());
    // The whole name goes in the family component and the given part is left empty. On reading,
    // NameFromParts returns family + given, which is the name unchanged.
    AppendFolded(out, "N:" + Escaped(c.name).toUtf8() + ";;;;");
    AppendProperty(out, "NICKNAME", Escaped(c.nick));
    AppendProperty(out, "TEL;TYPE=CELL", Escaped(c.mobile));
    AppendProperty(out, "TEL;TYPE=HOME", Escaped(c.homeTel));
    AppendProperty(out, "TEL;TYPE=WORK", Escaped(c.companyTel));
    AppendProperty(out, "EMAIL;TYPE=INTERNET", Escaped(c.email));
    if (!c.homeAddress.isEmpty()) {
      // The address goes in the street component. Address() joins the non-empty components when
      // reading, so it comes back whole.
      AppendProperty(out, "ADR;TYPE=HOME", QStringLiteral(";;%1;;;;").arg(Escaped(c.homeAddress)));
    }
    AppendProperty(out, "ORG", Escaped(c.companyName));
    if (!c.companyAddress.isEmpty()) {
      AppendProperty(out, "ADR;TYPE=WORK",
                     QStringLiteral(";;%1;;;;").arg(Escaped(c.companyAddress)));
    }
    AppendProperty(out, "CATEGORIES", Escaped(c.group));
    out += "END:VCARD\r\n";
  }
  return out;
}

namespace {

// ---------------------------------------------------------------- reading

struct LogicalLine {
  int number = 0;  // the physical line it starts on
  QByteArray text;
};

struct Property {
  QByteArray name;                // upper case, without a group prefix
  QList<QByteArray> types;        // upper case: TYPE= values and 2.1's bare words
  QByteArray charset;
  bool quotedPrintable = false;
  QByteArray rawValue;
};

bool IsNameByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

bool ValidName(const QByteArray& name) {
  if (name.isEmpty()) return false;
  for (char c : name)
    if (!IsNameByte(c)) return false;
  return true;
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// "=D5=C5": each "=" and two hex digits is one byte (soft line breaks are already joined).
std::optional<QByteArray> DecodeQuotedPrintable(const QByteArray& value) {
  QByteArray out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value[i] != '=') {
      out += value[i];
      continue;
    }
    // Fewer than two bytes after "=", or a non-hex digit, fails the whole value. For example,
    // "=D5=C" fails at its second "=".
    if (i + 2 >= value.size() || !IsHexDigit(value[i + 1]) || !IsHexDigit(value[i + 2])) {
      return std::nullopt;
    }
    out += static_cast<char>(value.mid(i + 1, 2).toInt(nullptr, 16));
    i += 2;
  }
  return out;
}

std::optional<QString> DecodeText(const QByteArray& bytes, const QByteArray& charset) {
  if (charset.isEmpty()) {
    // Bytes that are valid UTF-8 are decoded as UTF-8. Anything else is decoded as GB18030 without
    // an error check.
    if (FirstNonUtf8Byte(bytes) < 0) return QString::fromUtf8(bytes);
    // Phones in China write their own code page without naming it.
    QStringDecoder gb("GB18030");
    return gb.decode(bytes);
  }
  QStringDecoder decoder(charset.constData());
  // An unknown charset name, or bytes that do not fit the named charset, give nullopt and so fail
  // the read.
  if (!decoder.isValid()) return std::nullopt;
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

// Splits a structured value at unescaped semicolons and undoes the escapes.
QStringList Components(const QString& value) {
  // The list starts with one empty part, so a value without a semicolon gives one component and
  // "a;;b" gives three. A trailing lone backslash is kept as it is.
  QStringList parts(1);
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value[i];
    if (c == QLatin1Char('\\') && i + 1 < value.size()) {
      const QChar next = value[++i];
      parts.last() += (next == QLatin1Char('n') || next == QLatin1Char('N')) ? QChar(u'\n') : next;
    } else if (c == QLatin1Char(';')) {
      parts << QString();
    } else {
      parts.last() += c;
    }
  }
  return parts;
}

QString Unescaped(const QString& value) {
  QString out;
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
      const QChar next = value[++i];
      out += (next == QLatin1Char('n') || next == QLatin1Char('N')) ? QChar(u'\n') : next;
    } else {
      out += value[i];
    }
  }
  return out;
}

// Every code point from U+2E80 up is counted as CJK.
bool IsCjk(QChar c) { return c.unicode() >= 0x2E80; }

// "Family;Given;..." as a person writes the name: 张三, John Smith.
QString NameFromParts(const QStringList& parts) {
  const QString family = parts.value(0).trimmed();
  const QString given = parts.value(1).trimmed();
  // With one part empty, the other is returned alone. For example, "Smith" and "John" give "John
  // Smith", while "张" and "三" give "张三".
  if (family.isEmpty() || given.isEmpty()) return family + given;
  if (IsCjk(family[0]) || IsCjk(given[0])) return family + given;
  return given + QLatin1Char(' ') + family;
}

std::optional<Property> ParseProperty(const QByteArray& line) {
  const qsizetype colon = line.indexOf(':');
  // A line with no colon, or one beginning with a colon, is not a property. Only the first colon
  // splits, so the value may hold more colons.
  if (colon <= 0) return std::nullopt;
  Property property;
  QList<QByteArray> head = line.left(colon).split(';');
  QByteArray name = head.takeFirst();
  // A group prefix is dropped, so "item1.TEL" is read as TEL.
  if (const qsizetype dot = name.lastIndexOf('.'); dot >= 0) name = name.mid(dot + 1);
  if (!ValidName(name)) return std::nullopt;
  property.name = name.toUpper();
  for (const QByteArray& parameter : head) {
    const qsizetype equals = parameter.indexOf('=');
    // A parameter without "=" counts as a TYPE value. This covers 2.1's bare words such as CELL
    // and a bare QUOTED-PRINTABLE.
    const QByteArray key = (equals < 0 ? QByteArray("TYPE") : parameter.left(equals)).trimmed().toUpper();
    const QByteArray value = (equals < 0 ? parameter : parameter.mid(equals + 1)).trimmed();
    if (key == "ENCODING" && value.toUpper() == "QUOTED-PRINTABLE") {
      property.quotedPrintable = true;
    } else if (key == "TYPE" && value.toUpper() == "QUOTED-PRINTABLE") {
      property.quotedPrintable = true;
    } else if (key == "CHARSET") {
      property.charset = value;
    } else if (key == "TYPE") {
      // "TYPE=home,voice" adds both HOME and VOICE.
      for (const QByteArray& type : value.split(',')) property.types << type.trimmed().toUpper();
    }
  }
  property.rawValue = line.mid(colon + 1);
  return property;
}

// Physical lines joined into logical ones: a line beginning with a blank continues the one
// before, and so does the line after a quoted-printable value ending in "=".
struct Unfolder {
  explicit Unfolder(const QByteArray& data) : data_(data) {}

  // False at the end; sets `error` for a line too long.
  bool Next(LogicalLine* line, QString* error) {
    line->text.clear();
    bool started = false;
    while (position_ < data_.size()) {
      const qsizetype save = position_;
      const int saveNumber = number_;
      QByteArray physical = ReadPhysical();
      const bool continues = !physical.isEmpty() && (physical[0] == ' ' || physical[0] == '\t');
      if (!started) {
        // Blank lines before a logical line starts are skipped; a blank line after it ends that
        // line and is skipped on the next call.
        if (physical.trimmed().isEmpty()) continue;
        line->number = number_;
        line->text = physical;
        started = true;
      } else if (continues) {
        // One leading blank or tab is removed from a continuation line.
        line->text += physical.mid(1);
      } else if (SoftBreak(line->text)) {
        // A soft break drops the trailing "=" and appends the whole next physical line, leading
        // blanks included.
        line->text.chop(1);
        line->text += physical;
      } else {
        // The line just read belongs to the next logical line, so the position and line number are
        // rewound for the next call to read it again.
        position_ = save;
        number_ = saveNumber;
        break;
      }
      if (line->text.size() > kMaxContactLineBytes) {
        *error = QStringLiteral("line longer than %1 bytes").arg(kMaxContactLineBytes);
        // Returning true with the error set lets the caller report the line number before it
        // stops.
        return true;
      }
    }
    return started;
  }

 private:
  QByteArray ReadPhysical() {
    qsizetype end = data_.indexOf('\n', position_);
    if (end < 0) end = data_.size();
    // At most kMaxContactLineBytes + 1 bytes are copied, enough to trip the length check. The
    // position still moves past the whole physical line.
    QByteArray physical = data_.mid(position_, std::min(end - position_, kMaxContactLineBytes + 1));
    // On the last line without a newline, the position becomes size + 1, which ends the loop.
    position_ = end + 1;
    ++number_;
    if (physical.endsWith('\r')) physical.chop(1);
    return physical;
  }

  // A quoted-printable value whose last character is "=" goes on in the next line.
  static bool SoftBreak(const QByteArray& text) {
    if (!text.endsWith('=')) return false;
    const qsizetype colon = text.indexOf(':');
    // Only the text before the first colon is checked for QUOTED-PRINTABLE, so an "=" at the end
    // of a plain value is kept.
    return colon > 0 && text.left(colon).toUpper().contains("QUOTED-PRINTABLE");
  }

  // Only a reference is held, so the data must outlive the Unfolder, as ReadVCards' argument does.
  const QByteArray& data_;
  qsizetype position_ = 0;
  int number_ = 0;
};

// Puts a telephone number where its types say, else into the first empty number field.
void PlaceNumber(Contact& c, const QList<QByteArray>& types, const QString& number) {
  QString* wanted = nullptr;
  // CELL wins over HOME, which wins over WORK. When the wanted field is taken, or the number has
  // none of these types, it fills the first empty field among mobile, home and office. For
  // example, a second CELL number lands in homeTel. When all three are full, the number is
  // dropped.
  if (types.contains("CELL")) wanted = &c.mobile;
  else if (types.contains("HOME")) wanted = &c.homeTel;
  else if (types.contains("WORK")) wanted = &c.companyTel;
  if (wanted != nullptr && wanted->isEmpty()) {
    *wanted = number;
    return;
  }
  for (QString* field : {&c.mobile, &c.homeTel, &c.companyTel}) {
    if (field->isEmpty()) {
      *field = number;
      return;
    }
  }
}

QString Address(const QStringList& parts) {
  QStringList kept;
  // Empty components are dropped, and the rest are joined with single blanks.
  for (const QString& part : parts)
    if (!part.trimmed().isEmpty()) kept << part.trimmed();
  return kept.join(QLatin1Char(' '));
}

void ApplyProperty(Contact& c, QString& structuredName, const Property& p, const QString& value) {
  // FN always overwrites the name. Email, nickname, organization, each address and category keep
  // the first value seen. N is kept aside and used at END:VCARD only when there is no FN.
  if (p.name == "FN") {
    c.name = Unescaped(value).trimmed();
  } else if (p.name == "N") {
    structuredName = NameFromParts(Components(value));
  } else if (p.name == "TEL") {
    PlaceNumber(c, p.types, Unescaped(value).trimmed());
  } else if (p.name == "EMAIL" && c.email.isEmpty()) {
    c.email = Unescaped(value).trimmed();
  } else if (p.name == "NICKNAME" && c.nick.isEmpty()) {
    c.nick = Unescaped(value).trimmed();
  } else if (p.name == "ORG" && c.companyName.isEmpty()) {
    c.companyName = Components(value).value(0).trimmed();
  } else if (p.name == "ADR") {
    QString& field = p.types.contains("WORK") ? c.companyAddress : c.homeAddress;
    if (field.isEmpty()) field = Address(Components(value));
  } else if (p.name == "CATEGORIES" && c.group.isEmpty()) {
    // Only the first of several comma-separated categories becomes the group.
    c.group = Unescaped(value).split(QLatin1Char(',')).value(0).trimmed();
  }
}

}  // namespace

ContactFileRead ReadVCards(const QByteArray& data) {
  if (data.contains('\0')) {
    // The line number counts the newlines before the first NUL, plus one.
    const int line = static_cast<int>(data.left(data.indexOf('\0')).count('\n')) + 1;
    return ContactFileRead::Failure(line, QStringLiteral("binary data, not a vCard"));
  }
  ContactFileRead read;
  Unfolder lines(data);
  LogicalLine line;
  QString error;
  std::optional<Contact> card;
  QString structuredName;
  int cardStart = 0;
  while (lines.Next(&line, &error)) {
    // The error is checked first, because Next returns true when a line is too long.
    if (!error.isEmpty()) return ContactFileRead::Failure(line.number, error);
    const QByteArray upper = line.text.trimmed().toUpper();
    if (!card) {
      // Outside a card, every non-blank line must be BEGIN:VCARD, so text between cards fails the
      // read.
      if (upper != "BEGIN:VCARD") {
        return ContactFileRead::Failure(line.number, QStringLiteral("expected BEGIN:VCARD"));
      }
      card.emplace();
      structuredName.clear();
      cardStart = line.number;
      continue;
    }
    if (upper == "END:VCARD") {
      if (card->name.isEmpty()) card->name = structuredName;
      read.contacts.push_back(std::move(*card));
      card.reset();
      continue;
    }
    if (upper == "BEGIN:VCARD") {
      return ContactFileRead::Failure(line.number, QStringLiteral("BEGIN:VCARD inside a vCard"));
    }
    const std::optional<Property> property = ParseProperty(line.text);
    if (!property) {
      return ContactFileRead::Failure(line.number, QStringLiteral("not a vCard property"));
    }
    // VERSION is only checked, not stored, and each card is checked on its own.
    if (property->name == "VERSION") {
      const QByteArray version = property->rawValue.trimmed();
      if (version != "2.1" && version != "3.0" && version != "4.0") {
        return ContactFileRead::Failure(line.number,
                                        QStringLiteral("vCard version %1 is not read")
                                            .arg(QString::fromLatin1(version)));
      }
      continue;
    }
    QByteArray bytes = property->rawValue;
    if (property->quotedPrintable) {
      const std::optional<QByteArray> decoded = DecodeQuotedPrintable(bytes);
      if (!decoded) {
        return ContactFileRead::Failure(line.number, QStringLiteral("broken quoted-printable value"));
      }
      bytes = *decoded;
    }
    const std::optional<QString> value = DecodeText(bytes, property->charset);
    if (!value) {
      return ContactFileRead::Failure(
          line.number, QStringLiteral("text is not in its character set %1")
                           .arg(QString::fromLatin1(property->charset)));
    }
    // Properties that ApplyProperty does not know are decoded but leave the card unchanged.
    ApplyProperty(*card, structuredName, *property, *value);
  }
  if (card) {
    // An unterminated card is reported at the line of its BEGIN:VCARD.
    return ContactFileRead::Failure(cardStart, QStringLiteral("vCard without END:VCARD"));
  }
  return read;
}

}  // namespace k2760
