// The command line: the parser as a table, then the real program for the
// messages and exit statuses a user sees, and for what it must never write.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "command_line.h"
#include "declared_files.h"
#include "gif_writer.h"
#include "image_bytes.h"
#include "languages.h"
#include "program_run.h"
#include "terminal_progress.h"

namespace {

// The path of the built program, a string literal the build defines. Tests whose names begin with
// Program start it as a child process, so they see exit statuses and both output streams as a
// user's shell does.
const QString kProgram = QStringLiteral(RUOTA_PROGRAM);

using Mode = CommandLine::Mode;

// One row serves two tests: Parse hands it to the parser alone, and ProgramUsageErrors runs the
// real program with the rows whose mode is UsageError. A row added here is therefore checked in
// both places.
struct ParseCase {
  // Becomes part of the gtest name through the lambda below, so it has to be unique in the table
  // and made of letters, digits and underscores.
  const char* name;
  // Without the program's name, which Parse puts in front and the operating system supplies in a
  // real run.
  QStringList arguments;
  Mode mode;
  // The bare message: the program adds "ruota: " before it and the hint about --help after it.
  // Parse compares it for every mode, so leaving it empty also demands that a good command line
  // carries no error.
  QString error = {};  // for a usage error
};

// A table of rows: clang-format would put each field of a long row on a line.
// clang-format off
const ParseCase kParseCases[] = {
    {"window_bare_source", {"me.png"}, Mode::Window},
    {"window_all_options", {"--canvas", "c.gif", "--angle", "77", "--as-stored", "me.gif"}, Mode::Window},
    {"export_gif_angle", {"--export", "o.gif", "--angle", "255", "me.png"}, Mode::Export},
    {"export_gif_sweep_delay", {"--export", "o.GIF", "--sweep", "--delay", "0"}, Mode::Export},
    {"export_png", {"--export=o.png", "--angle=3"}, Mode::Export},
    {"help", {"--help"}, Mode::Help},
    {"help_short", {"-h"}, Mode::Help},
    {"version", {"--version"}, Mode::Version},
    {"version_short", {"-v"}, Mode::Version},
    {"unknown_option", {"--turn", "me.png"}, Mode::UsageError, "unknown option '--turn'"},
    {"unknown_short_option", {"-x"}, Mode::UsageError, "unknown option '-x'"},
    {"angle_zero", {"--angle", "0"}, Mode::UsageError, "--angle takes a whole number from 1 to 255, not '0'"},
    {"angle_256", {"--angle", "256"}, Mode::UsageError, "--angle takes a whole number from 1 to 255, not '256'"},
    {"angle_fraction", {"--angle", "1.5"}, Mode::UsageError, "--angle takes a whole number from 1 to 255, not '1.5'"},
    {"angle_signed", {"--angle", "+4"}, Mode::UsageError, "--angle takes a whole number from 1 to 255, not '+4'"},
    {"angle_without_value", {"--angle"}, Mode::UsageError, "option '--angle' needs a value"},
    {"export_without_value", {"me.png", "--export"}, Mode::UsageError, "option '--export' needs a value"},
    {"sweep_with_a_value", {"--export", "o.gif", "--sweep=3"}, Mode::UsageError, "option '--sweep' takes no value"},
    // A value that looks like an option is the value.
    {"canvas_named_like_an_option", {"--canvas", "--sweep"}, Mode::Window},
    {"sweep_without_export", {"--sweep"}, Mode::UsageError, "--sweep needs --export"},
    {"sweep_with_angle", {"--export", "o.gif", "--sweep", "--angle", "4"}, Mode::UsageError,
     "--sweep and --angle exclude each other"},
    {"sweep_to_png", {"--export", "o.png", "--sweep"}, Mode::UsageError, "--sweep writes a .gif, not a .png"},
    // A spin: every N-th index, N a divisor of 255 so that the loop keeps its pace.
    {"export_spin_every_option", {"--export", "o.gif", "--spin", "--step", "85", "--clockwise", "--delay", "9"},
     Mode::Export},
    {"spin_step_not_dividing", {"--export", "o.gif", "--spin", "--step", "4"}, Mode::UsageError,
     "--step takes 1, 3, 5, 15, 17, 51 or 85 (a divisor of 255), not '4'"},
    {"spin_step_whole_turn", {"--export", "o.gif", "--spin", "--step", "255"}, Mode::UsageError,
     "--step takes 1, 3, 5, 15, 17, 51 or 85 (a divisor of 255), not '255'"},
    {"spin_step_zero", {"--export", "o.gif", "--spin", "--step=0"}, Mode::UsageError,
     "--step takes 1, 3, 5, 15, 17, 51 or 85 (a divisor of 255), not '0'"},
    {"spin_step_signed", {"--export", "o.gif", "--spin", "--step", "+5"}, Mode::UsageError,
     "--step takes 1, 3, 5, 15, 17, 51 or 85 (a divisor of 255), not '+5'"},
    {"spin_with_sweep", {"--export", "o.gif", "--sweep", "--spin"}, Mode::UsageError,
     "--spin and --sweep exclude each other"},
    {"spin_with_angle", {"--export", "o.gif", "--spin", "--angle", "4"}, Mode::UsageError,
     "--spin and --angle exclude each other"},
    {"step_without_spin", {"--export", "o.gif", "--step", "5"}, Mode::UsageError, "--step needs --spin"},
    {"step_with_sweep", {"--export", "o.gif", "--sweep", "--step", "5"}, Mode::UsageError, "--step needs --spin"},
    {"clockwise_without_spin", {"--export", "o.gif", "--clockwise"}, Mode::UsageError, "--clockwise needs --spin"},
    {"clockwise_in_the_window", {"--clockwise", "me.png"}, Mode::UsageError, "--clockwise needs --spin"},
    {"spin_without_export", {"--spin"}, Mode::UsageError, "--spin needs --export"},
    {"spin_to_png", {"--export", "o.png", "--spin"}, Mode::UsageError, "--spin writes a .gif, not a .png"},
    {"clockwise_with_a_value", {"--export", "o.gif", "--spin", "--clockwise=yes"}, Mode::UsageError,
     "option '--clockwise' takes no value"},
    {"two_sources", {"a.png", "b.png"}, Mode::UsageError, "one SOURCE at a time, not 2"},
    {"export_other_format", {"--export", "o.jpg"}, Mode::UsageError,
     "--export writes a .gif or a .png file, not 'o.jpg'"},
    {"delay_without_export", {"--delay", "5"}, Mode::UsageError, "--delay needs --export"},
    {"delay_out_of_range", {"--export", "o.gif", "--delay", "65536"}, Mode::UsageError,
     "--delay takes a whole number from 0 to 65535, not '65536'"},
    // An empty name is no file, neither the shipped pair nor anything else.
    {"source_empty", {"--export", "o.gif", ""}, Mode::UsageError, "SOURCE needs a file, not ''"},
    {"window_source_empty", {""}, Mode::UsageError, "SOURCE needs a file, not ''"},
    {"export_empty", {"--export", "", "me.png"}, Mode::UsageError, "option '--export' needs a file"},
    {"export_empty_joined", {"--export=", "--sweep"}, Mode::UsageError, "option '--export' needs a file"},
    {"canvas_empty", {"--export", "o.gif", "--canvas", "", "me.png"}, Mode::UsageError,
     "option '--canvas' needs a file"},
    // Qt's options are not the program's, so no help lists them.
    {"help_all", {"--help-all"}, Mode::UsageError, "unknown option '--help-all'"},
    // The size a SOURCE is turned at: 2 to 4096, and only for a SOURCE converted.
    {"size_least", {"--size", "2", "me.png"}, Mode::Window},
    {"size_largest", {"--export", "o.gif", "--size=4096", "me.png"}, Mode::Export},
    {"size_1", {"--size", "1", "me.png"}, Mode::UsageError, "--size takes a whole number from 2 to 4096, not '1'"},
    {"size_4097", {"--size", "4097", "me.png"}, Mode::UsageError,
     "--size takes a whole number from 2 to 4096, not '4097'"},
    {"size_zero", {"--export", "o.gif", "--size", "0", "me.png"}, Mode::UsageError,
     "--size takes a whole number from 2 to 4096, not '0'"},
    {"size_fraction", {"--size", "512.5", "me.png"}, Mode::UsageError,
     "--size takes a whole number from 2 to 4096, not '512.5'"},
    {"size_signed", {"--size", "-300", "me.png"}, Mode::UsageError,
     "--size takes a whole number from 2 to 4096, not '-300'"},
    {"size_words", {"--size", "large", "me.png"}, Mode::UsageError,
     "--size takes a whole number from 2 to 4096, not 'large'"},
    {"size_empty", {"--size=", "me.png"}, Mode::UsageError, "--size takes a whole number from 2 to 4096, not ''"},
    {"size_without_value", {"me.png", "--size"}, Mode::UsageError, "option '--size' needs a value"},
    {"size_as_stored", {"--size", "300", "--as-stored", "me.gif"}, Mode::UsageError,
     "--size and --as-stored exclude each other"},
    {"size_without_source", {"--size", "300"}, Mode::UsageError, "--size needs a SOURCE"},
    {"size_without_source_export", {"--export", "o.gif", "--sweep", "--size", "300"}, Mode::UsageError,
     "--size needs a SOURCE"},
    // A converted SOURCE dithered: in the window and in every export.
    {"dither_window", {"--dither", "me.jpg"}, Mode::Window},
    // A PNG frame is never dithered, over a given canvas too: a photo keeps
    // its own colours in it, and a picture of fewer colours is never dithered.
    {"dither_export_png", {"--export", "o.png", "--dither", "--size", "300", "me.jpg"}, Mode::UsageError,
     "--dither needs a .gif: a .png frame keeps a photo's own colours"},
    {"dither_export_png_on_a_canvas", {"--export", "o.png", "--dither", "--canvas", "c.gif", "me.jpg"},
     Mode::UsageError, "--dither needs a .gif: a .png frame keeps a photo's own colours"},
    {"dither_spin", {"--export", "o.gif", "--spin", "--dither", "me.jpg"}, Mode::Export},
    {"dither_as_stored", {"--dither", "--as-stored", "me.gif"}, Mode::UsageError,
     "--dither and --as-stored exclude each other"},
    {"dither_as_stored_export", {"--export", "o.gif", "--as-stored", "--dither", "me.gif"}, Mode::UsageError,
     "--dither and --as-stored exclude each other"},
    {"dither_without_source", {"--export", "o.gif", "--dither"}, Mode::UsageError, "--dither needs a SOURCE"},
    {"dither_with_value", {"--dither=yes", "me.jpg"}, Mode::UsageError, "option '--dither' takes no value"},
    // Any angle in degrees, for a converted SOURCE: the window's first frame or the one exported.
    {"degrees_window", {"--degrees", "-30.5", "me.png"}, Mode::Window},
    {"degrees_export", {"--export", "o.png", "--degrees=1e2", "me.png"}, Mode::Export},
    {"degrees_words", {"--degrees", "right", "me.png"}, Mode::UsageError,
     "--degrees takes a number of degrees, not 'right'"},
    {"degrees_infinite", {"--degrees", "inf", "me.png"}, Mode::UsageError,
     "--degrees takes a number of degrees, not 'inf'"},
    {"degrees_spaced", {"--degrees", " 5", "me.png"}, Mode::UsageError, "--degrees takes a number of degrees, not ' 5'"},
    {"degrees_empty", {"--degrees=", "me.png"}, Mode::UsageError, "--degrees takes a number of degrees, not ''"},
    {"degrees_with_angle", {"--degrees", "5", "--angle", "3", "me.png"}, Mode::UsageError,
     "--degrees and --angle exclude each other"},
    {"degrees_with_sweep", {"--export", "o.gif", "--sweep", "--degrees", "5", "me.png"}, Mode::UsageError,
     "--sweep and --degrees exclude each other"},
    {"degrees_with_spin", {"--export", "o.gif", "--spin", "--degrees", "5", "me.png"}, Mode::UsageError,
     "--spin and --degrees exclude each other"},
    {"degrees_as_stored", {"--degrees", "5", "--as-stored", "me.gif"}, Mode::UsageError,
     "--degrees and --as-stored exclude each other"},
    {"degrees_without_source", {"--export", "o.gif", "--degrees", "5"}, Mode::UsageError, "--degrees needs a SOURCE"},
    // A spin of N evenly spaced angles, 2 to 3600, instead of every step-th slider position.
    {"frames_most", {"--export", "o.gif", "--spin", "--frames", "3600", "--clockwise", "me.png"}, Mode::Export},
    {"frames_least", {"--export", "o.gif", "--spin", "--frames=2", "me.png"}, Mode::Export},
    {"frames_1", {"--export", "o.gif", "--spin", "--frames", "1", "me.png"}, Mode::UsageError,
     "--frames takes a whole number from 2 to 3600, not '1'"},
    {"frames_3601", {"--export", "o.gif", "--spin", "--frames", "3601", "me.png"}, Mode::UsageError,
     "--frames takes a whole number from 2 to 3600, not '3601'"},
    {"frames_fraction", {"--export", "o.gif", "--spin", "--frames", "12.5", "me.png"}, Mode::UsageError,
     "--frames takes a whole number from 2 to 3600, not '12.5'"},
    {"frames_without_spin", {"--export", "o.gif", "--frames", "12", "me.png"}, Mode::UsageError,
     "--frames needs --spin"},
    {"frames_with_step", {"--export", "o.gif", "--spin", "--step", "5", "--frames", "12", "me.png"},
     Mode::UsageError, "--frames and --step exclude each other"},
    {"frames_as_stored", {"--export", "o.gif", "--spin", "--frames", "12", "--as-stored", "me.gif"},
     Mode::UsageError, "--frames and --as-stored exclude each other"},
    {"frames_without_source", {"--export", "o.gif", "--spin", "--frames", "12"}, Mode::UsageError,
     "--frames needs a SOURCE"},
};
// clang-format on

class Parse : public testing::TestWithParam<ParseCase> {};

// Checks the parser without starting a process. Only the mode and the message are compared here;
// the values the options leave behind are checked by the ParseValues tests.
TEST_P(Parse, GivesItsModeOrItsError) {
  const ParseCase& c = GetParam();
  // The parser expects the whole argument list with the program's name first; without "ruota" in
  // front, the row's first argument would stand in that place.
  const CommandLine line = ParseCommandLine(QStringList{"ruota"} + c.arguments);
  EXPECT_EQ(line.mode, c.mode);
  // Compared as std::string, which gtest prints as readable text when a row fails. The English
  // form is asked for outright, so the result does not hang on the locale the tests run under.
  EXPECT_EQ(line.error.English().toStdString(), c.error.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Table, Parse, testing::ValuesIn(kParseCases),
                         [](const testing::TestParamInfo<ParseCase>& row) { return std::string(row.param.name); });

// The table above would not notice a value stored in the wrong field, so each option is given a
// value and read back from the field it belongs to, together with the defaults that apply when it
// is left out.
TEST(ParseValues, EachOptionReachesItsField) {
  // The delay of 7 differs from the default of 2 checked further down, so a --delay that is parsed
  // but never stored shows up.
  const CommandLine line = ParseCommandLine(
      {"ruota", "--export", "out.gif", "--canvas", "c.gif", "--as-stored", "--sweep", "--delay", "7", "me.gif"});
  EXPECT_EQ(line.output, "out.gif");
  EXPECT_EQ(line.format, CommandLine::Format::Gif);
  EXPECT_EQ(line.request.canvas, "c.gif");
  EXPECT_TRUE(line.request.asStored);
  EXPECT_TRUE(line.sweep);
  EXPECT_EQ(line.delayCentiseconds, 7);
  EXPECT_EQ(line.request.source, "me.gif");
  // 0 means that no --size was given. It cannot be mistaken for a request, since the parser
  // accepts only 2 to 4096.
  EXPECT_EQ(line.request.size.longerSide, 0);
  EXPECT_EQ(ParseCommandLine({"ruota", "--size", "640", "me.png"}).request.size.longerSide, 640);
  EXPECT_FALSE(line.request.dither);
  EXPECT_TRUE(ParseCommandLine({"ruota", "--dither", "me.png"}).request.dither);
  // A line without --export still gets the default delay of 2 centiseconds, although giving
  // --delay on such a line is a usage error.
  const CommandLine window = ParseCommandLine({"ruota", "--angle", "64"});
  EXPECT_EQ(window.angle, 64);
  EXPECT_EQ(window.delayCentiseconds, 2);
  EXPECT_EQ(ParseCommandLine({"ruota", "--export", "a.png"}).format, CommandLine::Format::Png);
  const CommandLine spin = ParseCommandLine({"ruota", "--export", "s.gif", "--spin", "--step", "15", "--clockwise"});
  EXPECT_TRUE(spin.spin);
  EXPECT_EQ(spin.spinStep, 15);
  EXPECT_TRUE(spin.clockwise);
  EXPECT_FALSE(spin.sweep);
  // The defaults of a spin: step 1, which takes every slider position, and not clockwise.
  const CommandLine plainSpin = ParseCommandLine({"ruota", "--export", "s.gif", "--spin"});
  EXPECT_EQ(plainSpin.spinStep, 1);
  EXPECT_FALSE(plainSpin.clockwise);
}

// The angles each line asks for: slider positions, degrees as given, and
// a spin of N frames at i / N of a turn, the last upright.
TEST(ParseValues, EachLineGivesItsAngles) {
  // Parses one line and returns the angles its export would draw, in the order of the frames. The
  // parse is not checked here, so the lines passed in have to be valid ones.
  const auto angles = [](const QStringList& arguments) {
    return ExportAngles(ParseCommandLine(QStringList{"ruota"} + arguments));
  };
  // With no angle option, a single frame is made at slider position 1.
  EXPECT_EQ(angles({"--export", "a.png", "me.png"}), std::vector<FrameAngle>{FrameAngle::Position(1)});
  EXPECT_EQ(angles({"--export", "a.png", "--angle", "64", "me.png"}),
            std::vector<FrameAngle>{FrameAngle::Position(64)});
  EXPECT_EQ(angles({"--export", "a.png", "--degrees", "-30.25", "me.png"}),
            std::vector<FrameAngle>{FrameAngle::Degrees(-30.25)});
  // The window takes its first frame from FirstAngle, so --degrees is checked there too, not only
  // in the list for an export.
  EXPECT_EQ(FirstAngle(ParseCommandLine({"ruota", "--degrees", "90", "me.png"})), FrameAngle::Degrees(90));
  // The first frame is already a quarter on and the last is 4/4, a full turn, so a loop passes the
  // upright picture once and not twice in a row. The extra parentheses keep the commas inside the
  // braces from splitting the macro's arguments.
  EXPECT_EQ(angles({"--export", "s.gif", "--spin", "--frames", "4", "me.png"}),
            (std::vector<FrameAngle>{FrameAngle::Fraction(1, 4), FrameAngle::Fraction(2, 4), FrameAngle::Fraction(3, 4),
                                     FrameAngle::Fraction(4, 4)}));
  // Clockwise runs through the same fractions backwards, 3/3, 2/3, 1/3, so this spin begins
  // upright where the other one ends upright.
  EXPECT_EQ(
      angles({"--export", "s.gif", "--spin", "--frames", "3", "--clockwise", "me.png"}),
      (std::vector<FrameAngle>{FrameAngle::Fraction(3, 3), FrameAngle::Fraction(2, 3), FrameAngle::Fraction(1, 3)}));
  // Step 85 gives 255 / 85 = 3 frames, from position 1 on: 1, 86, 171. The next would be 256, one
  // past the last position and so 1 again, which is why only divisors of 255 keep the loop even.
  const std::vector<FrameAngle> stepped = angles({"--export", "s.gif", "--spin", "--step", "85"});
  EXPECT_EQ(stepped,
            (std::vector<FrameAngle>{FrameAngle::Position(1), FrameAngle::Position(86), FrameAngle::Position(171)}));
  EXPECT_EQ(angles({"--export", "s.gif", "--sweep"}).size(), 306u);
}

// The names in a directory, sorted by QDir's default order so that two lists can be compared
// directly. Hidden files are included, so a temporary file with a leading dot is noticed. Without
// QDir::System, Qt leaves out FIFOs, device nodes and broken links; NodeAt looks at such names one
// by one.
QStringList Entries(const QString& directory) {
  return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Runs each usage error of the table through the real program. The directory is empty and the rows
// name files that do not exist there, so a program that opened a picture before it checked its
// options would end with another message and status.
TEST(ProgramUsageErrors, SayWhatIsWrongAndWriteNothing) {
  QTemporaryDir dir;
  for (const ParseCase& c : kParseCases) {
    // Rows of the other modes would open a window, print help or try an export, none of which
    // belongs in this test.
    if (c.mode != Mode::UsageError) continue;
    const ProgramResult run = RunCommand(kProgram, c.arguments, dir.path());
    // Status 2 is kept for a wrong command line; a failure while working, such as a missing file,
    // ends with 1 in the tests below.
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_EQ(run.err, "ruota: " + c.error + "\nTry 'ruota --help' for more information.\n") << c.name;
    EXPECT_EQ(run.out, "") << c.name;
  }
  // Looked at once after all the runs: they share the directory, so a file left by any of them is
  // still there.
  EXPECT_EQ(Entries(dir.path()), QStringList());
}

// Asked-for text goes to standard output with status 0 and leaves standard error empty, the
// reverse of a usage error. The help is checked by its first line and by the options it has to
// mention, so its other wording may change freely.
TEST(ProgramHelpAndVersion, GoToStandardOutput) {
  QTemporaryDir dir;
  for (const char* option : {"--help", "-h"}) {
    const ProgramResult run = RunCommand(kProgram, {option}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.startsWith("Usage: ruota [options] [SOURCE]\n")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("--export <OUT>"));
    for (const char* spin : {"--export OUT.gif --spin [--step N | --frames N] [--clockwise]", "--spin ", "--step <N>",
                             "--frames <N>", "--clockwise ", "--degrees <D>", "[--angle K | --degrees D]"}) {
      EXPECT_TRUE(run.out.contains(spin)) << spin;
    }
    EXPECT_TRUE(run.out.contains("--size <N>"));
    // Qt's own parser offers --help-all beside --help. The table above has it refused as unknown,
    // so the help must not advertise it.
    EXPECT_FALSE(run.out.contains("--help-all"));
    EXPECT_EQ(run.err, "");
  }
  for (const char* option : {"--version", "-v"}) {
    const ProgramResult run = RunCommand(kProgram, {option}, dir.path());
    EXPECT_EQ(run.status, 0);
    // The version comes from the same build definition as the program's, and the whole output is
    // compared, so nothing may follow that line.
    EXPECT_EQ(run.out, QStringLiteral("ruota %1\n").arg(RUOTA_VERSION));
  }
}

// As coreutils do: a standard output that takes nothing is an error, said
// on standard error.
TEST(ProgramHelpAndVersion, SayWhenStandardOutputTakesNothing) {
  for (const char* option : {"--help", "--version"}) {
    // QProcess is used directly here because the child's standard output has to be a file of the
    // test's choice, while its standard error is still read through a pipe.
    QProcess process;
    process.setProcessEnvironment(HeadlessEnvironment());
    // On Linux every write to /dev/full fails with "no space left on device". Output is often
    // buffered, so the failure may appear only when it is flushed; a program that never checks
    // that would end with 0.
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(kProgram, {option});
    // Also false if the program could not be started, in which case the exit values below would
    // mean nothing.
    ASSERT_TRUE(process.waitForFinished(60000));
    // Checked before the exit code, which QProcess defines only for a process that ended normally
    // and was not killed by a signal.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1) << option;
    EXPECT_EQ(process.readAllStandardError(), "ruota: write error: No space left on device\n") << option;
  }
}

TEST(ProgramWithoutDisplay, SaysSoInsteadOfAborting) {
  QTemporaryDir dir;
  for (const QStringList& arguments : {QStringList{}, QStringList{"--angle", "9"}}) {
    const ProgramResult run = RunCommand(kProgram, arguments, dir.path());
    EXPECT_EQ(run.status, 1);
    // Compared whole, so a complaint of Qt's own about the display, printed next to the program's
    // line, fails the test as well.
    EXPECT_EQ(run.err, "ruota: cannot open the window: no display; --export works without one\n");
  }
  // A DISPLAY that names no X server that answers is no display either.
  QProcessEnvironment environment = HeadlessEnvironment();
  // Here the variable is set but leads nowhere. A check that only asked whether DISPLAY exists
  // would pass and leave Qt to abort when it cannot connect.
  environment.insert("DISPLAY", ":65000");
  const ProgramResult run = RunCommand(kProgram, {}, dir.path(), environment);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "ruota: cannot open the window: no display; --export works without one\n");
}

// The command line speaks the locale's language, as GNU tools do: the same
// failure in English or in Italian, with the same status, and --help with
// Qt's own words in the same language. The language is read as Qt reads the
// environment; the C library here has no Italian locale, and needs none.
TEST(ProgramLanguage, FollowsTheLocale) {
  // Runs four command lines under eight language settings, 32 runs in all, and expects the
  // language to change the words only, never the status.
  QTemporaryDir dir;
  struct Environment {
    const char* name;
    QStringList settings;  // NAME=value, over LANG=C and nothing else of the language
    bool italian;
  };
  // LC_ALL outranks LANG. LANGUAGE is a list tried in order: in "fr:it" French has no catalogue,
  // so Italian is next, while in "en:it" English is met first and ends the search. LANGUAGE counts
  // over LANG=C too, unlike in GNU gettext, which ignores it in the C locale.
  const Environment environments[] = {
      {"LANG=C", {}, false},
      {"LANG=it_IT.UTF-8", {"LANG=it_IT.UTF-8"}, true},
      {"LANGUAGE=it over LANG=C", {"LANGUAGE=it"}, true},
      {"LC_MESSAGES=it_IT.UTF-8", {"LC_MESSAGES=it_IT.UTF-8"}, true},
      {"LC_ALL=C over LANG=it_IT.UTF-8", {"LANG=it_IT.UTF-8", "LC_ALL=C"}, false},
      {"LANG=fr_FR.UTF-8, no catalogue", {"LANG=fr_FR.UTF-8"}, false},
      {"LANGUAGE=fr:it", {"LANG=fr_FR.UTF-8", "LANGUAGE=fr:it"}, true},
      {"LANGUAGE=en:it", {"LANG=it_IT.UTF-8", "LANGUAGE=en:it"}, false},
  };
  // A full path, so that the expected message can be built from it without knowing the directory
  // the program ran in.
  const QString missing = dir.filePath("missing.png");
  struct Said {
    QStringList arguments;
    int status;
    QString english;  // all of standard error, or of standard output for --help
    QString italian;
  };
  // One line for each kind of end: a usage error with 2, a failed export and a missing display
  // with 1, and the help with 0. The status also tells the loop below which stream the text is
  // expected on.
  const Said said[] = {
      {{"--angle", "0"},
       2,
       "ruota: --angle takes a whole number from 1 to 255, not '0'\nTry 'ruota --help' for more information.\n",
       "ruota: --angle accetta un numero intero da 1 a 255, non '0'\nUsare 'ruota --help' per maggiori "
       "informazioni.\n"},
      {{"--export", "out.gif", missing},
       1,
       "ruota: " + missing + ": file not found\n",
       "ruota: " + missing + ": file non trovato\n"},
      {{},
       1,
       "ruota: cannot open the window: no display; --export works without one\n",
       "ruota: impossibile aprire la finestra: nessuno schermo; --export funziona anche senza\n"},
      {{"--help"}, 0, "Usage: ruota [options] [SOURCE]\n", "Utilizzo: ruota [opzioni] [SOURCE]\n"},
  };
  for (const Environment& environment : environments) {
    QProcessEnvironment settings = HeadlessEnvironment();
    for (const QString& setting : environment.settings) {
      // Splits at the first equals sign: "LANG=it_IT.UTF-8" gives the name LANG and the value
      // it_IT.UTF-8. The value runs to the end of the string, so one that held another equals sign
      // would stay whole.
      settings.insert(setting.section('=', 0, 0), setting.section('=', 1));
    }
    for (const Said& s : said) {
      // A failure in the body then names the environment and the command line, which the line
      // number alone cannot tell apart among the 32 runs.
      SCOPED_TRACE(std::string(environment.name) + ": " + s.arguments.join(' ').toStdString());
      const ProgramResult run = RunCommand(kProgram, s.arguments, dir.path(), settings);
      EXPECT_EQ(run.status, s.status);
      const QString& expected = environment.italian ? s.italian : s.english;
      // Status 0 is the help, of which only the first line is compared, since the options follow
      // it. Errors are compared in full.
      if (s.status == 0) {
        EXPECT_TRUE(run.out.startsWith(expected)) << run.out.toStdString();
      } else {
        EXPECT_EQ(run.err.toStdString(), expected.toStdString());
      }
    }
  }
  EXPECT_EQ(Entries(dir.path()), QStringList());
}

// Creates the file or replaces what it held. The ASSERT leaves only this function when the file
// cannot be opened, so the calling test goes on. The file is closed on return, which puts the
// bytes on disk before a child process reads them.
void Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// The file's bytes, or nothing if it cannot be opened. Compared with contents that are not empty,
// a file that has vanished therefore fails the test just as a changed one does.
QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A valid picture of 6 x 5 pixels, all of index 2, the red entry of its palette. The 30 indices
// have to match 6 times 5 if the size is changed.
QByteArray SmallGif() {
  const std::vector<uint8_t> bytes =
      EncodeGif(SimpleGif(6, 5, std::vector<uint8_t>(30, 2), {0xFFFFFF, 0x000000, 0xFF0000}));
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

struct FileErrorCase {
  const char* name;
  QStringList arguments;  // in a directory holding me.gif and Me.png
  // Begins with the file's name, so that joining it to the directory gives the whole message.
  // Empty for the one row whose reason is checked only by how it begins.
  QString error;          // after "ruota: <dir>/"
};

TEST(ProgramFileErrors, NameTheFullPathAndTheReason) {
  QTemporaryDir dir;
  Write(dir.filePath("me.gif"), SmallGif());
  // Differs from the name asked for in the case_differs row only by its capital letter, so that
  // row needs a file system that tells the two apart. What the file holds does not matter to it.
  Write(dir.filePath("Me.png"), SmallGif());
  Write(dir.filePath("text.png"), "just text\n");
  // A picture of 32 bits per pixel without a palette. It serves two rows: as a SOURCE it cannot be
  // turned as stored, and as a canvas it is not an 8-bit bitmap.
  QImage(8, 8, QImage::Format_RGB32).save(dir.filePath("true.png"));
  const FileErrorCase cases[] = {
      {"missing", {"--export", "o.gif", "gone.png"}, "gone.png: file not found"},
      {"case_differs", {"--export", "o.gif", "me.png"}, "me.png: file not found; did you mean Me.png?"},
      {"not_a_picture",
       {"--export", "o.gif", "text.png"},
       "text.png: not a picture file that can be read (its format is unknown; ruota reads PNG, "
       "JPEG, GIF, WebP, HEIC, AVIF, TIFF, SVG, BMP, ICO, PBM, PGM, PPM, XBM and XPM)"},
      {"as_stored_without_palette",
       {"--export", "o.gif", "--as-stored", "true.png"},
       "true.png: the picture has no palette; a picture turned as stored is a palette picture (a GIF, or a PNG or BMP "
       "with a palette)"},
      {"canvas_missing", {"--export", "o.gif", "--canvas", "none.gif", "me.gif"}, "none.gif: file not found"},
      {"canvas_not_8_bit", {"--export", "o.gif", "--canvas", "true.png", "me.gif"}, "true.png: 8-bit bitmaps only"},
      {"output_directory_missing", {"--export", "no/o.gif", "me.gif"}, ""},
  };
  for (const FileErrorCase& c : cases) {
    const ProgramResult run = RunCommand(kProgram, c.arguments, dir.path());
    EXPECT_EQ(run.status, 1) << c.name;
    if (!c.error.isEmpty()) {
      // filePath only puts the directory and a slash before its argument, so with "gone.png: file
      // not found" it yields the full path followed by the reason.
      EXPECT_EQ(run.err.toStdString(), ("ruota: " + dir.filePath(c.error) + "\n").toStdString()) << c.name;
    } else {
      EXPECT_TRUE(run.err.startsWith("ruota: " + dir.filePath("no/o.gif") + ": cannot write: "))
          << run.err.toStdString();
    }
    // The name of a C++ exception type, such as std::bad_alloc, must never reach the user as the
    // explanation.
    EXPECT_FALSE(run.err.contains("std::")) << c.name;
  }
  // Each row that names o.gif fails, so the output must not exist, not even empty: inputs are
  // checked before the output is put in place.
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("o.gif")));
}

TEST(ProgramOutput, NeverAnInputWhateverItsSpelling) {
  QTemporaryDir dir;
  const QByteArray original = SmallGif();
  Write(dir.filePath("me.gif"), original);
  // The target is relative and is looked up from the link's own directory, so it leads to me.gif
  // beside it.
  ASSERT_EQ(::symlink("me.gif", QFile::encodeName(dir.filePath("link.gif")).constData()), 0);
  // A second name for the same file. Resolving links or tidying the path does not reveal it, so
  // the program has to recognise the file itself, not its name.
  ASSERT_EQ(::link(QFile::encodeName(dir.filePath("me.gif")).constData(),
                   QFile::encodeName(dir.filePath("hard.gif")).constData()),
            0);
  // A symbolic link, a hard link, a path with a dot and a path that leaves the directory and comes
  // back: four spellings of me.gif, none of which equals the input's name as text.
  for (const QString& output : {QStringLiteral("link.gif"), QStringLiteral("hard.gif"), QStringLiteral("./me.gif"),
                                QStringLiteral("../") + QFileInfo(dir.path()).fileName() + "/me.gif"}) {
    const ProgramResult run = RunCommand(kProgram, {"--export", output, "--sweep", "me.gif"}, dir.path());
    EXPECT_EQ(run.status, 1) << output.toStdString();
    EXPECT_TRUE(run.err.endsWith(": is an input of this export; it is never written\n")) << run.err.toStdString();
    // Read again after each spelling, so that a failure belongs to the run that caused it.
    EXPECT_EQ(Read(dir.filePath("me.gif")), original);
  }
  // The canvas is an input too.
  const ProgramResult run =
      RunCommand(kProgram, {"--export", "./hard.gif", "--canvas", "me.gif", "me.gif"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Read(dir.filePath("me.gif")), original);
}

// What lstat and stat say of a node, to tell that nothing of it changed.
struct Node {
  mode_t type = 0;        // of the name itself, a link included
  mode_t targetType = 0;  // of what its links lead to
  QString link;           // where a link points
  QStringList entries;    // of a directory
  // The defaulted comparison covers every field, so one added to Node is compared without further
  // work.
  bool operator==(const Node&) const = default;
};

// A field stays 0 or empty when there is nothing to read: a missing name gives 0 for both types,
// and a broken link gives S_IFLNK with a target type of 0. The failed calls are no error here,
// since the result is only compared with another Node.
Node NodeAt(const QString& path) {
  Node node;
  struct stat info {};
  // The mask keeps the kind of the node and drops the permission bits. lstat does not follow a
  // link, whereas the stat below does, and the pair tells a link from what it leads to.
  if (::lstat(QFile::encodeName(path).constData(), &info) == 0) node.type = info.st_mode & S_IFMT;
  if (::stat(QFile::encodeName(path).constData(), &info) == 0) node.targetType = info.st_mode & S_IFMT;
  node.link = QFileInfo(path).symLinkTarget();
  // Judged by the target's type, so a link to a directory lists that directory, and a file written
  // through the link would show.
  if (node.targetType == S_IFDIR) node.entries = Entries(path);
  return node;
}

// A FIFO, a device, a directory and links to each are refused before
// anything is opened (a FIFO opened for writing would wait for a reader),
// and stay as they were; a link to a regular file is written through.
TEST(ProgramOutput, IsARegularFileOrNothingYet) {
  QTemporaryDir dir;
  // Returns the encoded name by value. The bytes behind constData() last to the end of the full
  // expression, so the pointer may be used only within the call it is passed to.
  const auto at = [&dir](const char* name) { return QFile::encodeName(dir.filePath(name)); };
  ASSERT_EQ(::mkfifo(at("fifo.gif").constData(), 0644), 0);
  ASSERT_TRUE(QDir(dir.path()).mkdir("directory.gif"));
  QStringList refused{"fifo.gif", "directory.gif", "to-fifo.gif", "to-directory.gif", "to-null.gif"};
  // A device of our own where the system lets us make one (the null device's numbers).
  if (::mknod(at("device.gif").constData(), S_IFCHR | 0666, makedev(1, 3)) == 0) refused << "device.gif";
  ASSERT_EQ(::symlink("fifo.gif", at("to-fifo.gif").constData()), 0);
  ASSERT_EQ(::symlink("directory.gif", at("to-directory.gif").constData()), 0);
  ASSERT_EQ(::symlink("/dev/null", at("to-null.gif").constData()), 0);
  Write(dir.filePath("real.gif"), "an older file");
  ASSERT_EQ(::symlink("real.gif", at("to-real.gif").constData()), 0);
  // Taken after the last node has been made, so whatever is added to the list later came from the
  // program.
  const QStringList entries = Entries(dir.path());

  for (const QString& name : refused) {
    const Node before = NodeAt(dir.filePath(name));
    // Both a single frame and a sweep are tried, because the refusal has to hold for either kind
    // of export.
    for (const QStringList& how : {QStringList{"--angle", "9"}, QStringList{"--sweep"}}) {
      const ProgramResult run =
          RunCommand(kProgram, QStringList{"--export", name} + how, dir.path(), HeadlessEnvironment(), 20000);
      EXPECT_EQ(run.status, 1) << name.toStdString();
      EXPECT_EQ(run.err, "ruota: " + dir.filePath(name) + ": not a regular file\n") << run.err.toStdString();
    }
    EXPECT_TRUE(NodeAt(dir.filePath(name)) == before) << name.toStdString();
  }
  EXPECT_EQ(Entries(dir.path()), entries);
  // An export that puts a finished file in its target's place by renaming could, when run as root,
  // have turned the null device into a regular file. It must still be a character device.
  EXPECT_EQ(NodeAt("/dev/null").targetType, mode_t{S_IFCHR});

  const ProgramResult run = RunCommand(kProgram, {"--export", "to-real.gif", "--angle", "9"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  // The name given is still a link. Renaming a new file over the link itself would also produce a
  // valid GIF, but would leave real.gif with its old contents, which the next line rules out.
  EXPECT_EQ(NodeAt(dir.filePath("to-real.gif")).type, mode_t{S_IFLNK});
  EXPECT_TRUE(Read(dir.filePath("real.gif")).startsWith("GIF89a"));
  EXPECT_EQ(Entries(dir.path()), entries);
}

struct DamagedCase {
  const char* name;
  QByteArray bytes;
  const char* reason;  // how the words after "damaged picture data" begin
};

// A picture cut short, in each format a user may give, is refused as
// SOURCE and as the canvas with what is wrong, and nothing but the
// program's one line reaches standard error.
TEST(ProgramDamagedPictures, AreRefusedWithWhatIsWrong) {
  QImage picture(90, 70, QImage::Format_RGB32);
  for (int y = 0; y < 70; ++y) {
    // The largest values are 89 x 2 = 178 for red and 69 x 3 = 207 for green, so each fits its
    // byte. The colours change from pixel to pixel, which keeps the compressed data long enough to
    // be cut in the middle.
    for (int x = 0; x < 90; ++x) picture.setPixel(x, y, qRgb(x * 2, y * 3, (x ^ y) & 0xFF));
  }
  const QByteArray gif = SmallGif(), jpeg = ImageBytes(picture, "JPEG"), png = ImageBytes(picture, "PNG"),
                   bmp = ImageBytes(picture, "BMP");
  const char* cut = " (the file ends before the picture does)";
  // Each reason starts with the space that follows "damaged picture data". The GIF loses five
  // bytes, more than the trailer and the block terminator of one byte each, so its pixel data are
  // cut too. The BMP's header survives the cut and still declares the full 90x70.
  const DamagedCase cases[] = {
      {"cut.jpg", jpeg.left(jpeg.size() * 3 / 4), " (corrupt JPEG data: premature end of data segment)"},
      // Found before any reader sees them: the last chunk, or the rows, run
      // past the end of the file.
      {"cut.png", png.left(png.size() / 2), " (its IDAT chunk claims "},
      {"cut.gif", gif.left(gif.size() - 5), cut},
      {"cut.bmp", bmp.left(bmp.size() / 2), " (it declares 90x70 pixels, more than its "},
  };
  QTemporaryDir dir;
  Write(dir.filePath("me.gif"), gif);
  for (const DamagedCase& c : cases) {
    Write(dir.filePath(c.name), c.bytes);
    for (const QStringList& arguments : {QStringList{c.name}, QStringList{"--canvas", c.name, "me.gif"}}) {
      const ProgramResult run = RunCommand(kProgram, QStringList{"--export", "o.gif"} + arguments, dir.path());
      EXPECT_EQ(run.status, 1) << c.name;
      const QString start = "ruota: " + dir.filePath(c.name) + ": damaged picture data" + c.reason;
      EXPECT_TRUE(run.err.startsWith(start)) << run.err.toStdString();
      // Exactly one line: a warning printed by the library that decodes the format would add
      // another.
      EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    }
  }
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("o.gif")));
}

// PNGs whole in their chunks' lengths and CRCs, with faults that libpng
// meets with an error it prints itself: each is refused with what is wrong
// in the program's one line and nothing else on standard error, as SOURCE
// and as the canvas. The two whole ones are read as libpng reads them (as
// SOURCE: a canvas must be a palette picture).
TEST(ProgramDamagedPictures, PngFaultsAreSaidInOneLineOfTheProgramsOwn) {
  const int width = 13, height = 9;
  QByteArray rows, badFilter;
  for (int y = 0; y < height; ++y) {
    // Each row is a filter byte of 0, which means no filter, and 13 x 3 = 39 bytes of colour, 40
    // in all and 360 for the nine rows. Taking 10 bytes off the end, as the rows.png case does,
    // leaves the last row short.
    rows += QByteArray(1, '\0') + QByteArray(width * 3, static_cast<char>(20 * y));
    // Only row 5 has the filter byte 7; PNG defines 0 to 4. The rows before it are good, so the
    // fault is met in the middle of the data.
    badFilter += QByteArray(1, y == 5 ? '\x07' : '\0') + QByteArray(width * 3, '\x40');
  }
  // 13 x 9 interlaced: every pass has pixels, each row of a pass a filter
  // byte and a byte for each of the pass's columns.
  QByteArray passes;
  // The rows and columns that PNG's seven interlace passes take from 13 x 9 pixels. Pass 4 starts
  // at column 2 and takes every fourth, 2, 6 and 10, hence 3 columns. The products add up to 4 + 4
  // + 4 + 9 + 14 + 30 + 52 = 117 = 13 x 9. Another width or height needs new numbers.
  const int passRows[7] = {2, 2, 1, 3, 2, 5, 4}, passColumns[7] = {2, 2, 4, 3, 7, 6, 13};
  for (int pass = 0; pass < 7; ++pass) {
    for (int row = 0; row < passRows[pass]; ++row)
      passes += QByteArray(1, '\0') + QByteArray(passColumns[pass], '\x33');
  }
  // Colour type 2 is plain RGB, which is why the rows above hold three bytes for each pixel.
  const QByteArray header = PngHeader(width, height, 2), data = Deflated(rows);
  // A PNG of `ihdr`, the chunks between, and its end.
  const auto png = [](const QByteArray& ihdr, const std::vector<std::pair<QByteArray, QByteArray>>& middle) {
    // IHDR always comes first and IEND last, as PNG requires, and the chunks between keep the
    // order given. A case can thus repeat, misplace or invent a chunk without any other fault
    // coming with it.
    std::vector<std::pair<QByteArray, QByteArray>> chunks{{"IHDR", ihdr}};
    chunks.insert(chunks.end(), middle.begin(), middle.end());
    chunks.emplace_back("IEND", QByteArray());
    return PngOfChunks(chunks);
  };
  // Colour type 3 takes its colours from PLTE, here 12 bytes or four colours. The first 10 bytes
  // alone are not a multiple of three, which the palette.png case relies on.
  const QByteArray paletteHeader = PngHeader(width, height, 3), palette(12, '\x10');
  // Nine rows of one filter byte and 13 palette indices, 126 zero bytes: no filter, and index 0
  // throughout.
  const QByteArray indices = Deflated(QByteArray(height * (width + 1), '\0'));
  const QString damaged = QStringLiteral("damaged picture data (");
  // In split.png a text chunk ends the picture data after 20 compressed bytes, while in more.png
  // the data are already complete before it, so the later IDAT does no harm. RUSt counts as
  // critical because its first letter is a capital. The rows of wide.png take 1000002 bytes, a
  // filter byte and one for each pixel.
  const struct {
    const char* name;
    QByteArray bytes;
    // Holds all the words after the path, since the picture that is too wide is refused for its
    // size and not as damaged.
    QString reason;  // how it begins; empty: read
  } cases[] = {
      {"filter.png", png(header, {{"IDAT", Deflated(badFilter)}}),
       damaged + "a row of its picture data has the unknown filter 7)"},
      {"rows.png", png(header, {{"IDAT", Deflated(rows.left(rows.size() - 10))}}),
       damaged + "its picture data end before its last row)"},
      {"stream.png", png(header, {{"IDAT", data.left(data.size() - 4)}}),
       damaged + "its compressed picture data are cut short)"},
      {"split.png", png(header, {{"IDAT", data.left(20)}, {"tEXt", QByteArray("a\0b", 3)}, {"IDAT", data.mid(20)}}),
       damaged + "its picture data end before its last row)"},
      {"critical.png", png(header, {{"RUSt", "abc"}, {"IDAT", data}}),
       damaged + "its RUSt chunk is critical and of no known kind)"},
      {"type.png", png(header, {{"ru5t", "abc"}, {"IDAT", data}}),
       damaged + "the type of one of its chunks is not four letters)"},
      {"header.png", png(header, {{"IHDR", header}, {"IDAT", data}}), damaged + "its IHDR chunk comes more than once)"},
      {"palettes.png", png(paletteHeader, {{"PLTE", palette}, {"IDAT", indices}, {"PLTE", palette}}),
       damaged + "its PLTE chunk comes more than once)"},
      {"palette.png", png(paletteHeader, {{"PLTE", palette.left(10)}, {"IDAT", indices}}),
       damaged + "its palette of 10 bytes is not of 1 to 256 whole colours)"},
      {"wide.png", png(PngHeader(1000001, 1, 0), {{"IDAT", Deflated(QByteArray(1000002, '\0'))}}),
       QStringLiteral(
           "the picture is 1000001x1 pixels, too large to read as a PNG of more than 1000000 pixels on a side")},
      {"interlaced.png", png(PngHeader(width, height, 0, true), {{"IDAT", Deflated(passes)}}), {}},
      {"more.png", png(header, {{"IDAT", data}, {"tEXt", QByteArray("a\0b", 3)}, {"IDAT", data}}), {}},
  };
  QTemporaryDir dir;
  Write(dir.filePath("me.gif"), SmallGif());
  for (const auto& c : cases) {
    Write(dir.filePath(c.name), c.bytes);
    if (c.reason.isEmpty()) {
      const ProgramResult run = RunCommand(kProgram, {"--export", "o.gif", c.name}, dir.path());
      EXPECT_EQ(run.status, 0) << c.name << ": " << run.err.toStdString();
      // A PNG that is accepted must not bring libpng's own warnings to the user either.
      EXPECT_FALSE(run.err.contains("libpng")) << run.err.toStdString();
      continue;
    }
    for (const QStringList& arguments : {QStringList{c.name}, QStringList{"--canvas", c.name, "me.gif"}}) {
      const ProgramResult run = RunCommand(kProgram, QStringList{"--export", "o.gif"} + arguments, dir.path());
      EXPECT_EQ(run.status, 1) << c.name;
      EXPECT_TRUE(run.err.startsWith("ruota: " + dir.filePath(c.name) + ": " + c.reason)) << run.err.toStdString();
      EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    }
  }
}

// Read scaled down as a PNG of its size is, turned at the default size and
// said so in the same words; every colour kept.
TEST(ProgramLargeGif, IsScaledToTheDefaultSize) {
  QTemporaryDir dir;
  // The factor of type size_t makes this a size_t product: 25,000,000 pixels, one byte each.
  std::vector<uint8_t> indices(size_t{5000} * 5000);
  for (size_t n = 0; n < indices.size(); ++n) {
    // Tiles of 625 x 625 pixels, eight to a side, in the colours 1 to 3; index 0 is never drawn.
    // The pixel in column 700 of row 1300 lies in tile column 1 and tile row 2, so its index is 1
    // + 3 % 3 = 1, red.
    indices[n] = static_cast<uint8_t>(1 + (n % 5000 / 625 + n / 5000 / 625) % 3);
  }
  ASSERT_TRUE(WriteGifFile(QFile::encodeName(dir.filePath("large.gif")).toStdString(),
                           SimpleGif(5000, 5000, indices, {0, 0xFF0000, 0x00FF00, 0x0000FF})));
  const ProgramResult run = RunCommand(kProgram, {"--export", "o.png", "--angle", "40", "large.gif"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, QStringLiteral("ruota: %1: scaled from 5000x5000 to 1024x1024, the default size (--size N for "
                                    "another)\n")
                         .arg(dir.filePath("large.gif")));
  // The count is of the exported file's palette. Smoothing across the tile edges while scaling
  // would add mixed colours and raise it, and a PNG without a palette would give 0.
  EXPECT_EQ(QImage(dir.filePath("o.png")).colorCount(), 5);
}

TEST(ProgramOutput, AFullDiskLeavesNoPartFileAndTheOldOneAsItWas) {
  // Mounting a file system needs privileges, so an ordinary user's run skips this test. A
  // container may refuse it even to root, which the check after the mount call allows for.
  if (::geteuid() != 0) GTEST_SKIP() << "a small tmpfs to fill needs root";
  QTemporaryDir dir;
  const QString disk = dir.filePath("disk");
  ASSERT_TRUE(QDir().mkpath(disk));
  if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  const QByteArray old = "an old file\n";
  Write(disk + "/out.gif", old);
  // The shipped pair's sweep is far larger than 64 KiB.
  const ProgramResult run = RunCommand(kProgram, {"--export", disk + "/out.gif", "--sweep"}, dir.path());
  // The list and the old file's bytes are read before the unmount, because a tmpfs loses its
  // contents with it. The expectations come after it, so a failing one cannot leave the disk
  // mounted inside a directory that is about to be deleted.
  const QStringList left = Entries(disk);
  const QByteArray kept = Read(disk + "/out.gif");
  ::umount(QFile::encodeName(disk).constData());
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.startsWith("ruota: " + disk + "/out.gif: cannot write: no space left on device"))
      << run.err.toStdString();
  // Only the old file is left: neither a part of the new one nor a temporary file beside it.
  EXPECT_EQ(left, QStringList{"out.gif"});
  EXPECT_EQ(kept, old);
}

// The size an export's last line gives: decimal units, one decimal place,
// rounded half up, a size that rounds to 1000.0 of one unit said in the
// next; in Italian with a decimal comma.
TEST(ProgressSize, IsSaidInDecimalUnits) {
  struct Row {
    qint64 bytes;
    const char* english;
    const char* italian;
  };
  // The pairs sit on both sides of a change: 1049 is 1.049 kB and gives 1.0, while 1050 is 1.05
  // and goes up to 1.1. 999949 stays at 999.9 kB, but 999950 would round to 1000.0 kB and so
  // becomes 1.0 MB.
  const Row rows[] = {
      {0, "0 bytes", "0 byte"},        {999, "999 bytes", "999 byte"},      {1000, "1.0 kB", "1,0 kB"},
      {1049, "1.0 kB", "1,0 kB"},      {1050, "1.1 kB", "1,1 kB"},          {999949, "999.9 kB", "999,9 kB"},
      {999950, "1.0 MB", "1,0 MB"},    {39200000, "39.2 MB", "39,2 MB"},    {867999999, "868.0 MB", "868,0 MB"},
      {999950000, "1.0 GB", "1,0 GB"}, {12345678901, "12.3 GB", "12,3 GB"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(FileSizeText(row.bytes).English(), QString::fromUtf8(row.english)) << row.bytes;
    // The same text object gives both languages, so the decimal comma is chosen when the text is
    // put into words, not when the size is rounded.
    EXPECT_EQ(FileSizeText(row.bytes).In(WindowLanguage()), QString::fromUtf8(row.italian)) << row.bytes;
  }
}

}  // namespace

// A main of its own, because Qt wants its application object before processes are run and waited
// for. QCoreApplication needs no display, so these tests run without one.
int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  // Takes gtest's own flags, such as a filter, out of the arguments. It comes before RUN_ALL_TESTS
  // because the rows of the parameter tests are registered here.
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
