/*
 * Turns the program's argument list into one filled-in CommandLine value, and that value into the
 * angles to draw. ParseCommandLine declares the options, lets QCommandLineParser split the
 * arguments, then hands the line under construction to the Take and Parse helpers, which store
 * values in it and return a Text when something is wrong. The helpers depend on what was stored
 * before them: SOURCE and --as-stored come first, then --sweep, then --degrees, then --spin. The
 * first error ends the work and replaces the half-filled line by a usage error. FirstAngle and
 * ExportAngles later read a finished line, and HelpText builds its own parser from the same
 * declarations.
 */
#include "command_line.h"

#include <cmath>
#include <optional>

#include <QCommandLineOption>
#include <QCommandLineParser>

#include "file_name.h"
#include "format_table.h"
#include "picture_conversion.h"
#include "sequence_name.h"
#include "spin_positions.h"
#include "sweep_positions.h"

namespace {

// Names stand here without dashes, as QCommandLineParser wants them for declaring and for asking;
// Dashed() puts the dashes back for messages. Declaring and asking through one constant matters
// because isSet() on a name that was never declared merely logs a warning and answers false, so a
// misspelt name would look like an option not given.
const QString kCanvas = QStringLiteral("canvas");
const QString kAngle = QStringLiteral("angle");
const QString kDegrees = QStringLiteral("degrees");
const QString kFrames = QStringLiteral("frames");
const QString kAsStored = QStringLiteral("as-stored");
const QString kExport = QStringLiteral("export");
const QString kSweep = QStringLiteral("sweep");
const QString kDelay = QStringLiteral("delay");
const QString kSpin = QStringLiteral("spin");
const QString kStep = QStringLiteral("step");
const QString kClockwise = QStringLiteral("clockwise");
const QString kSize = QStringLiteral("size");
const QString kDither = QStringLiteral("dither");
const QString kQuality = QStringLiteral("quality");
const QString kHelp = QStringLiteral("help");
const QString kVersion = QStringLiteral("version");

// Every option once, with its help text in `language`. -h and --help by
// hand: addHelpOption() would add --help-all too, which promises Qt's own
// options, and the program takes none of them; -v and --version as
// addVersionOption() makes them, so that the list holds every option.
QList<QCommandLineOption> Options(const Language& language) {
  // QT_TRANSLATE_NOOP only marks a literal for the translation tools; the lookup happens in In().
  // This shorthand suits texts without placeholders, while those quoting limits build their Text
  // themselves so that the numbers come from the constants the checks use.
  const auto said = [&language](const char* source) { return Text(source).In(language); };
  // The last string of an entry, where there is one, is the value's name in the help, and it also
  // decides the parsing: an option with a value name takes a value, one without is a plain flag.
  // ParseError tells the two apart the same way, so a new option needs its value name here to be
  // read and reported correctly.
  return {
      {{QStringLiteral("h"), kHelp}, said(QT_TRANSLATE_NOOP("ruota", "Displays help on commandline options."))},
      {{QStringLiteral("v"), kVersion}, said(QT_TRANSLATE_NOOP("ruota", "Displays version information."))},
      {kCanvas,
       said(QT_TRANSLATE_NOOP("ruota",
                              "Draw on the picture FILE (8 bits per pixel) instead of a made canvas: a converted "
                              "SOURCE is drawn over its picture, centred on it, scaled down to stay on it at every "
                              "angle unless --size is given; its colours take the nearest of FILE's palette entries "
                              "2 to 255 (a photo's in a GIF only).")),
       QStringLiteral("FILE")},
      {kAngle,
       said(QT_TRANSLATE_NOOP("ruota",
                              "The slider's position, a whole number from 1 to 255 (default 1), K/255 of a whole "
                              "turn (255: upright): the window's first frame, or the frame exported.")),
       QStringLiteral("K")},
      {kDegrees,
       said(QT_TRANSLATE_NOOP("ruota",
                              "The angle in degrees instead, any number, negative allowed (90: a quarter turn "
                              "anticlockwise, -30: 30 degrees clockwise): the window's first frame, or the frame "
                              "exported. Needs a SOURCE; not with --angle or --as-stored.")),
       QStringLiteral("D")},
      {kAsStored, said(QT_TRANSLATE_NOOP("ruota",
                                         "Take SOURCE's palette indices as they are, unconverted, and turn them as the "
                                         "shipped source turns, with the canvas's palette (a palette picture of at "
                                         "most 256x256)."))},
      {kExport,
       said(QT_TRANSLATE_NOOP("ruota",
                              "Write OUT, a .gif, a .webp or a .png, instead of opening the window; an OUT holding "
                              "%d or %0Nd (N from 1 to 9; %% for a percent sign) names a sequence of .png files, "
                              "one a frame numbered from 1.")),
       QStringLiteral("OUT")},
      {kSweep, said(QT_TRANSLATE_NOOP("ruota",
                                      "With --export to a .gif, a .webp or a sequence: all 306 frames of the automatic "
                                      "sweep (1, 6, ..., 251, 255, 254, ..., 1), looping forever."))},
      {kSpin, said(QT_TRANSLATE_NOOP("ruota",
                                     "With --export to a .gif, a .webp or a sequence: one whole turn at an even pace "
                                     "(angle indices 1, 2, ..., 255), anticlockwise as the slider turns, looping "
                                     "forever without a jump."))},
      {kStep,
       said(QT_TRANSLATE_NOOP("ruota",
                              "With --spin: every N-th angle index (1, 1 + N, ...), 255 / N frames; N divides 255: "
                              "1, 3, 5, 15, 17, 51 or 85 (default 1).")),
       QStringLiteral("N")},
      {kFrames,
       Text(QT_TRANSLATE_NOOP("ruota",
                              "With --spin: N frames at evenly spaced angles instead, a whole number from %1 to %2 "
                              "(frame i at i/N of a whole turn, the last upright). Needs a SOURCE; not with --step "
                              "or --as-stored."))
           .Arg(kLeastSpinFrames)
           .Arg(kMostSpinFrames)
           .In(language),
       QStringLiteral("N")},
      {kClockwise, said(QT_TRANSLATE_NOOP("ruota", "With --spin: turn clockwise, the same frames in reverse order."))},
      {kDelay,
       said(QT_TRANSLATE_NOOP("ruota",
                              "With --export to a .gif or a .webp: centiseconds each frame shows, 0 to 65535 "
                              "(default 2).")),
       QStringLiteral("CS")},
      {kQuality,
       said(QT_TRANSLATE_NOOP("ruota",
                              "With --export to a .webp: a photo's quality, a whole number from 0 (smallest) to "
                              "100 (best), default 90. A picture of up to 254 colours is written lossless, "
                              "exactly, whatever Q.")),
       QStringLiteral("Q")},
      {kSize,
       Text(QT_TRANSLATE_NOOP("ruota",
                              "Turn SOURCE at N pixels on its longer side, a whole number from %1 to %2, larger or "
                              "smaller than its own (default: its own size, up to %3). Needs a SOURCE; not with "
                              "--as-stored."))
           .Arg(kLeastTurnSide)
           .Arg(kLargestTurnSide)
           .Arg(kDefaultTurnSide)
           .In(language),
       QStringLiteral("N")},
      {kDither,
       said(QT_TRANSLATE_NOOP("ruota",
                              "Dither the GIF frames of a SOURCE of more than 254 colours (a photo) onto its "
                              "palette: each pixel's error in the reduced colours is spread to its neighbours "
                              "(Floyd-Steinberg), for smoother skies and skin, at the cost of a file up to about "
                              "half as large again. A picture of fewer colours is never dithered, and a line says "
                              "so. Needs a SOURCE and a .gif; not with --as-stored."))},
  };
}

// What a photo's spin takes in each format, in MB, as --help says it:
// Plasma's Autumn wallpaper turned at 512 x 320 (bench/webp_vs_gif.sh).
constexpr int kPhotoSpinGifMb = 22;
constexpr int kPhotoSpinWebpMb = 10;
constexpr int kPhotoSpinPngsMb = 80;

// Shared by ParseCommandLine and HelpText, so that the help shows the same options the parser
// accepts. It only declares and parses nothing; `language` affects the wording alone, never the
// names.
void Declare(QCommandLineParser& parser, const QList<QCommandLineOption>& options, const Language& language) {
  const Text description(
      QT_TRANSLATE_NOOP("ruota",
                        "Turns a picture under a slider, or writes the turn to a file.\n"
                        "\n"
                        "  ruota [--canvas FILE] [--angle K | --degrees D] [--size N] [--dither] [--as-stored] "
                        "[SOURCE]\n"
                        "      opens the window with SOURCE (any picture file) turning on its canvas;\n"
                        "      without SOURCE, the pictures shipped with the program.\n"
                        "  ruota --export OUT.gif [--angle K | --degrees D | --sweep] [--delay CS] [--canvas FILE] "
                        "[--size N] [--dither] [--as-stored] [SOURCE]\n"
                        "  ruota --export OUT.gif --spin [--step N | --frames N] [--clockwise] [--delay CS] "
                        "[--canvas FILE] [--size N] [--dither] [--as-stored] [SOURCE]\n"
                        "  ruota --export OUT.webp [--angle K | --degrees D | --sweep | --spin ...] "
                        "[--quality Q] [--delay CS] [--canvas FILE] [--size N] [--as-stored] [SOURCE]\n"
                        "  ruota --export OUT-%03d.png [--angle K | --degrees D | --sweep | --spin ...] "
                        "[--canvas FILE] [--size N] [--as-stored] [SOURCE]\n"
                        "  ruota --export OUT.png [--angle K | --degrees D] [--canvas FILE] [--size N] "
                        "[--as-stored] [SOURCE]\n"
                        "      writes the frame at K (or D degrees), or the whole sweep or one whole turn\n"
                        "      (a spin) as a looping GIF or WebP or as one PNG file a frame; needs no\n"
                        "      display.\n"
                        "\n"
                        "The formats, and what the spin of a photo of 512 x 320 pixels (255 frames)\n"
                        "takes in each:\n"
                        "  ruota --export spin.gif --spin photo.jpg\n"
                        "      a looping GIF, shown everywhere; 254 colours, no partial transparency:\n"
                        "      about %1 MB\n"
                        "  ruota --export spin.webp --spin photo.jpg\n"
                        "      a looping WebP, shown by browsers, chat programs and viewers; its own\n"
                        "      colours and alpha, lossy at --quality (90): about %2 MB\n"
                        "  ruota --export 'frames/spin-%03d.png' --spin photo.jpg\n"
                        "      frames/spin-001.png to frames/spin-255.png, for a video editor; its own\n"
                        "      colours and alpha, exactly: about %3 MB\n"
                        "  ruota --export frame.png --angle 40 photo.jpg\n"
                        "      the one frame at 40/255 of a turn, as the sequence's files are.\n"
                        "A picture of up to 254 colours keeps them exactly in all three; its WebP is\n"
                        "lossless, each frame exactly its GIF's, and no larger than the GIF.\n"
                        "\n"
                        "SOURCE is converted and turned about its centre, every pixel of it kept. A\n"
                        "picture of up to 254 colours (pixel art) keeps each of them exactly and turns\n"
                        "pixel by pixel: at rest it is the picture itself, at a quarter turn exactly\n"
                        "that, and in every frame every pixel lands once; fully or mostly transparent\n"
                        "pixels are background. A photo (more than 254 colours) turns smoothly in its\n"
                        "own colours, its transparency kept, and takes its best 254 colours in a GIF\n"
                        "(dithered with --dither). It is turned at its own size, up to 1024 pixels on\n"
                        "its longer side, or at the size --size asks for: scaled nearest neighbour, or\n"
                        "smoothly for a photo; the window scales it down further where its canvas\n"
                        "would not fit the screen. Without --canvas a canvas is made to fit it, with a\n"
                        "transparent background; on a --canvas it is drawn over the canvas's own\n"
                        "picture, centred."));
  // The three sizes fill %1, %2 and %3 in the order GIF, WebP, PNG sequence, so the Arg calls have
  // to keep that order.
  parser.setApplicationDescription(
      description.Arg(kPhotoSpinGifMb).Arg(kPhotoSpinWebpMb).Arg(kPhotoSpinPngsMb).In(language));
  parser.addOptions(options);
  const Text source = Text(QT_TRANSLATE_NOOP("ruota", "The picture to turn: %1.")).Arg(ReadableNames(Joined::kOr));
  // A positional argument declared here serves the help text only. The parser accepts any number
  // of them, which is why ParseCommandLine counts the sources itself.
  parser.addPositionalArgument(QStringLiteral("SOURCE"), source.In(language), QStringLiteral("[SOURCE]"));
}

// Reads a decimal count within low to high, both included. `value` is written only on success, so
// a refused text leaves the caller's default in place. With limits 1 and 255, "007" gives 7, while
// "0", "256", "+5", "5 " and "" are refused.
bool WholeNumber(const QString& text, int low, int high, int& value) {
  bool ok = false;
  // A number too large for an int also clears ok, so an overlong row of digits is refused here and
  // does not wrap round into the range.
  const int number = text.toInt(&ok, 10);
  // toInt takes a sign and spaces around; a count does not.
  if (!ok || text.isEmpty() || !text.front().isDigit() || !text.back().isDigit()) return false;
  if (number < low || number > high) return false;
  value = number;
  return true;
}

// A number written as a number ("90", "-30", "12.5", "1e2"), finite; no
// spaces around it.
bool RealNumber(const QString& text, double& value) {
  if (text.isEmpty() || text.front().isSpace() || text.back().isSpace()) return false;
  bool ok = false;
  const double number = text.toDouble(&ok);
  // The words "inf" and "nan" convert with ok set, so ok alone would let them through as angles.
  if (!ok || !std::isfinite(number)) return false;
  value = number;
  return true;
}

// Starts from a fresh CommandLine, so whatever was already stored when the error turned up is
// dropped. The helpers may therefore write a value first and refuse the combination afterwards.
CommandLine UsageError(Text error) {
  CommandLine line;
  line.mode = CommandLine::Mode::UsageError;
  line.error = std::move(error);
  return line;
}

// One letter gets one dash, a longer name two: "h" becomes "-h", "angle" becomes "--angle".
QString Dashed(const QString& name) { return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name; }

// The steps a spin may take, in words: "1, 3, ... or 85".
Text SpinStepsInWords() {
  QStringList steps;
  for (const int step : kSpinSteps) steps << QString::number(step);
  // takeLast() also removes the step from the list, so the join below covers the others only. It
  // needs a list that is not empty, and so at least one entry in kSpinSteps.
  const QString last = steps.takeLast();
  return Text(QT_TRANSLATE_NOOP("ruota", "%1 or %2")).Arg(steps.join(QStringLiteral(", "))).Arg(last);
}

// What is wrong with `option`, which asks for what only a converted SOURCE
// has, for `request`: nothing, or that it has none.
std::optional<Text> NeedsConverted(const TurnRequest& request, const QString& option) {
  // Asked before the missing SOURCE, so when both apply the message names the conflict with
  // --as-stored. Both tests read the request, which must already hold its source and its asStored
  // flag.
  if (request.asStored) {
    return Text(QT_TRANSLATE_NOOP("ruota", "%1 and %2 exclude each other")).Arg(Dashed(option)).Arg(Dashed(kAsStored));
  }
  if (request.ShippedSource()) return Text(QT_TRANSLATE_NOOP("ruota", "%1 needs a SOURCE")).Arg(Dashed(option));
  return std::nullopt;
}

// --degrees into `line`: what is wrong with it, or nothing.
std::optional<Text> TakeDegrees(const QCommandLineParser& parser, CommandLine& line) {
  // Not given is not an error: line.degrees stays empty, and FirstAngle falls back on the slider
  // position.
  if (!parser.isSet(kDegrees)) return std::nullopt;
  const Text excludes(QT_TRANSLATE_NOOP("ruota", "%1 and %2 exclude each other"));
  double degrees = 0;
  // The value is judged before the combinations, so "--degrees abc --angle 5" complains about
  // "abc". A negative value arrives whole because the parser takes the argument after the option
  // as its value even when it starts with a dash: "--degrees -30" gives -30.
  if (!RealNumber(parser.value(kDegrees), degrees)) {
    return Text(QT_TRANSLATE_NOOP("ruota", "%1 takes a number of degrees, not '%2'"))
        .Arg(Dashed(kDegrees))
        .Arg(QuotedWithinQuotes(parser.value(kDegrees)));
  }
  if (parser.isSet(kAngle)) return excludes.Arg(Dashed(kDegrees)).Arg(Dashed(kAngle));
  if (line.sweep) return excludes.Arg(Dashed(kSweep)).Arg(Dashed(kDegrees));
  // Asks the parser and not line.spin, which is still false at this point because ParseSpin runs
  // after this function. line.sweep, tested above, has already been set by the caller.
  if (parser.isSet(kSpin)) return excludes.Arg(Dashed(kSpin)).Arg(Dashed(kDegrees));
  if (std::optional<Text> error = NeedsConverted(line.request, kDegrees)) return error;
  // Stored last, once every check has passed. The field is an optional because 0 is a valid angle:
  // "--degrees 0" must stay distinct from no --degrees at all.
  line.degrees = degrees;
  return std::nullopt;
}

// --spin and the options that shape it into `line`; what is wrong with
// them, or nothing.
std::optional<Text> ParseSpin(const QCommandLineParser& parser, CommandLine& line) {
  // These two templates are filled in several times below; Arg is called on a const Text, so each
  // message starts from the unfilled wording.
  const Text excludes(QT_TRANSLATE_NOOP("ruota", "%1 and %2 exclude each other"));
  const Text needs(QT_TRANSLATE_NOOP("ruota", "%1 needs %2"));
  // Everything below tests line.spin, so it has to be set first, also when the result is false.
  // The clash of --spin with --degrees is missing here because TakeDegrees has already refused it.
  line.spin = parser.isSet(kSpin);
  if (line.spin && line.sweep) return excludes.Arg(Dashed(kSpin)).Arg(Dashed(kSweep));
  if (line.spin && parser.isSet(kAngle)) return excludes.Arg(Dashed(kSpin)).Arg(Dashed(kAngle));
  // The three shaping options are refused here without --spin. That is why the check for a missing
  // --export in ParseCommandLine can look at --spin alone and need not name --step, --frames or
  // --clockwise.
  if (!line.spin && parser.isSet(kStep)) return needs.Arg(Dashed(kStep)).Arg(Dashed(kSpin));
  if (!line.spin && parser.isSet(kClockwise)) return needs.Arg(Dashed(kClockwise)).Arg(Dashed(kSpin));
  if (!line.spin && parser.isSet(kFrames)) return needs.Arg(Dashed(kFrames)).Arg(Dashed(kSpin));
  if (parser.isSet(kFrames) && parser.isSet(kStep)) return excludes.Arg(Dashed(kFrames)).Arg(Dashed(kStep));
  // On success this stores the count in line.spinFrames, whose default of 0 stands for "no
  // --frames". ExportAngles relies on that to choose between even angles and slider positions, so
  // the least count allowed has to stay above 0.
  if (parser.isSet(kFrames) &&
      !WholeNumber(parser.value(kFrames), kLeastSpinFrames, kMostSpinFrames, line.spinFrames)) {
    return Text(QT_TRANSLATE_NOOP("ruota", "%1 takes a whole number from %2 to %3, not '%4'"))
        .Arg(Dashed(kFrames))
        .Arg(kLeastSpinFrames)
        .Arg(kMostSpinFrames)
        .Arg(QuotedWithinQuotes(parser.value(kFrames)));
  }
  if (parser.isSet(kFrames)) {
    // Evenly spaced angles mostly fall between slider positions: 4 frames stand at 1/4, 2/4, 3/4
    // and 4/4 of a turn, and 1/4 of 255 is 63.75. So the source must be one that can turn by any
    // angle.
    if (std::optional<Text> error = NeedsConverted(line.request, kFrames)) return error;
  }
  // Two tests in order: WholeNumber stores the number, then IsSpinStep judges it. For "7" the
  // range test passes and spinStep becomes 7, then the second test refuses it because 7 does not
  // divide 255. The 7 left in the line does no harm, since UsageError builds a new one.
  if (parser.isSet(kStep) && (!WholeNumber(parser.value(kStep), 1, 255, line.spinStep) || !IsSpinStep(line.spinStep))) {
    return Text(QT_TRANSLATE_NOOP("ruota", "%1 takes %2 (a divisor of 255), not '%3'"))
        .Arg(Dashed(kStep))
        .Arg(SpinStepsInWords())
        .Arg(QuotedWithinQuotes(parser.value(kStep)));
  }
  line.clockwise = parser.isSet(kClockwise);
  return std::nullopt;
}

// --size N into the request: what is wrong with it, or nothing.
std::optional<Text> TakeSize(const QCommandLineParser& parser, TurnRequest& request) {
  // Without --size the request keeps the size it was built with, and the checks on SOURCE do not
  // apply.
  if (!parser.isSet(kSize)) return std::nullopt;
  const QString value = parser.value(kSize);
  // The number goes straight into the request, before the combinations are checked; a refusal
  // below discards the request together with the line.
  if (!WholeNumber(value, kLeastTurnSide, kLargestTurnSide, request.size.longerSide)) {
    return Text(QT_TRANSLATE_NOOP("ruota", "%1 takes a whole number from %2 to %3, not '%4'"))
        .Arg(Dashed(kSize))
        .Arg(kLeastTurnSide)
        .Arg(kLargestTurnSide)
        .Arg(QuotedWithinQuotes(value));
  }
  // The same two refusals, in the same order and words, as in NeedsConverted, so the two places
  // should change together.
  if (request.asStored) {
    return Text(QT_TRANSLATE_NOOP("ruota", "%1 and %2 exclude each other")).Arg(Dashed(kSize)).Arg(Dashed(kAsStored));
  }
  if (request.ShippedSource()) return Text(QT_TRANSLATE_NOOP("ruota", "%1 needs a SOURCE")).Arg(Dashed(kSize));
  return std::nullopt;
}

// --dither into the request: what is wrong with it, or nothing.
std::optional<Text> TakeDither(const QCommandLineParser& parser, TurnRequest& request) {
  // Only the source is checked here, because the output format is not known yet. ParseCommandLine
  // compares the flag with the format once it has read --export; without --export the flag is
  // accepted for the window.
  request.dither = parser.isSet(kDither);
  if (!request.dither) return std::nullopt;
  if (request.asStored) {
    return Text(QT_TRANSLATE_NOOP("ruota", "%1 and %2 exclude each other")).Arg(Dashed(kDither)).Arg(Dashed(kAsStored));
  }
  if (request.ShippedSource()) return Text(QT_TRANSLATE_NOOP("ruota", "%1 needs a SOURCE")).Arg(Dashed(kDither));
  return std::nullopt;
}

// The option `argument` names ("--angle", "-angle", "--angle=5"), when it
// is one of those declared; empty otherwise.
QString OptionNamed(const QList<QCommandLineOption>& options, const QString& argument, bool& withValue) {
  // A lone "-" counts as a positional argument and "--" ends the options, so neither names an
  // option. This return leaves withValue untouched, and the caller sets it to false before each
  // call.
  if (!argument.startsWith('-') || argument == QStringLiteral("-") || argument == QStringLiteral("--")) return {};
  QString name = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
  const qsizetype assign = name.indexOf('=');
  // An equals sign counts even with nothing after it: "--angle=" has a value, the empty one, and
  // so is not reported as lacking one.
  withValue = assign >= 0;
  if (withValue) name.truncate(assign);
  for (const QCommandLineOption& option : options) {
    if (option.names().contains(name)) return name;
  }
  return {};
}

// What is wrong with a command line the parser refused, in the program's
// words. Qt 6.4 names unknown options in its state; the two other failures
// of its parse, a value missing after the last argument and a value given to
// an option that takes none, it states only in its errorText(), so they are
// found here in the arguments, against the options declared. Any other
// failure keeps Qt's own words.
Text ParseError(const QCommandLineParser& parser, const QList<QCommandLineOption>& options,
                const QStringList& arguments) {
  // Checked first, so an unknown option is reported even when a value is missing as well. Only the
  // first unknown name is given.
  const QStringList unknown = parser.unknownOptionNames();
  if (!unknown.isEmpty()) {
    return Text(QT_TRANSLATE_NOOP("ruota", "unknown option '%1'")).Arg(QuotedWithinQuotes(Dashed(unknown.front())));
  }
  const auto takesValue = [&options](const QString& name) {
    for (const QCommandLineOption& option : options) {
      // A declared value name is what makes an option take a value, so this agrees with the way
      // the parser read the same list.
      if (option.names().contains(name)) return !option.valueName().isEmpty();
    }
    return false;
  };
  // Retraces the parser's walk: it skips the program's name at index 0 and stops at "--", after
  // which everything is positional.
  for (qsizetype n = 1; n < arguments.size() && arguments[n] != QStringLiteral("--"); ++n) {
    bool withValue = false;
    const QString name = OptionNamed(options, arguments[n], withValue);
    // Positional arguments and names that were not declared are passed over; neither can be the
    // failure looked for here.
    if (name.isEmpty()) continue;
    if (withValue && !takesValue(name)) {
      return Text(QT_TRANSLATE_NOOP("ruota", "option '%1' takes no value")).Arg(Dashed(name));
    }
    if (!withValue && takesValue(name)) {
      // A value can be missing only at the very end, since any argument that follows is taken as
      // the value. "--angle" as the last word is an error here, whereas "--angle --sweep" parses
      // with "--sweep" as the angle and is refused later by WholeNumber.
      if (n + 1 == arguments.size()) {
        return Text(QT_TRANSLATE_NOOP("ruota", "option '%1' needs a value")).Arg(Dashed(name));
      }
      // Without this step a value that looks like an option would be judged as one: in "--canvas
      // --sweep=1 --angle" the blame would fall on --sweep, though the real failure is the missing
      // value after --angle.
      ++n;  // its value, whatever it looks like
    }
  }
  // Fitted to the program's own messages, which start in lower case and end without a full stop.
  // The check for an empty text guards the access to its first character.
  QString text = parser.errorText();
  if (text.endsWith('.')) text.chop(1);
  if (!text.isEmpty()) text[0] = text[0].toLower();
  return Text::Verbatim(text);
}

}  // namespace

// Checks run from the general to the particular: syntax, help and version, SOURCE and canvas,
// angles, then the output and what depends on its format. Only the first problem is reported, so
// moving a check changes which message the user sees, and several also need fields set by an
// earlier one.
CommandLine ParseCommandLine(const QStringList& arguments) {
  CommandLine line;
  // The defaults of CommandLine already describe a plain start: window mode, position 1, no
  // SOURCE. The test also covers a list that is entirely empty.
  if (arguments.size() <= 1) return line;
  QCommandLineParser parser;
  // The options' names and values alone count here: their help, in English,
  // is never shown.
  const QList<QCommandLineOption> options = Options(Language());
  Declare(parser, options, Language());
  // parse() only reports failure, whereas process() would print a message and end the program by
  // itself. A malformed line wins over --help: with an unknown option beside it, the error is what
  // comes back.
  if (!parser.parse(arguments)) return UsageError(ParseError(parser, options, arguments));
  // The short name counts too, as isSet() knows both names of an option. Help comes before the
  // checks of values, so "--help --angle 999" still shows the help, and it wins over --version
  // when both are given.
  if (parser.isSet(kHelp)) {
    line.mode = CommandLine::Mode::Help;
    return line;
  }
  if (parser.isSet(kVersion)) {
    line.mode = CommandLine::Mode::Version;
    return line;
  }

  const QStringList sources = parser.positionalArguments();
  if (sources.size() > 1) {
    return UsageError(Text(QT_TRANSLATE_NOOP("ruota", "one SOURCE at a time, not %1")).Arg(sources.size()));
  }
  // An empty name names no file: not the shipped pair, not the current directory.
  TurnRequest& request = line.request;
  if (!sources.isEmpty()) request.source = sources.front();
  if (!sources.isEmpty() && request.source.isEmpty()) {
    return UsageError(Text(QT_TRANSLATE_NOOP("ruota", "SOURCE needs a file, not ''")));
  }
  if (parser.isSet(kCanvas)) request.canvas = parser.value(kCanvas);
  // "--canvas=" and an empty argument after --canvas both satisfy the parser, so the empty name
  // has to be caught here.
  if (parser.isSet(kCanvas) && request.canvas.isEmpty()) {
    return UsageError(Text(QT_TRANSLATE_NOOP("ruota", "option '%1' needs a file")).Arg(Dashed(kCanvas)));
  }
  // Must come after the source is stored and before TakeSize, TakeDither, TakeDegrees and
  // ParseSpin, which all compare their options with these two fields.
  request.asStored = parser.isSet(kAsStored);
  if (std::optional<Text> error = TakeSize(parser, request)) return UsageError(std::move(*error));
  if (std::optional<Text> error = TakeDither(parser, request)) return UsageError(std::move(*error));
  // Set ahead of TakeDegrees and ParseSpin, which read line.sweep to refuse a second way of
  // choosing the angles.
  line.sweep = parser.isSet(kSweep);
  // When --angle is missing the test stops at isSet(), and line.angle keeps its default of 1. When
  // the option is repeated, value() gives the last one: "--angle 5 --angle 9" means 9.
  if (parser.isSet(kAngle) && !WholeNumber(parser.value(kAngle), 1, 255, line.angle)) {
    return UsageError(Text(QT_TRANSLATE_NOOP("ruota", "%1 takes a whole number from %2 to %3, not '%4'"))
                          .Arg(Dashed(kAngle))
                          .Arg(1)
                          .Arg(255)
                          .Arg(QuotedWithinQuotes(parser.value(kAngle))));
  }
  if (line.sweep && parser.isSet(kAngle)) {
    return UsageError(
        Text(QT_TRANSLATE_NOOP("ruota", "%1 and %2 exclude each other")).Arg(Dashed(kSweep)).Arg(Dashed(kAngle)));
  }
  if (std::optional<Text> error = TakeDegrees(parser, line)) return UsageError(std::move(*error));
  if (std::optional<Text> error = ParseSpin(parser, line)) return UsageError(std::move(*error));

  // Without --export the result is the window, and options that only shape an output file are
  // refused, not ignored. With several of them present, the first in this order is named.
  if (!parser.isSet(kExport)) {
    const Text needsExport = Text(QT_TRANSLATE_NOOP("ruota", "%1 needs %2"));
    if (line.sweep) return UsageError(needsExport.Arg(Dashed(kSweep)).Arg(Dashed(kExport)));
    if (line.spin) return UsageError(needsExport.Arg(Dashed(kSpin)).Arg(Dashed(kExport)));
    if (parser.isSet(kDelay)) return UsageError(needsExport.Arg(Dashed(kDelay)).Arg(Dashed(kExport)));
    if (parser.isSet(kQuality)) return UsageError(needsExport.Arg(Dashed(kQuality)).Arg(Dashed(kExport)));
    line.mode = CommandLine::Mode::Window;
    return line;
  }
  line.mode = CommandLine::Mode::Export;
  line.output = parser.value(kExport);
  // The parser is content with "--export=", so the empty name is refused before it is read as a
  // pattern.
  if (line.output.isEmpty()) {
    return UsageError(Text(QT_TRANSLATE_NOOP("ruota", "option '%1' needs a file")).Arg(Dashed(kExport)));
  }
  const SequenceName name = SequenceName::Parse(line.output);
  // A faulty pattern carries its own explanation, which becomes the error as it stands.
  if (name.GetKind() == SequenceName::Kind::kInvalid) return UsageError(name.Reason());
  const std::optional<CommandLine::Format> format = ExportFormatOf(name.Name());
  // The test for a missing format has to come first, since the right-hand side reads *format. A
  // sequence must be of .png files: "spin-%03d.gif" has a known format and is still refused, with
  // the wording for sequences.
  if (!format || (name.GetKind() == SequenceName::Kind::kSequence && *format != CommandLine::Format::Png)) {
    return UsageError(Text(name.GetKind() == SequenceName::Kind::kSequence
                               ? QT_TRANSLATE_NOOP("ruota", "%1 writes a sequence of .png files, not '%2'")
                               : QT_TRANSLATE_NOOP("ruota", "%1 writes a .gif, a .webp or a .png file, not '%2'"))
                          .Arg(Dashed(kExport))
                          .Arg(QuotedWithinQuotes(line.output)));
  }
  // A name without a frame number is the file's own, each %% in it a
  // percent sign; a sequence's keeps its pattern.
  line.format = name.GetKind() == SequenceName::Kind::kSequence ? CommandLine::Format::PngSequence : *format;
  // For a single file the output becomes the decoded name, so "100%%.gif" is written as
  // "100%.gif". A sequence must keep its pattern, from which the name of each frame is made.
  if (line.format != CommandLine::Format::PngSequence) line.output = name.Name();
  // Two separate questions: onePng is about room for just one frame, which rules out --sweep and
  // --spin; pngs covers the sequence as well and rules out --dither and --delay.
  const bool onePng = line.format == CommandLine::Format::Png;
  const bool pngs = onePng || line.format == CommandLine::Format::PngSequence;
  if (onePng && line.sweep) {
    return UsageError(Text(QT_TRANSLATE_NOOP("ruota", "%1 writes a .gif, a .webp or a sequence, not a single .png"))
                          .Arg(Dashed(kSweep)));
  }
  if (onePng && line.spin) {
    return UsageError(Text(QT_TRANSLATE_NOOP("ruota", "%1 writes a .gif, a .webp or a sequence, not a single .png"))
                          .Arg(Dashed(kSpin)));
  }
  // A PNG frame is never dithered: a photo's keeps its own colours, over a
  // given canvas too, and a picture of fewer colours never is; nor is a
  // WebP's. Only a GIF has a dither to do.
  if (line.request.dither && pngs) {
    return UsageError(Text(QT_TRANSLATE_NOOP("ruota", "%1 needs a .gif: a .png frame keeps a photo's own colours"))
                          .Arg(Dashed(kDither)));
  }
  if (line.request.dither && line.format == CommandLine::Format::Webp) {
    return UsageError(
        Text(QT_TRANSLATE_NOOP("ruota", "%1 needs a .gif: a .webp keeps a photo's own colours")).Arg(Dashed(kDither)));
  }
  if (parser.isSet(kDelay)) {
    // Refused before the value is read, so with a PNG output a bad number after --delay is never
    // mentioned.
    if (pngs) return UsageError(Text(QT_TRANSLATE_NOOP("ruota", "%1 needs a .gif or a .webp")).Arg(Dashed(kDelay)));
    // 65535 is the most that a GIF's 16-bit delay field can hold, which counts in hundredths of a
    // second. 0 is allowed.
    if (!WholeNumber(parser.value(kDelay), 0, 65535, line.delayCentiseconds)) {
      return UsageError(Text(QT_TRANSLATE_NOOP("ruota", "%1 takes a whole number from %2 to %3, not '%4'"))
                            .Arg(Dashed(kDelay))
                            .Arg(0)
                            .Arg(65535)
                            .Arg(QuotedWithinQuotes(parser.value(kDelay))));
    }
  }
  if (parser.isSet(kQuality)) {
    // As with --delay, the format is judged before the number, so "--quality 300" with a .gif
    // reports the format and not the range.
    if (line.format != CommandLine::Format::Webp) {
      return UsageError(Text(QT_TRANSLATE_NOOP("ruota", "%1 needs a .webp")).Arg(Dashed(kQuality)));
    }
    if (!WholeNumber(parser.value(kQuality), 0, 100, line.quality)) {
      return UsageError(Text(QT_TRANSLATE_NOOP("ruota", "%1 takes a whole number from %2 to %3, not '%4'"))
                            .Arg(Dashed(kQuality))
                            .Arg(0)
                            .Arg(100)
                            .Arg(QuotedWithinQuotes(parser.value(kQuality))));
    }
  }
  return line;
}

// Tests whether degrees were given, not their value, so 0 degrees counts as an angle. The window's
// start and a single exported frame both come from here.
FrameAngle FirstAngle(const CommandLine& line) {
  return line.degrees ? FrameAngle::Degrees(*line.degrees) : FrameAngle::Position(line.angle);
}

// Expects a line that ParseCommandLine accepted, where at most one way of choosing angles is set.
// One angle is one frame, in the order they are written.
std::vector<FrameAngle> ExportAngles(const CommandLine& line) {
  // --frames comes first because line.spin is true here as well; tested later, the count would be
  // ignored and slider positions used in its place.
  if (line.spin && line.spinFrames > 0) return SpinAngles(line.spinFrames, line.clockwise);
  std::vector<FrameAngle> angles;
  if (line.spin) {
    // The number of frames is 255 divided by the step: a step of 85 gives the positions 1, 86 and
    // 171, three frames.
    for (const int16_t position : SpinPositions(line.spinStep, line.clockwise)) {
      angles.push_back(FrameAngle::Position(position));
    }
  } else if (line.sweep) {
    // The sweep mixes two paces: 1, 6, ..., 251 makes 51 frames and 255 down to 1 another 255,
    // together 306.
    for (const int16_t position : SweepPositions()) angles.push_back(FrameAngle::Position(position));
  } else {
    angles.push_back(FirstAngle(line));
  }
  return angles;
}

// Builds a parser only to format its help and never parses with it, so the text does not depend on
// the arguments given. Options and description must receive the same language, or the two halves
// of the help would differ.
QString HelpText(const Language& language) {
  QCommandLineParser parser;
  Declare(parser, Options(language), language);
  return parser.helpText();
}
