// Work on a worker thread: its result comes back on the main loop, and abandoned work never
// comes back. No display is needed: only GLib's main loop.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "gui/background_work.h"
#include "gui/gtk.h"
#include "tests/main_loop.h"

namespace quillfen_test {
namespace {

// Work that runs until it is let go, and says whether it saw itself cancelled.
struct HeldWork {
  std::atomic<bool> started = false;
  std::atomic<bool> let_go = false;
  std::atomic<bool> saw_cancel = false;

  std::string operator()(GCancellable* cancellable) {
    started = true;
    while (!let_go) {
      if (g_cancellable_is_cancelled(cancellable)) saw_cancel = true;
      g_usleep(100);
    }
    return "held";
  }
};

TEST(BackgroundWork, HandsTheResultBackOnTheMainLoop) {
  gui::BackgroundWork work;
  GThread* worker = nullptr;
  std::vector<std::string> delivered;
  work.Start<std::string>(
      [&worker](GCancellable*) {
        worker = g_thread_self();
        return std::string("done");
      },
      [&delivered](std::string result) { delivered.push_back(result); });
  EXPECT_TRUE(work.Busy());
  ASSERT_TRUE(LoopUntil([&] { return !delivered.empty(); }));
  EXPECT_EQ(delivered, std::vector<std::string>{"done"});
  EXPECT_NE(worker, g_thread_self());
  EXPECT_FALSE(work.Busy());
}

TEST(BackgroundWork, ALaterStartAbandonsTheWorkUnderWay) {
  gui::BackgroundWork work;
  auto first = std::make_shared<HeldWork>();
  std::vector<std::string> delivered;
  // The first work's job keeps this alive until GLib is done with it.
  auto first_job_alive = std::make_shared<int>();
  const std::weak_ptr<int> first_job(first_job_alive);
  work.Start<std::string>([first](GCancellable* c) { return (*first)(c); },
                          [&delivered, first_job_alive](std::string result) {
                            delivered.push_back("first " + result);
                          });
  first_job_alive.reset();
  while (!first->started) g_usleep(100);
  work.Start<std::string>(
      [](GCancellable*) { return std::string("done"); },
      [&delivered](std::string result) { delivered.push_back("second " + result); });
  ASSERT_TRUE(LoopUntil([&] { return !delivered.empty() && first->saw_cancel; }));
  first->let_go = true;
  ASSERT_TRUE(LoopUntil([&] { return first_job.expired(); }));
  EXPECT_EQ(delivered, std::vector<std::string>{"second done"});
}

TEST(BackgroundWork, WorkOfAnOwnerThatIsGoneNeverComesBack) {
  auto held = std::make_shared<HeldWork>();
  bool delivered = false;
  auto job_alive = std::make_shared<int>();
  const std::weak_ptr<int> job(job_alive);
  {
    auto work = std::make_unique<gui::BackgroundWork>();
    work->Start<std::string>([held](GCancellable* c) { return (*held)(c); },
                             [&delivered, job_alive](std::string) { delivered = true; });
    job_alive.reset();
    while (!held->started) g_usleep(100);
  }
  ASSERT_TRUE(LoopUntil([&] { return held->saw_cancel.load(); }));
  held->let_go = true;
  ASSERT_TRUE(LoopUntil([&] { return job.expired(); }));
  EXPECT_FALSE(delivered);
}

// Counts its own end, and whether that came on a thread other than the one that made it.
struct Witness {
  Witness(std::atomic<int>& ended_count, std::atomic<int>& ended_elsewhere_count)
      : ended(ended_count), ended_elsewhere(ended_elsewhere_count) {}
  Witness(const Witness&) = delete;
  Witness& operator=(const Witness&) = delete;
  std::atomic<int>& ended;
  std::atomic<int>& ended_elsewhere;
  GThread* maker = g_thread_self();
  ~Witness() {
    if (g_thread_self() != maker) ++ended_elsewhere;
    ++ended;
  }
};

// What a job captured (its owner's pointers, say) is released on the thread that made the job,
// whether its result was handed back or the job was abandoned; many jobs give a worker thread
// every chance to be the one that lets a job go last.
TEST(BackgroundWork, ReleasesWhatAJobCapturedOnTheThreadThatMadeIt) {
  constexpr int kJobs = 2000;
  std::atomic<int> ended = 0;
  std::atomic<int> ended_elsewhere = 0;
  int delivered = 0;
  {
    gui::BackgroundWork work;
    for (int i = 0; i < kJobs; ++i) {
      auto witness = std::make_shared<Witness>(ended, ended_elsewhere);
      work.Start<int>([witness](GCancellable*) { return 0; },
                      [witness, &delivered](int) { ++delivered; });
      witness.reset();
      // Every fourth job is abandoned by the next start.
      if (i % 4 == 3) continue;
      const int to_deliver = (i + 1) - (i + 1) / 4;
      // The handing back wakes the loop; waking at once gives the race its best chance.
      while (delivered != to_deliver) g_main_context_iteration(nullptr, TRUE);
    }
  }
  ASSERT_TRUE(LoopUntil([&] { return ended == kJobs; }));
  EXPECT_EQ(ended_elsewhere, 0);
}

}  // namespace
}  // namespace quillfen_test
