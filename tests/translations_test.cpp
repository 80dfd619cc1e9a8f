// Every text of the program's own has its translation in every catalogue:
// lupdate reads the sources as `update_translations` does, into a copy of
// each .ts file, and every text it finds there must be translated, with the
// same places (%1, %2, ...) as its source, in the one context the program
// looks texts up in. A text new in the code fails here, by its words, until
// `cmake --build build/<dir> --target update_translations` has added it and
// its translation is written in.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <string>
#include <vector>

namespace {

const QString kLupdate = QStringLiteral(RUOTA_LUPDATE);
// The catalogues and lupdate's options, '|'-separated.
const QStringList kCatalogues = QStringLiteral(RUOTA_CATALOGUES).split('|', Qt::SkipEmptyParts);
const QStringList kOptions = QStringLiteral(RUOTA_LUPDATE_OPTIONS).split('|', Qt::SkipEmptyParts);
// A file naming every source lupdate reads, one a line.
const QString kSources = QStringLiteral(RUOTA_TRANSLATED_SOURCES_LIST);

struct Message {
  QString context;
  QString source;
  QString translation;
  bool unfinished = false;
};

std::vector<Message> ReadCatalogue(const QString& path, QString& error) {
  QFile file(path);
  std::vector<Message> messages;
  if (!file.open(QIODevice::ReadOnly)) {
    error = path + ": cannot be read";
    return messages;
  }
  QXmlStreamReader xml(&file);
  QString context;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == u"name") {
      context = xml.readElementText();
    } else if (xml.name() == u"message") {
      Message message;
      message.context = context;
      while (xml.readNextStartElement()) {
        if (xml.name() == u"source") {
          message.source = xml.readElementText();
        } else if (xml.name() == u"translation") {
          message.unfinished = xml.attributes().value(QStringLiteral("type")) == QStringLiteral("unfinished");
          message.translation = xml.readElementText();
        } else {
          xml.skipCurrentElement();
        }
      }
      messages.push_back(message);
    }
  }
  if (xml.hasError()) error = path + ": " + xml.errorString();
  return messages;
}

// The places a text has for its arguments, %1 to %9, each once: "%1 %2".
std::string Places(const QString& text) {
  QStringList places;
  const QRegularExpression place(QStringLiteral("%[1-9]"));
  for (auto match = place.globalMatch(text); match.hasNext();) places << match.next().captured();
  places.sort();
  places.removeDuplicates();
  return places.join(' ').toStdString();
}

TEST(Catalogues, TranslateEveryTextOfTheProgram) {
  ASSERT_FALSE(kCatalogues.isEmpty());
  for (const QString& catalogue : kCatalogues) {
    SCOPED_TRACE(catalogue.toStdString());
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString copy = scratch.filePath(QFileInfo(catalogue).fileName());
    ASSERT_TRUE(QFile::copy(catalogue, copy));

    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(kLupdate, kOptions + QStringList{"@" + kSources, QStringLiteral("-ts"), copy});
    ASSERT_TRUE(lupdate.waitForFinished(120000));
    const std::string said = lupdate.readAll().toStdString();
    ASSERT_EQ(lupdate.exitStatus(), QProcess::NormalExit) << said;
    ASSERT_EQ(lupdate.exitCode(), 0) << said;

    QString error;
    const std::vector<Message> messages = ReadCatalogue(copy, error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // The program has texts of its own; none found means lupdate read nothing.
    ASSERT_GT(messages.size(), 20u) << said;
    QStringList untranslated;
    for (const Message& message : messages) {
      const std::string source = message.source.toStdString();
      if (message.unfinished || message.translation.isEmpty()) {
        untranslated << message.source;
        continue;
      }
      EXPECT_EQ(message.context, QStringLiteral("ruota"))
          << "\"" << source << "\": the program looks its texts up in the context \"ruota\"";
      EXPECT_EQ(Places(message.translation), Places(message.source))
          << "\"" << source << "\" and its translation \"" << message.translation.toStdString()
          << "\" have other places for their arguments";
    }
    EXPECT_TRUE(untranslated.isEmpty())
        << "texts without a translation (cmake --build build/<dir> --target update_translations, then translate "
           "them in "
        << catalogue.toStdString() << "):\n  \"" << untranslated.join("\"\n  \"").toStdString() << "\"";
  }
}

}  // namespace
