#include "languages.h"

#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

const QString kItalian = QStringLiteral("it");
const QString kEnglish = QStringLiteral("en");

// The program's own catalogue for the language `name`; English, the texts
// as written, should it not be built in.
Language BuiltIn(const QString& name) {
  auto catalogue = std::make_shared<QTranslator>();
  if (!catalogue->load(QStringLiteral(":/i18n/ruota_%1.qm").arg(name))) return Language();
  return Language(name, std::move(catalogue));
}

QString TerminalLanguageName() {
  for (const QString& wanted : QLocale::system().uiLanguages()) {
    const QLocale::Language language = QLocale(wanted).language();
    if (language == QLocale::Italian) return kItalian;
    if (language == QLocale::English) return kEnglish;
  }
  return kEnglish;
}

}  // namespace

const Language& WindowLanguage() {
  static const Language italian = BuiltIn(kItalian);
  return italian;
}

const Language& TerminalLanguage() {
  static const Language language = TerminalLanguageName() == kItalian ? WindowLanguage() : Language();
  return language;
}

QString InstallQtLanguage(const Language& language) {
  if (language.Name() == kEnglish) return {};
  QLocale::setDefault(QLocale(language.Name()));
  // Lives as long as the program; the application it is installed in lets
  // go of it when it ends.
  static QTranslator qt;
  const QString directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  const QString file = QStringLiteral("qtbase_%1.qm").arg(language.Name());
  QCoreApplication::removeTranslator(&qt);
  if (!qt.load(file, directory)) return QDir(directory).filePath(file);
  QCoreApplication::installTranslator(&qt);
  return {};
}
