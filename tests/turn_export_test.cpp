// The export as the window calls it, without the command line: its
// progress, its cancelling, a canvas the remap would refuse, and the frames
// of a converted source, which the wide turn draws.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "load_turn.h"
#include "picture.h"
#include "picture_conversion.h"
#include "sweep_positions.h"
#include "turn_export.h"
#include "turn_frames.h"

namespace {

struct Pair {
  std::unique_ptr<Picture> canvas = Picture::Create(40, 40, 8);
  std::unique_ptr<Picture> source = Picture::Create(20, 20, 8);
  Pair() {
    for (int y = 0; y < 20; ++y) std::fill(source->Row(y) + 3, source->Row(y) + 15, static_cast<uint8_t>(2 + y));
  }
};

TEST(TurnExport, ReportsEveryFrameAndLeavesNoFileWhenCancelled) {
  QTemporaryDir dir;
  Pair pair;
  const TurnOrigin origin;
  TurnExport job;
  job.output = dir.filePath("turn.gif");
  const auto sweep = SweepPositions();
  job.positions.assign(sweep.begin(), sweep.end());

  std::vector<int> seen;
  ExportOutcome outcome = ExportTurn(*pair.canvas, *pair.source, origin, job, [&seen](int done, int total) {
    EXPECT_EQ(total, 306);
    seen.push_back(done);
    return done < 100;
  });
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_FALSE(outcome.written);
  EXPECT_FALSE(outcome.failure);
  EXPECT_EQ(seen.size(), 100u);
  EXPECT_EQ(seen.back(), 100);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

  seen.clear();
  outcome = ExportTurn(*pair.canvas, *pair.source, origin, job, [&seen](int done, int) {
    seen.push_back(done);
    return true;
  });
  EXPECT_TRUE(outcome.written) << outcome.failure->Message().English().toStdString();
  EXPECT_EQ(seen.size(), 306u);
  EXPECT_TRUE(QFileInfo(job.output).size() > 0);
}

TEST(TurnExport, RefusesACanvasOfAnotherDepthWithTheRemapsWordsBeforeOpeningTheFile) {
  QTemporaryDir dir;
  Pair pair;
  std::unique_ptr<Picture> deep = Picture::Create(40, 40, 32);
  TurnOrigin origin;
  origin.canvasPath = dir.filePath("canvas.png");
  TurnExport job;
  job.output = dir.filePath("frame.png");
  job.format = TurnExport::Format::Png;
  const ExportOutcome outcome = ExportTurn(*deep, *pair.source, origin, job);
  EXPECT_FALSE(outcome.written);
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(outcome.failure->kind, TurnFailure::Kind::kNotEightBit);
  EXPECT_EQ(outcome.failure->Message().English(), dir.filePath("canvas.png") + QStringLiteral(": 8-bit bitmaps only"));
  EXPECT_FALSE(QFileInfo::exists(job.output));
}

// Where the tables of 256 entries hold a converted source, the wide turn
// that now draws it draws what they drew, frame for frame over the whole
// canvas memory: a small picture of one's own exports as it always did.
TEST(TurnFrames, OfAConvertedSourceTheTablesOf256HoldAreTheirFrames) {
  for (const QSize size : {QSize(200, 150), QSize(31, 97), QSize(1, 1), QSize(238, 238)}) {
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
      for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb(x * 255 / size.width(), y * 3 % 256, 90));
    }
    const ConvertedPicture converted = ConvertForTurn(image, nullptr);
    ASSERT_LE(converted.source->Width(), 256);
    TurnFrames wide(*converted.canvas, *converted.source, true);
    TurnFrames narrow(*converted.canvas, *converted.source, false);
    const Picture& wideCanvas = wide.Canvas();
    const Picture& narrowCanvas = narrow.Canvas();
    for (int16_t position = 1; position <= 255; ++position) {
      ASSERT_TRUE(wide.Draw(position) && narrow.Draw(position));
      ASSERT_TRUE(std::equal(wideCanvas.Bits(), wideCanvas.Bits() + wideCanvas.ByteCount(), narrowCanvas.Bits()))
          << size.width() << "x" << size.height() << " at " << position;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
