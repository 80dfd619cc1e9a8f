// The formats read, as every list names them: the texts that name them all,
// in each language the program speaks, --help's among them, and the media
// types the desktop entry and the AppStream file offer, which are written by
// hand and must be the table's.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "format_table.h"
#include "language_environment.h"
#include "languages.h"
#include "program_run.h"

namespace {

QString ReadSource(const char* name) {
  QFile file(QStringLiteral(RUOTA_ASSETS_DIR "/") + QString::fromLatin1(name));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList Sorted(QStringList list) {
  list.sort();
  return list;
}

// Each type once, in any order.
TEST(FormatTable, DesktopEntryAndAppStreamOfferTheTypesRead) {
  const QStringList read = Sorted(ReadableMediaTypes());
  EXPECT_EQ(QStringList(read).removeDuplicates(), 0) << read.join(' ').toStdString();

  const QString desktop = ReadSource("ruota.desktop");
  const QRegularExpressionMatch line =
      QRegularExpression(QStringLiteral("^MimeType=(.*);$"), QRegularExpression::MultilineOption).match(desktop);
  ASSERT_TRUE(line.hasMatch()) << desktop.toStdString();
  EXPECT_EQ(Sorted(line.captured(1).split(';')), read);

  QStringList offered;
  const QString metainfo = ReadSource("ruota.metainfo.xml.in");
  const QRegularExpression type(QStringLiteral("<mediatype>([^<]*)</mediatype>"));
  for (auto match = type.globalMatch(metainfo); match.hasNext();) offered << match.next().captured(1);
  EXPECT_EQ(Sorted(offered), read);
}

struct Said {
  const char* lang;  // the locale the program is run in
  bool italian;
  const char* reason;  // an unknown format's
  const char* source;  // --help's SOURCE, its lines joined by one space
};

// The names joined as they always were, in both languages, in the program's
// --help as much as in its failures.
TEST(FormatTable, TextsNameEveryFormatInOrder) {
  const Said said[] = {
      {"C", false,
       "not a picture file that can be read (its format is unknown; ruota reads PNG, JPEG, GIF, WebP, HEIC, AVIF, "
       "TIFF, SVG, BMP, ICO, PBM, PGM, PPM, XBM and XPM)",
       "The picture to turn: PNG, JPEG, GIF, WebP, HEIC, AVIF, TIFF, SVG, BMP, ICO, PBM, PGM, PPM, XBM or XPM."},
      {"it_IT.UTF-8", true,
       "non è un file d'immagine leggibile (il suo formato è sconosciuto; ruota legge PNG, JPEG, GIF, WebP, HEIC, "
       "AVIF, TIFF, SVG, BMP, ICO, PBM, PGM, PPM, XBM e XPM)",
       "L'immagine da ruotare: PNG, JPEG, GIF, WebP, HEIC, AVIF, TIFF, SVG, BMP, ICO, PBM, PGM, PPM, XBM o XPM."},
  };
  QTemporaryDir dir;
  for (const Said& s : said) {
    SCOPED_TRACE(s.lang);
    const Language& language = s.italian ? WindowLanguage() : Language();
    EXPECT_EQ(UnknownFormatReason().In(language).toStdString(), s.reason);
    const ProgramResult run =
        RunCommand(RUOTA_PROGRAM, {"--help"}, dir.path(), WithLanguage(HeadlessEnvironment(), s.lang));
    EXPECT_EQ(run.status, 0);
    const QString help = run.out.simplified();
    EXPECT_TRUE(help.contains(QString::fromUtf8(s.source))) << run.out.toStdString();
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
