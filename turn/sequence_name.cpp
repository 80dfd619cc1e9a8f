#include "sequence_name.h"

namespace {

Text Unreadable(const QString& name, const QString& part) {
  return Text(QT_TRANSLATE_NOOP("ruota",
                                "'%1' holds '%2', which is no frame number: a frame number is %d, or %0Nd with N "
                                "from 1 to 9, and %% stands for a percent sign"))
      .Arg(name)
      .Arg(part);
}

}  // namespace

SequenceName SequenceName::Parse(const QString& name) {
  SequenceName parsed;
  parsed.name_ = name;
  if (!name.contains(u'%')) return parsed;
  // Each piece of the name read once: %% a percent sign, %d or %0Nd the
  // frame number, where it stands in the unescaped name.
  QString plain;
  qsizetype number = -1;
  for (qsizetype at = 0; at < name.size(); ++at) {
    if (name[at] != u'%') {
      plain += name[at];
      continue;
    }
    const QStringView rest = QStringView(name).mid(at + 1);
    int digits = -1;
    qsizetype length = 0;  // of the piece after its %
    if (rest.startsWith(u'%')) {
      plain += u'%';
      ++at;
      continue;
    }
    if (rest.startsWith(u'd')) {
      digits = 0;
      length = 1;
    } else if (rest.size() >= 3 && rest[0] == u'0' && rest[1] >= u'1' && rest[1] <= u'9' && rest[2] == u'd') {
      digits = rest[1].unicode() - u'0';
      length = 3;
    }
    if (digits < 0) {
      // The piece shown: the % and what follows it up to a d, if one comes
      // soon, else the % and the next character.
      qsizetype end = 0;
      while (end < rest.size() && end < 4 && rest[end] != u'd' && rest[end] != u'%') ++end;
      const qsizetype shown = end < rest.size() && rest[end] == u'd' ? end + 1 : std::min<qsizetype>(1, rest.size());
      parsed.kind_ = Kind::kInvalid;
      parsed.reason_ = Unreadable(name, name.mid(at, 1 + shown));
      return parsed;
    }
    if (number >= 0) {
      parsed.kind_ = Kind::kInvalid;
      parsed.reason_ = Text(QT_TRANSLATE_NOOP("ruota", "'%1' holds more than one frame number")).Arg(name);
      return parsed;
    }
    number = plain.size();
    parsed.digits_ = digits;
    at += length;
  }
  if (number < 0) {
    parsed.name_ = plain;
    return parsed;
  }
  parsed.before_ = plain.left(number);
  parsed.after_ = plain.mid(number);
  if (parsed.after_.contains(u'/')) {
    parsed.kind_ = Kind::kInvalid;
    parsed.reason_ =
        Text(QT_TRANSLATE_NOOP("ruota", "'%1' holds its frame number in a folder's name, not in the file's")).Arg(name);
    return parsed;
  }
  parsed.kind_ = Kind::kSequence;
  return parsed;
}

QString SequenceName::Frame(int number) const {
  return before_ + QStringLiteral("%1").arg(number, digits_, 10, QLatin1Char('0')) + after_;
}
