// The real program started in a scratch directory, with its pictures put in
// place, left out or spoilt, on an X server of its own where its message
// boxes are closed as a person closes them and what it shows is read from
// Qt's log (startup_run.h). Every run goes through strace, which lists each
// file the program touches.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <cctype>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "gif_writer.h"
#include "program_run.h"
#include "startup_run.h"

namespace {

const QString kProgram = QStringLiteral(RUOTA_PROGRAM);
const QString kAssets = QStringLiteral(RUOTA_ASSETS_DIR);

QByteArray Shipped(const QString& name) {
  QFile file(kAssets + "/" + name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Gif(int width, int height) {
  const std::vector<uint8_t> bytes = EncodeGif(
      SimpleGif(width, height, std::vector<uint8_t>(static_cast<size_t>(width * height), 2), {0xFFFFFF, 0, 0xFF0000}));
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

struct File {
  QString name;
  QByteArray bytes;
};

class ScratchInstall {
 public:
  // The program with `files` beside it. The working directory is another
  // directory that holds both shipped pictures, where the program must not look.
  explicit ScratchInstall(const std::vector<File>& files) {
    programDir_ = root_.path() + "/program";
    workDir_ = root_.path() + "/elsewhere";
    QDir().mkpath(programDir_);
    QDir().mkpath(workDir_);
    QFile::copy(kProgram, programDir_ + "/ruota");
    for (const File& file : files) Write(programDir_ + "/" + file.name, file.bytes);
    Write(workDir_ + "/rotate2.gif", Shipped("rotate2.gif"));
    Write(workDir_ + "/rotate1.Gif", Shipped("rotate1.Gif"));
  }

  bool Ready() const { return root_.isValid() && QFile::exists(programDir_ + "/ruota"); }
  QString ProgramDir() const { return programDir_; }
  QString WorkDir() const { return workDir_; }

  // The report of a start-up with `arguments` that fails, in Italian, as
  // its box says it.
  QString ItalianReportFor(const QStringList& arguments = {}) const {
    return ItalianReport(programDir_ + "/ruota", arguments, workDir_);
  }

  StartupRun Start(const QStringList& arguments = {}) const {
    StartupOptions options;
    options.arguments = arguments;
    options.workDir = workDir_;
    options.traced = true;
    StartupRun run = RunStartup(programDir_ + "/ruota", options);
    // Nothing the program started (a session bus of its own, say) outlives it.
    EXPECT_EQ(run.leftBehind.join(", ").toStdString(), "") << run.errors.toStdString();
    return run;
  }

 private:
  static void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
  }

  QTemporaryDir root_;
  QString programDir_;
  QString workDir_;
};

bool OpensForWriting(const QString& line) {
  return line.contains("O_WRONLY") || line.contains("O_RDWR") || line.contains("O_CREAT") || line.contains("O_TRUNC");
}

void ExpectPicturesNeverWritten(const StartupRun& run) {
  for (const QString& name : {QStringLiteral("rotate2.gif"), QStringLiteral("rotate1.Gif")}) {
    for (const QString& line : TraceLinesNaming(run, name)) {
      EXPECT_FALSE(OpensForWriting(line)) << line.toStdString();
    }
  }
}

// The lines on standard error that begin "ruota: ".
QStringList Complaints(const QString& errors) {
  QStringList lines;
  for (const QString& line : errors.split('\n')) {
    if (line.startsWith("ruota: ")) lines << line;
  }
  return lines;
}

// The report of a start-up that failed, without "ruota: ": the one line on
// standard error, in English under LANG=C; empty when there is not one.
QString EnglishReport(const StartupRun& run) {
  const QStringList lines = Complaints(run.errors);
  return lines.size() == 1 ? lines.front().mid(QStringLiteral("ruota: ").size()) : QString();
}

// A start-up that failed: the report on standard error under LANG=C, and
// the same in Italian in one box (`italian`, which says it otherwise); the
// status 1, and no window.
void ExpectReport(const StartupRun& run, const QString& report, const QString& italian) {
  const std::string log = run.errors.toStdString();
  ASSERT_TRUE(run.started) << run.setUpError.toStdString();
  EXPECT_FALSE(run.crashed) << log;
  EXPECT_TRUE(run.exited) << log;
  EXPECT_EQ(run.exitCode, 1) << log;
  EXPECT_FALSE(run.shown) << log;
  EXPECT_EQ(Complaints(run.errors), QStringList{"ruota: " + report}) << log;
  EXPECT_EQ(run.boxes, QStringList{italian}) << log;
  EXPECT_NE(italian, report) << log;
}

// Runs `check` on the program started without a SOURCE, with no arguments
// and with an option alike.
template <typename Check>
void ForEachStartWithoutSource(const ScratchInstall& install, Check&& check) {
  for (const QStringList& arguments : {QStringList{}, QStringList{"--angle", "3"}}) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const StartupRun run = install.Start(arguments);
    ASSERT_TRUE(run.started) << run.setUpError.toStdString();
    check(run, run.errors.toStdString(), arguments);
  }
}

struct FailureCase {
  const char* label;
  std::vector<File> files;
  QString report;         // the report's text after the program's directory, or its head up to the reason
  bool wholeReport;       // the report is exactly `report`
  bool sourceNeverTried;  // a canvas that fails stops before the source
  QString mentions = {};  // the reason names this, e.g. the limit that was passed
};

std::vector<FailureCase> FailureCases() {
  const QByteArray canvas = Shipped("rotate2.gif");
  const QByteArray source = Shipped("rotate1.Gif");
  // A table of rows: clang-format would put each field of a long row on a line.
  // clang-format off
  return {
      {"canvas missing", {{"rotate1.Gif", source}}, "rotate2.gif: file not found", true, true},
      {"canvas not a picture", {{"rotate2.gif", "just some text\n"}, {"rotate1.Gif", source}},
       "rotate2.gif: not a picture file that can be read (its format is unknown; ruota reads PNG, "
       "JPEG, GIF, WebP, HEIC, AVIF, TIFF, SVG, BMP, ICO, PBM, PGM, PPM, XBM and XPM)", true, true},
      {"source missing", {{"rotate2.gif", canvas}}, "rotate1.Gif: file not found", true, false},
      {"source only as rotate1.gif", {{"rotate2.gif", canvas}, {"rotate1.gif", source}},
       "rotate1.Gif: file not found; did you mean rotate1.gif?", true, false},
      {"source cut short", {{"rotate2.gif", canvas}, {"rotate1.Gif", source.left(source.size() / 2)}},
       "rotate1.Gif: damaged picture data (", false, false},
      {"source wider than the tables", {{"rotate2.gif", canvas}, {"rotate1.Gif", Gif(300, 20)}},
       "rotate1.Gif: ", false, false, "256"},
  };
  // clang-format on
}

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.label; }

class StartupFailure : public testing::TestWithParam<FailureCase> {};

// With no arguments and with an option that is no SOURCE alike.
TEST_P(StartupFailure, ReportsTheFileAndEndsWithoutShowingTheWindow) {
  const FailureCase& c = GetParam();
  ASSERT_FALSE(QStandardPaths::findExecutable("strace").isEmpty()) << "strace is needed (scripts/packages-test.txt)";
  ScratchInstall install(c.files);
  ASSERT_TRUE(install.Ready());
  ForEachStartWithoutSource(install, [&](const StartupRun& run, const std::string& log, const QStringList& arguments) {
    const QString head = install.ProgramDir() + "/" + c.report;
    const QString report = EnglishReport(run);
    if (c.wholeReport) {
      EXPECT_EQ(report, head) << log;
    } else {
      EXPECT_TRUE(report.startsWith(head) && report.size() > head.size()) << log;
    }
    ExpectReport(run, report, install.ItalianReportFor(arguments));
    EXPECT_TRUE(report.contains(c.mentions)) << log;

    ASSERT_FALSE(TraceLinesNaming(run, "rotate2.gif").isEmpty()) << "strace saw nothing: " << log;
    if (c.sourceNeverTried) {
      EXPECT_EQ(TraceLinesNaming(run, "rotate1.Gif").join('\n').toStdString(), "");
    }
    ExpectPicturesNeverWritten(run);
  });
}

INSTANTIATE_TEST_SUITE_P(Pictures, StartupFailure, testing::ValuesIn(FailureCases()),
                         [](const testing::TestParamInfo<FailureCase>& row) {
                           std::string name;
                           for (const char* p = row.param.label; *p != '\0'; ++p) {
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

// The same missing or damaged file, whichever way it comes in, gives the
// same message and the same status: as the shipped canvas or source, as
// SOURCE or --canvas for the window, and for an export, which shows no box.
TEST(StartupFailure, SameFileSameMessageWhicheverWayItComesIn) {
  const QByteArray canvas = Shipped("rotate2.gif");
  const QByteArray source = Shipped("rotate1.Gif");
  struct Way {
    const char* spoilt;  // the shipped name the file takes
    QByteArray bytes;    // empty: no file at all
  };
  for (const Way& way : {Way{"rotate2.gif", {}}, Way{"rotate2.gif", canvas.left(canvas.size() / 3)},
                         Way{"rotate1.Gif", {}}, Way{"rotate1.Gif", source.left(source.size() / 3)}}) {
    const QString spoilt = QString::fromUtf8(way.spoilt);
    SCOPED_TRACE(spoilt.toStdString() + (way.bytes.isEmpty() ? " missing" : " cut short"));
    std::vector<File> files{{"rotate2.gif", canvas}, {"rotate1.Gif", source}, {"other.gif", source}};
    for (File& file : files) {
      if (file.name == spoilt) file.bytes = way.bytes;
    }
    if (way.bytes.isEmpty()) files.erase(files.begin() + (spoilt == "rotate2.gif" ? 0 : 1));
    ScratchInstall install(files);
    ASSERT_TRUE(install.Ready());
    const QString path = install.ProgramDir() + "/" + spoilt;
    const QString other = install.ProgramDir() + "/other.gif";

    // Shipped, the window: the report on standard error and in the box, in
    // Italian.
    const StartupRun shipped = install.Start();
    const QString report = EnglishReport(shipped);
    const QString italian = install.ItalianReportFor();
    EXPECT_TRUE(report.startsWith(path + ": ")) << shipped.errors.toStdString();
    EXPECT_TRUE(italian.startsWith(path + ": ")) << italian.toStdString();
    ExpectReport(shipped, report, italian);
    ExpectReport(install.Start({"--angle", "3"}), report, italian);
    // Given on the command line, to the window and to an export.
    const QStringList given = spoilt == "rotate2.gif" ? QStringList{"--canvas", path, other} : QStringList{path};
    // A GIF cut short is damaged whether its indices are taken or its
    // colours.
    ExpectReport(install.Start(given), report, italian);
    const ProgramResult exported =
        RunCommand(install.ProgramDir() + "/ruota", QStringList{"--export", "out.gif"} + given, install.WorkDir());
    EXPECT_EQ(exported.status, 1);
    EXPECT_EQ(Complaints(exported.err), QStringList{"ruota: " + report}) << exported.err.toStdString();
    EXPECT_FALSE(QFile::exists(install.WorkDir() + "/out.gif"));
  }
}

// A shipped canvas of another depth than 8 bits per pixel is taken, and the
// first redraw refuses it with its box before the window opens; then the
// window opens showing the canvas as it was loaded. So with an option too.
TEST(Startup, ShippedCanvasOfAnotherDepthIsRefusedAtTheRedraw) {
  QImage deep(40, 30, QImage::Format_RGB32);
  deep.fill(Qt::darkCyan);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(deep.save(&buffer, "PNG"));
  ScratchInstall install({{"rotate2.gif", png}, {"rotate1.Gif", Shipped("rotate1.Gif")}});
  ASSERT_TRUE(install.Ready());
  ForEachStartWithoutSource(install, [](const StartupRun& run, const std::string& log, const QStringList&) {
    EXPECT_EQ(run.boxes, QStringList{" 8-bit bitmaps only"}) << log;
    EXPECT_TRUE(run.shown) << log;
    EXPECT_TRUE(run.aliveAfter) << log;
    EXPECT_EQ(Complaints(run.errors), QStringList()) << log;
  });
}

TEST(Startup, WithBothPicturesShowsTheWindowAndRuns) {
  ASSERT_FALSE(QStandardPaths::findExecutable("strace").isEmpty()) << "strace is needed (scripts/packages-test.txt)";
  ScratchInstall install({{"rotate2.gif", Shipped("rotate2.gif")}, {"rotate1.Gif", Shipped("rotate1.Gif")}});
  ASSERT_TRUE(install.Ready());
  ForEachStartWithoutSource(install, [&](const StartupRun& run, const std::string& log, const QStringList&) {
    EXPECT_TRUE(run.shown) << log;
    EXPECT_TRUE(run.aliveAfter) << log;
    EXPECT_EQ(run.boxes, QStringList()) << log;
    // Whatever the options, without a SOURCE the title is the program's.
    EXPECT_EQ(run.title, QStringLiteral("Ruota")) << log;
    // Both pictures come from the program's directory, canvas first.
    const QStringList canvas = TraceLinesNaming(run, "rotate2.gif");
    const QStringList source = TraceLinesNaming(run, "rotate1.Gif");
    ASSERT_FALSE(canvas.isEmpty());
    ASSERT_FALSE(source.isEmpty());
    EXPECT_TRUE(canvas.first().contains("/program/rotate2.gif")) << canvas.first().toStdString();
    EXPECT_TRUE(source.first().contains("/program/rotate1.Gif")) << source.first().toStdString();
    EXPECT_LT(run.trace.indexOf(canvas.first()), run.trace.indexOf(source.first()));
    ExpectPicturesNeverWritten(run);
  });
}

// Qt without its own catalogues (a qt.conf beside the program naming an
// empty directory for them, every other path Qt's own): the window opens
// and runs all the same, and one line on standard error says what is
// missing; the program's own catalogue is built into it, so a picture that
// cannot be taken is still reported in Italian in the box.
TEST(Startup, WithoutQtsCatalogueTheWindowRunsAndSaysWhatIsMissing) {
  const QByteArray canvas = Shipped("rotate2.gif");
  QTemporaryDir empty;
  ASSERT_TRUE(empty.isValid());
  QByteArray conf = "[Paths]\n";
  const std::pair<const char*, QLibraryInfo::LibraryPath> paths[] = {
      {"Prefix", QLibraryInfo::PrefixPath},
      {"ArchData", QLibraryInfo::ArchDataPath},
      {"Data", QLibraryInfo::DataPath},
      {"Libraries", QLibraryInfo::LibrariesPath},
      {"LibraryExecutables", QLibraryInfo::LibraryExecutablesPath},
      {"Plugins", QLibraryInfo::PluginsPath}};
  for (const auto& [key, path] : paths) conf += QByteArray(key) + "=" + QLibraryInfo::path(path).toUtf8() + "\n";
  conf += "Translations=" + empty.path().toUtf8() + "\n";
  const QString missing = "ruota: " + empty.path() +
                          "/qtbase_it.qm: Qt's Italian catalogue is missing; its dialogs and buttons speak English";

  ScratchInstall install({{"rotate2.gif", canvas}, {"rotate1.Gif", Shipped("rotate1.Gif")}, {"qt.conf", conf}});
  ASSERT_TRUE(install.Ready());
  const StartupRun run = install.Start();
  ASSERT_TRUE(run.started) << run.setUpError.toStdString();
  EXPECT_TRUE(run.shown) << run.errors.toStdString();
  EXPECT_TRUE(run.aliveAfter) << run.errors.toStdString();
  EXPECT_EQ(run.boxes, QStringList()) << run.errors.toStdString();
  EXPECT_EQ(Complaints(run.errors), QStringList{missing}) << run.errors.toStdString();

  ScratchInstall withoutSource({{"rotate2.gif", canvas}, {"qt.conf", conf}});
  ASSERT_TRUE(withoutSource.Ready());
  const StartupRun failed = withoutSource.Start();
  const QString report = withoutSource.ProgramDir() + "/rotate1.Gif: file not found";
  EXPECT_EQ(Complaints(failed.errors), QStringList({missing, "ruota: " + report})) << failed.errors.toStdString();
  EXPECT_EQ(failed.boxes, QStringList{withoutSource.ProgramDir() + "/rotate1.Gif: file non trovato"})
      << failed.errors.toStdString();
}

}  // namespace
