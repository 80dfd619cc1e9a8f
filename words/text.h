#pragma once
// What the program says to its user, kept as it was written, in English
// (the source language), until it is said to someone in their language:
// the window always speaks Italian, the command line the locale's
// language (app/languages.h), and in window mode one failure reaches both,
// the line on standard error and the box.
//
// Every text of the program's own is marked where it is written, so that
// Qt's lupdate finds it, always in the context "ruota":
//
//   Text(QT_TRANSLATE_NOOP("ruota", "file not found; did you mean %1?")).Arg(entry)
//
// `cmake --build build/<dir> --target update_translations` then adds it to
// translations/ruota_it.ts, where its Italian goes; a text that has none
// fails tests/translations_test, which names it. Words that are not the
// program's own, a path, a number, the system's or a reader's words, are
// arguments, said as they are in every language.

#include <memory>
#include <vector>

#include <QString>
#include <QtGlobal>

class QTranslator;

// A language the program's texts are said in: a catalogue of its own
// (lrelease's .qm, made from translations/ruota_<name>.ts), or none for
// English, in which every text is said as written.
class Language {
 public:
  Language() = default;
  Language(QString name, std::shared_ptr<const QTranslator> catalogue);

  // "en", "it": the name of Qt's catalogue for the same language too.
  const QString& Name() const { return name_; }
  // `source` in this language; as written where the catalogue has nothing for it.
  QString Translate(const char* source) const;

 private:
  QString name_ = QStringLiteral("en");
  std::shared_ptr<const QTranslator> catalogue_;
};

class Text {
 public:
  // Says nothing.
  Text() = default;
  // One of the program's own texts, marked with QT_TRANSLATE_NOOP("ruota",
  // ...); `source` lives as long as the program (a literal).
  explicit Text(const char* source) : source_(source) {}

  // Words said as they are in every language.
  static Text Verbatim(QString words);
  // A pattern of no words, the same in every language, such as "%1: %2".
  static Text Form(const char* pattern) { return Text(pattern); }

  // The text with its next place, %1, %2, ... up to %9 in order, filled:
  // said in the same language as the text, or as they are.
  Text Arg(Text argument) const;
  Text Arg(const QString& words) const { return Arg(Verbatim(words)); }
  Text Arg(qint64 number) const { return Arg(QString::number(number)); }

  QString In(const Language& language) const;
  QString English() const { return In(Language()); }
  bool IsEmpty() const { return source_ == nullptr && words_.isEmpty(); }

 private:
  const char* source_ = nullptr;  // null for words said as they are
  QString words_;
  std::vector<Text> arguments_;
};
