#pragma once
// The frames of a file drawn on several threads at once and handed on in
// their order, a few at a time: each frame is drawn into a slot, one of a
// small number the caller holds (a few more than the threads), and a slot
// is drawn into again only once the frame in it has been handed on. So the
// frames in flight, and the memory they take, stay bounded whatever their
// number, and the file is the same, byte for byte, however many threads
// draw it.
//
//   draw(worker, slot, frame)   on one of the pipeline's threads: frame
//                               `frame` into slot `slot`, with the room of
//                               worker `worker` (0 .. workers - 1) for what
//                               a thread needs of its own
//   take(slot, frame)           on the calling thread, frame after frame in
//                               order; false stops the pipeline (a cancel, a
//                               failed write): no frame after it is taken
//
// With one worker nothing runs on another thread: each frame is drawn and
// taken in turn. An exception thrown by `draw` stops the pipeline and is
// thrown again on the calling thread once every thread has ended.

#include <functional>

struct FramePipeline {
  int frames = 0;
  int workers = 1;
  int frameSlots = 1;  // at least `workers`
  std::function<void(int worker, int slot, int frame)> draw;
  std::function<bool(int slot, int frame)> take;
};

// True when every frame was taken; false when `take` stopped it.
bool RunFramePipeline(const FramePipeline& pipeline);

// Threads for drawing frames: one for each processor the process may run
// on (a container or `taskset` may give it fewer than the machine has), up
// to `most`.
int DrawingThreads(int most);
