#include "file_name.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include <QDir>

namespace {

// The escape of a byte that is not part of UTF-8; only bytes from 0x80 up
// are ever escaped, so only U+DC80 to U+DCFF stand for one.
constexpr char16_t kByteEscape = 0xDC00;

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The length of the UTF-8 sequence at `at`, 0 where it is none: a lead byte
// with its continuation bytes, the shortest form of a code point that is no
// surrogate and at most U+10FFFF.
int SequenceAt(const QByteArray& bytes, qsizetype at, char32_t& point) {
  const auto byte = [&bytes](qsizetype n) { return static_cast<uint8_t>(bytes[n]); };
  const uint8_t lead = byte(at);
  if (lead < 0x80) {
    point = lead;
    return 1;
  }
  int length = 0;
  uint8_t least = 0x80, most = 0xBF;  // the bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    point = lead & 0x0F;
    if (lead == 0xE0) least = 0xA0;  // no overlong form
    if (lead == 0xED) most = 0x9F;   // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    point = lead & 0x07;
    if (lead == 0xF0) least = 0x90;  // no overlong form
    if (lead == 0xF4) most = 0x8F;   // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (at + length > bytes.size()) return 0;
  if (byte(at + 1) < least || byte(at + 1) > most) return 0;
  for (int n = 1; n < length; ++n) {
    if (!IsContinuation(byte(at + n))) return 0;
    point = point << 6 | (byte(at + n) & 0x3F);
  }
  return length;
}

// A byte that is not UTF-8, escaped in the name.
bool IsEscapedByte(char16_t unit) { return unit >= kByteEscape + 0x80 && unit <= kByteEscape + 0xFF; }

void AppendUtf8(char32_t point, QByteArray& bytes) {
  if (point < 0x80) {
    bytes += static_cast<char>(point);
  } else if (point < 0x800) {
    bytes += static_cast<char>(0xC0 | point >> 6);
    bytes += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    bytes += static_cast<char>(0xE0 | point >> 12);
    bytes += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    bytes += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | point >> 18);
    bytes += static_cast<char>(0x80 | (point >> 12 & 0x3F));
    bytes += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    bytes += static_cast<char>(0x80 | (point & 0x3F));
  }
}

// One character of a name: a code point, or a byte that is not UTF-8.
struct Character {
  char32_t point = 0;
  bool escapedByte = false;
  qsizetype units = 1;  // of the QString
};

Character CharacterAt(const QString& name, qsizetype at) {
  const char16_t unit = name[at].unicode();
  Character character;
  if (QChar::isHighSurrogate(unit) && at + 1 < name.size() && QChar::isLowSurrogate(name[at + 1].unicode())) {
    character.point = QChar::surrogateToUcs4(unit, name[at + 1].unicode());
    character.units = 2;
  } else if (IsEscapedByte(unit)) {
    character.point = unit - kByteEscape;
    character.escapedByte = true;
  } else if (QChar::isSurrogate(unit)) {
    // No name read from the system holds one; said as Qt says it.
    character.point = QChar::ReplacementCharacter;
  } else {
    character.point = unit;
  }
  return character;
}

QByteArray BytesOf(const Character& character) {
  QByteArray bytes;
  if (character.escapedByte) {
    bytes += static_cast<char>(character.point);
  } else {
    AppendUtf8(character.point, bytes);
  }
  return bytes;
}

// Bidi controls: the marks, the embeddings and overrides, the isolates.
bool IsBidiControl(char32_t point) {
  return point == 0x061C || point == 0x200E || point == 0x200F || (point >= 0x202A && point <= 0x202E) ||
         (point >= 0x2066 && point <= 0x2069);
}

// A character printed escaped: one the terminal would take as a command or
// a line break, or that turns the text around it, or that is no character.
bool IsEscaped(const Character& character) {
  const char32_t point = character.point;
  return character.escapedByte || point < 0x20 || (point >= 0x7F && point <= 0x9F) || point == 0x2028 ||
         point == 0x2029 || IsBidiControl(point);
}

// The escape of `character` inside $'...': C's letter for the controls
// that have one, its bytes in octal for any other.
QString EscapeOf(const Character& character) {
  switch (character.point) {
    case '\a':
      return QStringLiteral("\\a");
    case '\b':
      return QStringLiteral("\\b");
    case '\t':
      return QStringLiteral("\\t");
    case '\n':
      return QStringLiteral("\\n");
    case '\v':
      return QStringLiteral("\\v");
    case '\f':
      return QStringLiteral("\\f");
    case '\r':
      return QStringLiteral("\\r");
    default:
      break;
  }
  QString escape;
  for (const char byte : BytesOf(character)) {
    escape += QStringLiteral("\\%1").arg(static_cast<uint>(static_cast<uint8_t>(byte)), 3, 8, QLatin1Char('0'));
  }
  return escape;
}

bool NeedsQuoting(const QString& words) {
  for (qsizetype at = 0; at < words.size();) {
    const Character character = CharacterAt(words, at);
    if (IsEscaped(character)) return true;
    at += character.units;
  }
  return false;
}

// The quoted form between its first and its last quote: the characters as
// they are inside single quotes, a quote as '\'' and each run of escaped
// characters as '$'...''.
QString Within(const QString& words) {
  QString within;
  bool escaping = false;
  for (qsizetype at = 0; at < words.size();) {
    const Character character = CharacterAt(words, at);
    const bool escaped = IsEscaped(character);
    if (escaped && !escaping) within += QStringLiteral("'$'");
    if (!escaped && escaping) within += QStringLiteral("''");
    escaping = escaped;
    if (escaped) {
      within += EscapeOf(character);
    } else if (character.point == '\'') {
      within += QStringLiteral("'\\''");
    } else {
      within += words.mid(at, character.units);
    }
    at += character.units;
  }
  if (escaping) within += QStringLiteral("''");
  return within;
}

// The current directory as the system has it; Qt's where the system cannot say.
QString CurrentDirectory() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE || buffer.size() > (size_t{1} << 20)) return QDir::currentPath();
    buffer.resize(buffer.size() * 2);
  }
  return NameFromBytes(QByteArray(buffer.data()));
}

}  // namespace

QString NameFromBytes(const QByteArray& bytes) {
  QString name;
  name.reserve(bytes.size());
  for (qsizetype at = 0; at < bytes.size();) {
    char32_t point = 0;
    const int length = SequenceAt(bytes, at, point);
    if (length == 0) {
      name += QChar(static_cast<char16_t>(kByteEscape + static_cast<uint8_t>(bytes[at])));
      ++at;
      continue;
    }
    if (QChar::requiresSurrogates(point)) {
      name += QChar(QChar::highSurrogate(point));
      name += QChar(QChar::lowSurrogate(point));
    } else {
      name += QChar(static_cast<char16_t>(point));
    }
    at += length;
  }
  return name;
}

QByteArray NameBytes(const QString& name) {
  QByteArray bytes;
  bytes.reserve(name.size());
  for (qsizetype at = 0; at < name.size();) {
    const Character character = CharacterAt(name, at);
    bytes += BytesOf(character);
    at += character.units;
  }
  return bytes;
}

QString AbsoluteName(const QString& name) {
  if (name.isEmpty()) return name;
  QString joined = name.startsWith(u'/') ? name : CurrentDirectory() + u'/' + name;
  const bool directory = joined.endsWith(u'/');
  joined = QDir::cleanPath(joined);
  if (directory && !joined.endsWith(u'/')) joined += u'/';
  return joined;
}

QString QuotedName(const QString& name) {
  if (!NeedsQuoting(name)) return name;
  QString quoted = u'\'' + Within(name) + u'\'';
  // A name that ends in an escape or a quote leaves an empty pair '' at the end.
  if (quoted.endsWith(QStringLiteral("'''"))) quoted.chop(2);
  return quoted;
}

QString QuotedWithinQuotes(const QString& words) { return NeedsQuoting(words) ? Within(words) : words; }
