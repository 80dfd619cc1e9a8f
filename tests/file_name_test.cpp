// File names: how the program prints one, and that one which is not UTF-8
// still names its file. First a table of names, quoted as coreutils quote
// them and read back by the shell as the very same bytes; then the real
// program, which says each hostile name in one line of its own, driving no
// terminal, and finds, reads and writes the files of names that are not
// UTF-8.

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include "file_name.h"
#include "gif_writer.h"
#include "program_run.h"

namespace {

const QString kProgram = QStringLiteral(RUOTA_PROGRAM);

// Bidi controls in UTF-8, kept out of the literals where they would turn
// the source around: the right-to-left override and the first-strong isolate.
const QByteArray kOverride = QByteArray::fromHex("e280ae");
const QByteArray kIsolate = QByteArray::fromHex("e281a7");

struct QuotedCase {
  const char* name;
  QByteArray bytes;    // the name as the system holds it
  const char* quoted;  // as the program prints it, UTF-8
};

// A table of rows: clang-format would put each field of a long row on a line.
// clang-format off
const QuotedCase kQuoted[] = {
    // Nothing in them that could drive a terminal: as they are.
    {"plain", "holiday.png", "holiday.png"},
    {"space_and_quote", "it's my holiday.png", "it's my holiday.png"},
    {"accented", "caff\xc3\xa8.png", "caff\xc3\xa8.png"},
    {"astral", "\xf0\x9f\x8c\x8d.png", "\xf0\x9f\x8c\x8d.png"},
    // As `ls --quoting-style=shell-escape` prints them.
    {"newline", "new\nline.gif", "'new'$'\\n''line.gif'"},
    {"carriage_return", "cr\rover.gif", "'cr'$'\\r''over.gif'"},
    {"clear_screen", "a\x1b[2Jb.gif", "'a'$'\\033''[2Jb.gif'"},
    {"set_title", "\x1b]0;owned\a.gif", "''$'\\033'']0;owned'$'\\a''.gif'"},
    {"not_utf8", "lat\xe9.gif", "'lat'$'\\351''.gif'"},
    {"cut_sequence", "a\xe2\x82", "'a'$'\\342\\202'"},
    {"c1_control", "a\xc2\x85" "b", "'a'$'\\302\\205''b'"},
    {"tab_and_delete", "\t\x7f", "''$'\\t\\177'"},
    // Bytes UTF-8 forbids: an overlong '/', an encoded surrogate.
    {"overlong_slash", "a\xc0\xaf" "b", "'a'$'\\300\\257''b'"},
    {"encoded_surrogate", "\xed\xb3\xa9", "''$'\\355\\263\\251'"},
    // Printable to the C library, so coreutils leave it; it turns the line around.
    {"bidi_override", "gif." + kOverride + "png", "'gif.'$'\\342\\200\\256''png'"},
    {"bidi_isolate", kIsolate + "x", "''$'\\342\\201\\247''x'"},
    {"line_separator", "a\xe2\x80\xa8" "b", "'a'$'\\342\\200\\250''b'"},
    {"quote_and_escape", "it's\n", "'it'\\''s'$'\\n'"},
};
// clang-format on

// What bash makes of `words`, each one word of a command line.
QByteArray ShellReads(const QString& words) {
  QProcess bash;
  bash.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), QStringLiteral("printf %s ") + words});
  if (!bash.waitForFinished(10000) || bash.exitCode() != 0) return "(bash failed)";
  return bash.readAllStandardOutput();
}

// Each name as printed, and within the single quotes of a message; both
// read back by the shell as the name's own bytes, and the bytes back from
// the name as the program holds it.
TEST(QuotedName, PrintsWhatCouldDriveATerminalEscapedAndTheShellReadsItBack) {
  for (const QuotedCase& c : kQuoted) {
    SCOPED_TRACE(c.name);
    const QString name = NameFromBytes(c.bytes);
    EXPECT_EQ(NameBytes(name), c.bytes);
    const QString quoted = QuotedName(name);
    EXPECT_EQ(quoted.toStdString(), c.quoted);
    if (quoted == name) {
      EXPECT_EQ(QuotedWithinQuotes(name), name);
      continue;
    }
    EXPECT_EQ(ShellReads(quoted), c.bytes);
    EXPECT_EQ(ShellReads(u'\'' + QuotedWithinQuotes(name) + u'\''), c.bytes);
  }
}

// The absolute form of a name keeps its bytes, as Qt's would not.
TEST(QuotedName, AbsoluteNameKeepsTheBytes) {
  const QString name = NameFromBytes("./d\xe9/../lat\xe9.gif");
  EXPECT_EQ(NameBytes(AbsoluteName(name)), NameBytes(AbsoluteName(QStringLiteral("lat"))) + "\xe9.gif");
  EXPECT_EQ(NameBytes(AbsoluteName(NameFromBytes("/a//b\xff/./c/"))), QByteArray("/a/b\xff/c/"));
}

QByteArray Bytes(const std::vector<uint8_t>& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

QByteArray SmallGif() {
  return Bytes(EncodeGif(SimpleGif(6, 5, std::vector<uint8_t>(30, 2), {0xFFFFFF, 0x000000, 0xFF0000})));
}

// Two frames, so that the export says which it turns.
QByteArray TwoFrameGif() {
  GifLayout layout = SimpleGif(6, 5, std::vector<uint8_t>(30, 2), {0xFFFFFF, 0x000000, 0xFF0000});
  layout.frames.push_back(layout.frames.front());
  return Bytes(EncodeGif(layout));
}

// A temporary directory emptied by the names' bytes when it goes, since
// QTemporaryDir would look for them under Qt's conversion and not find
// those that are not UTF-8.
struct ScratchDir {
  QTemporaryDir dir;
  QByteArray bytes = NameBytes(dir.path());
  ~ScratchDir() {
    DIR* const listing = ::opendir(bytes.constData());
    if (listing == nullptr) return;
    while (const dirent* entry = ::readdir(listing)) {
      const QByteArray name(entry->d_name);
      if (name != "." && name != "..") ::unlink((bytes + "/" + name).constData());
    }
    ::closedir(listing);
  }
};

bool WriteAt(const QByteArray& path, const QByteArray& bytes) {
  return WriteBytes(path.toStdString(), std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// No byte that a terminal takes as a command or a line break, nor a bidi
// control, but the line feeds that end the lines.
bool DrivesNoTerminal(const QByteArray& said) {
  for (qsizetype at = 0; at < said.size(); ++at) {
    const auto byte = static_cast<uint8_t>(said[at]);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return false;
  }
  return !said.contains(kOverride) && !said.contains(kIsolate) && NameFromBytes(said) == QString::fromUtf8(said);
}

struct HostileName {
  const char* name;
  QByteArray bytes;
};
const HostileName kHostile[] = {
    {"clear_screen", "a\x1b[2J\x1b[H.gif"},
    {"set_title", "\x1b]0;owned\a.gif"},
    {"carriage_return", "cr\rok.gif"},
    {"newline", "new\nline.gif"},
    {"bidi_override", "fig." + kOverride + "png.gif"},
    {"not_utf8", "lat\xe9.gif"},
};

// Each name in the program's messages: a file that is not there, the note
// of one that is (a GIF of two frames, of which one is turned), and an
// output of a format that is not written. Each message keeps its one
// line and its status, the name quoted in it.
TEST(ProgramNames, SayEachNameInOneLineThatDrivesNoTerminal) {
  const ScratchDir scratch;
  const QTemporaryDir& dir = scratch.dir;
  const QByteArray& directory = scratch.bytes;
  for (const HostileName& c : kHostile) {
    SCOPED_TRACE(c.name);
    const QByteArray missing = "gone-" + c.bytes;
    const QString missingPath = QuotedName(NameFromBytes(directory + "/" + missing));
    const ProgramBytes gone = RunWithBytes(kProgram, {"--export", "o.gif", missing}, dir.path());
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(gone.err, ("ruota: " + missingPath + ": file not found\n").toUtf8());

    ASSERT_TRUE(WriteAt(directory + "/" + c.bytes, TwoFrameGif()));
    const ProgramBytes noted = RunWithBytes(kProgram, {"--export", "o.gif", c.bytes}, dir.path());
    EXPECT_EQ(noted.status, 0);
    EXPECT_EQ(noted.err,
              ("ruota: " + QuotedName(NameFromBytes(directory + "/" + c.bytes)) + ": the first of 2 frames is turned\n")
                  .toUtf8());

    const QByteArray jpeg = c.bytes + ".jpg";
    const ProgramBytes usage = RunWithBytes(kProgram, {"--export", jpeg, c.bytes}, dir.path());
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.err, ("ruota: --export writes a .gif, a .webp or a .png file, not '" +
                          QuotedWithinQuotes(NameFromBytes(jpeg)) + "'\nTry 'ruota --help' for more information.\n")
                             .toUtf8());
    for (const ProgramBytes* run : {&gone, &noted, &usage}) {
      EXPECT_TRUE(DrivesNoTerminal(run->err)) << run->err.toStdString();
    }
  }
}

// An export's progress on a terminal names its output quoted: the line
// shown over and over is one line.
TEST(ProgramNames, ProgressNamesTheOutputQuoted) {
  QTemporaryDir dir;
  const QString output = QStringLiteral("o\ru\nt.gif");
  const ProgramResult run =
      RunOnTerminal(kProgram, {"--export", output, "--spin", "--step", "85"}, dir.path(), HeadlessEnvironment());
  EXPECT_EQ(run.status, 0) << run.out.toStdString();
  EXPECT_TRUE(run.out.contains("ruota: wrote 'o'$'\\r''u'$'\\n''t.gif': 3 frames, ")) << run.out.toStdString();
  EXPECT_FALSE(run.out.contains(output));
}

struct stat Stat(const QByteArray& path, bool& found) {
  struct stat info {};
  found = ::stat(path.constData(), &info) == 0;
  return info;
}

// SOURCE, --canvas and OUT named by bytes that are not UTF-8: each file is
// found and read, and the output written under the very name given, as a
// GIF and a PNG; a name that only differs from one there in letter case
// is offered by its bytes; an input by such a name is never written.
TEST(ProgramNames, ThatAreNotUtf8NameTheirFiles) {
  const ScratchDir scratch;
  const QTemporaryDir& dir = scratch.dir;
  const QByteArray& directory = scratch.bytes;
  const QByteArray source = "lat\xe9.gif", canvas = "tela\xf1\xff.gif";
  ASSERT_TRUE(WriteAt(directory + "/" + source, SmallGif()));
  std::vector<uint32_t> palette;
  palette.reserve(256);
  for (uint32_t n = 0; n < 256; ++n) palette.push_back((n * 0x3B1F07u + 0x102030u) & 0xFFFFFF);
  ASSERT_TRUE(WriteGifFile((directory + "/" + canvas).toStdString(),
                           SimpleGif(40, 40, std::vector<uint8_t>(40 * 40, 5), palette)));
  const struct {
    const char* name;
    std::vector<QByteArray> arguments;
    QByteArray output;
  } runs[] = {
      {"gif", {"--export", "giro\xe9.gif", "--sweep", source}, "giro\xe9.gif"},
      {"png", {"--export", "quadro\xe9.png", "--angle", "40", source}, "quadro\xe9.png"},
      {"canvas", {"--export", "tela-giro\xe9.gif", "--canvas", canvas, source}, "tela-giro\xe9.gif"},
  };
  for (const auto& r : runs) {
    SCOPED_TRACE(r.name);
    const ProgramBytes run = RunWithBytes(kProgram, r.arguments, dir.path());
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    bool found = false;
    const struct stat written = Stat(directory + "/" + r.output, found);
    EXPECT_TRUE(found);
    EXPECT_GT(written.st_size, 0);
  }
  // Nothing else: no file under a name with U+FFFD in it.
  const ProgramBytes listing = RunWithBytes(QStringLiteral("/bin/ls"), {"-1", "--quoting-style=literal"}, dir.path());
  EXPECT_FALSE(listing.out.contains("\xef\xbf\xbd")) << listing.out.toStdString();

  const ProgramBytes near = RunWithBytes(kProgram, {"--export", "o.gif", "LAT\xe9.gif"}, dir.path());
  EXPECT_EQ(near.status, 1);
  EXPECT_TRUE(near.err.endsWith(": file not found; did you mean 'lat'$'\\351''.gif'?\n")) << near.err.toStdString();

  const ProgramBytes input = RunWithBytes(kProgram, {"--export", "./" + source, source}, dir.path());
  EXPECT_EQ(input.status, 1);
  EXPECT_TRUE(input.err.endsWith(": is an input of this export; it is never written\n")) << input.err.toStdString();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
