// The export as the window calls it, without the command line: its
// progress, its cancelling, a canvas the remap would refuse; and the
// pipeline that draws a file's frames on several threads, in order.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <mutex>
#include <numeric>
#include <stdexcept>
#include <vector>

#include "frame_pipeline.h"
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
  job.angles.clear();
  for (const int16_t position : SweepPositions()) job.angles.push_back(FrameAngle::Position(position));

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

// Frames drawn on several threads are taken in their order, each once, and
// no more of them are drawn ahead than there are slots; one stopped takes
// no frame after it, and an exception in a drawing thread reaches the
// caller once every thread has ended.
TEST(FramePipeline, TakesEveryFrameInOrderWithFewInFlight) {
  struct Case {
    const char* name;
    int workers;
    int frameSlots;
    int stopAt;   // the frame whose take stops it; -1: none
    int throwAt;  // the frame whose drawing throws; -1: none
  };
  for (const Case& c :
       {Case{"one_thread", 1, 1, -1, -1}, Case{"threads", 6, 8, -1, -1}, Case{"as_many_slots", 4, 4, -1, -1},
        Case{"stopped", 5, 7, 40, -1}, Case{"thrown", 5, 7, -1, 33}}) {
    constexpr int kFrames = 300;
    std::mutex mutex;
    std::vector<int> slotOf(kFrames, -1);
    std::vector<int> taken;
    int drawnAhead = 0, mostAhead = 0;
    FramePipeline pipeline;
    pipeline.frames = kFrames;
    pipeline.workers = c.workers;
    pipeline.frameSlots = c.frameSlots;
    pipeline.draw = [&](int, int slot, int frame) {
      if (frame == c.throwAt) throw std::runtime_error("drawn badly");
      const std::lock_guard<std::mutex> lock(mutex);
      slotOf[static_cast<size_t>(frame)] = slot;
      mostAhead = std::max(mostAhead, ++drawnAhead);
    };
    pipeline.take = [&](int slot, int frame) {
      const std::lock_guard<std::mutex> lock(mutex);
      EXPECT_EQ(slot, slotOf[static_cast<size_t>(frame)]) << c.name;
      --drawnAhead;
      taken.push_back(frame);
      return frame != c.stopAt;
    };
    bool whole = false;
    bool thrown = false;
    try {
      whole = RunFramePipeline(pipeline);
    } catch (const std::runtime_error&) {
      thrown = true;
    }
    EXPECT_EQ(thrown, c.throwAt >= 0) << c.name;
    EXPECT_EQ(whole, c.stopAt < 0 && c.throwAt < 0) << c.name;
    const int last = c.stopAt >= 0 ? c.stopAt : c.throwAt >= 0 ? c.throwAt - 1 : kFrames - 1;
    std::vector<int> inOrder(static_cast<size_t>(last + 1));
    std::iota(inOrder.begin(), inOrder.end(), 0);
    if (c.throwAt >= 0) {
      ASSERT_LE(taken.size(), inOrder.size()) << c.name;
      inOrder.resize(taken.size());
    }
    EXPECT_EQ(taken, inOrder) << c.name;
    EXPECT_LE(mostAhead, std::max(c.frameSlots, 1)) << c.name;
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
