// A frame sequence's names, as ffmpeg names image sequences, and its files
// written as one: exactly the frames asked for, named from 1; an input
// among the names refused before anything is written; a failure on the
// way, in putting them in place, or a cancel, leaving nothing of the
// sequence and every older file as it was.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <map>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "sequence_name.h"
#include "sequence_output.h"

namespace {

using Kind = SequenceName::Kind;

struct NameCase {
  const char* name;
  const char* given;
  Kind kind;
  // kOneFile: the file; kSequence: frames 1, 12 and 1234; kInvalid: a part
  // of the reason.
  std::vector<const char*> expected;
};

class Names : public testing::TestWithParam<NameCase> {};

TEST_P(Names, AreReadAsFfmpegReadsThem) {
  const NameCase& c = GetParam();
  const SequenceName name = SequenceName::Parse(QString::fromUtf8(c.given));
  ASSERT_EQ(name.GetKind(), c.kind) << name.Reason().English().toStdString();
  switch (c.kind) {
    case Kind::kOneFile:
      EXPECT_EQ(name.Name(), QString::fromUtf8(c.expected.front()));
      break;
    case Kind::kSequence:
      EXPECT_EQ(name.Frame(1), QString::fromUtf8(c.expected[0]));
      EXPECT_EQ(name.Frame(12), QString::fromUtf8(c.expected[1]));
      EXPECT_EQ(name.Frame(1234), QString::fromUtf8(c.expected[2]));
      break;
    case Kind::kInvalid:
      EXPECT_TRUE(name.Reason().English().contains(QString::fromUtf8(c.expected.front())))
          << name.Reason().English().toStdString();
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sequence, Names,
    testing::Values(NameCase{"plain", "out/turn.png", Kind::kOneFile, {"out/turn.png"}},
                    NameCase{"percent_doubled", "out/100%%.png", Kind::kOneFile, {"out/100%.png"}},
                    NameCase{"number",
                             "out/turn-%d.png",
                             Kind::kSequence,
                             {"out/turn-1.png", "out/turn-12.png", "out/turn-1234.png"}},
                    NameCase{"digits",
                             "out/turn-%03d.png",
                             Kind::kSequence,
                             {"out/turn-001.png", "out/turn-012.png", "out/turn-1234.png"}},
                    NameCase{"percents_around", "%%%01d%%", Kind::kSequence, {"%1%", "%12%", "%1234%"}},
                    NameCase{"width_without_zero", "turn-%3d.png", Kind::kInvalid, {"'%3d'"}},
                    NameCase{"width_past_9", "turn-%010d.png", Kind::kInvalid, {"'%010d'"}},
                    NameCase{"lone_percent", "50%.png", Kind::kInvalid, {"'%.'"}},
                    NameCase{"percent_at_the_end", "turn%", Kind::kInvalid, {"'%'"}},
                    NameCase{"other_conversion", "turn-%s.png", Kind::kInvalid, {"'%s'"}},
                    NameCase{"two_numbers", "%d-%03d.png", Kind::kInvalid, {"more than one frame number"}},
                    NameCase{"number_in_a_folder", "run%d/turn.png", Kind::kInvalid, {"folder"}}),
    [](const testing::TestParamInfo<NameCase>& row) { return std::string(row.param.name); });

// Every entry of a folder, hidden ones too, with its bytes ("<dir>" for a
// folder, "-> target" for a link).
std::map<QString, QByteArray> Listing(const QString& folder) {
  std::map<QString, QByteArray> entries;
  for (const QFileInfo& entry :
       QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    QByteArray content;
    if (entry.isSymLink()) {
      content = "-> " + entry.symLinkTarget().toUtf8();
    } else if (entry.isDir()) {
      content = "<dir>";
    } else {
      QFile file(entry.filePath());
      content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    entries[entry.fileName()] = content;
  }
  return entries;
}

void Put(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray FrameBytes(int number) { return "frame " + QByteArray::number(number); }

TEST(SequenceOutput, WritesExactlyTheFramesAskedForNamedFromOne) {
  QTemporaryDir dir;
  const QString folder = dir.filePath("frames");
  ASSERT_TRUE(QDir().mkpath(folder));
  // An older frame, a name that links to a file elsewhere, and a file past
  // the sequence's end.
  Put(folder + "/turn-005.png", "older");
  Put(dir.filePath("elsewhere.png"), "older");
  ASSERT_TRUE(QFile::link(dir.filePath("elsewhere.png"), folder + "/turn-002.png"));
  Put(folder + "/turn-013.png", "not of this sequence");

  SequenceOutput output(SequenceName::Parse(folder + "/turn-%03d.png"));
  ASSERT_FALSE(output.Open({dir.filePath("source.png")}, 12));
  int64_t bytes = 0;
  for (int n = 1; n <= 12; ++n) {
    ASSERT_FALSE(output.WriteNext(FrameBytes(n)));
    bytes += FrameBytes(n).size();
  }
  const std::optional<TurnFailure> failure = output.Commit();
  ASSERT_FALSE(failure) << failure->Message().English().toStdString();
  EXPECT_EQ(output.Frames(), 12);
  EXPECT_EQ(output.Bytes(), bytes);

  std::map<QString, QByteArray> expected;
  for (int n = 1; n <= 12; ++n) expected[QStringLiteral("turn-%1.png").arg(n, 3, 10, QLatin1Char('0'))] = FrameBytes(n);
  expected["turn-002.png"] = "-> " + dir.filePath("elsewhere.png").toUtf8();
  expected["turn-013.png"] = "not of this sequence";
  EXPECT_EQ(Listing(folder), expected);
  EXPECT_EQ(Listing(dir.path())["elsewhere.png"], FrameBytes(2)) << "a link is written through";
}

TEST(SequenceOutput, RefusesAnInputAmongItsNamesBeforeWritingAnything) {
  QTemporaryDir dir;
  Put(dir.filePath("f-3.png"), "the source");
  // The input by another name: a hard link.
  ASSERT_EQ(::link(QFile::encodeName(dir.filePath("f-3.png")).constData(),
                   QFile::encodeName(dir.filePath("source.png")).constData()),
            0);
  const auto before = Listing(dir.path());
  SequenceOutput output(SequenceName::Parse(dir.filePath("f-%d.png")));
  const std::optional<TurnFailure> failure = output.Open({dir.filePath("canvas.png"), dir.filePath("source.png")}, 5);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind, TurnFailure::Kind::kIsAnInput);
  EXPECT_EQ(failure->path, dir.filePath("f-3.png"));
  EXPECT_EQ(Listing(dir.path()), before);
}

// Runs `write` with the size of any file this process writes limited to
// `bytes`, as a full disk would stop it.
void WithFilesUpTo(rlim_t bytes, const std::function<void()>& write) {
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit limited = before;
  limited.rlim_cur = bytes;
  const auto signal = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  write();
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, signal);
}

struct Fault {
  const char* name;
  // What goes wrong, and where: the failure's kind and frame, or none for a
  // cancel. Runs on a sequence of 5 frames in `folder`, "turn-%d.png",
  // whose first two names hold older files.
  std::function<std::optional<TurnFailure>(SequenceOutput&, const QString& folder)> run;
  std::optional<int> failedFrame;
};

class Faults : public testing::TestWithParam<Fault> {};

TEST_P(Faults, LeaveNothingOfTheSequenceAndTheOlderFilesAsTheyWere) {
  QTemporaryDir dir;
  Put(dir.filePath("turn-1.png"), "older 1");
  Put(dir.filePath("turn-2.png"), "older 2");
  auto before = Listing(dir.path());
  std::optional<TurnFailure> failure;
  {
    SequenceOutput output(SequenceName::Parse(dir.filePath("turn-%d.png")));
    failure = GetParam().run(output, dir.path());
  }
  if (GetParam().failedFrame) {
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, TurnFailure::Kind::kCannotWrite);
    EXPECT_EQ(failure->path, dir.filePath(QStringLiteral("turn-%1.png").arg(*GetParam().failedFrame)));
  } else {
    EXPECT_FALSE(failure);
  }
  // What the fault itself left, a folder by a frame's name, stays.
  const auto after = Listing(dir.path());
  for (const auto& [name, bytes] : after) {
    if (bytes == "<dir>") before[name] = bytes;
  }
  EXPECT_EQ(after, before);
}

std::optional<TurnFailure> WriteAll(SequenceOutput& output, int frames) {
  if (std::optional<TurnFailure> failure = output.Open({}, 5)) return failure;
  for (int n = 1; n <= frames; ++n) {
    if (std::optional<TurnFailure> failure = output.WriteNext(FrameBytes(n).repeated(n == 3 ? 1000 : 1))) {
      return failure;
    }
  }
  return std::nullopt;
}

INSTANTIATE_TEST_SUITE_P(
    Sequence, Faults,
    testing::Values(Fault{"a_name_is_a_folder",
                          [](SequenceOutput& output, const QString& folder) {
                            QDir(folder).mkdir("turn-3.png");
                            return WriteAll(output, 5);
                          },
                          3},
                    Fault{"the_disk_fills_at_the_third_frame",
                          [](SequenceOutput& output, const QString&) {
                            std::optional<TurnFailure> failure;
                            WithFilesUpTo(4000, [&] { failure = WriteAll(output, 5); });
                            return failure;
                          },
                          3},
                    Fault{"a_name_becomes_a_folder_before_the_end",
                          [](SequenceOutput& output, const QString& folder) {
                            if (std::optional<TurnFailure> failure = WriteAll(output, 5)) return failure;
                            QDir(folder).mkdir("turn-4.png");
                            return output.Commit();
                          },
                          4},
                    // Frames 1 to 3 are in place when the fourth cannot be: they go,
                    // and the older files come back.
                    Fault{"a_frame_is_taken_away_before_the_end",
                          [](SequenceOutput& output, const QString& folder) {
                            if (std::optional<TurnFailure> failure = WriteAll(output, 5)) return failure;
                            for (const QString& name :
                                 QDir(folder).entryList({"turn-4.png.*"}, QDir::Files | QDir::Hidden)) {
                              QFile::remove(folder + "/" + name);
                            }
                            return output.Commit();
                          },
                          4},
                    Fault{"cancelled",
                          [](SequenceOutput& output, const QString&) {
                            std::optional<TurnFailure> failure = WriteAll(output, 3);
                            output.Discard();
                            return failure;
                          },
                          std::nullopt},
                    Fault{"dropped_unfinished",
                          [](SequenceOutput& output, const QString&) { return WriteAll(output, 4); }, std::nullopt}),
    [](const testing::TestParamInfo<Fault>& row) { return std::string(row.param.name); });

}  // namespace
