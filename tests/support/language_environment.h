#pragma once
// The language a run of the real program is asked for, as a user's
// environment asks for it: LANG alone, none of the caller's own LANGUAGE,
// LC_ALL or LC_MESSAGES, which would come before it. The tests run the
// program under LANG=C, whatever the machine's locale, unless they ask for
// another language.

#include <QProcessEnvironment>
#include <QString>

inline QProcessEnvironment WithLanguage(QProcessEnvironment environment, const QString& lang = QStringLiteral("C")) {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) environment.remove(QString::fromLatin1(name));
  environment.insert(QStringLiteral("LANG"), lang);
  return environment;
}
