// The terminal mode's ordered work queue: the walk puts jobs in, a few threads answer them, and
// the main thread takes the outcomes out in the order the jobs were put in. The walk and the
// answers run a bounded way ahead of what has been taken.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/sizes/output.h"
#include "app/sizes/record.h"
#include "app/sizes/walk.h"

namespace sizes {

// What became of one job.
struct Outcome {
  std::optional<Record> record;
  std::string complaint;  // the line for standard error, when the job gave no size
};

class WorkQueue {
 public:
  using Answer = std::function<Outcome(const Job&)>;
  using Produce = std::function<void(const std::function<void(Job)>& put)>;

  // Starts a thread that runs `produce`, which puts the jobs in, and `workers` threads that
  // answer them; `wake` is called when the first outcome not yet taken is ready, or when the
  // production is over.
  WorkQueue(Produce produce, Answer answer, unsigned workers, std::function<void()> wake);
  // Waits for the threads: the production must be over.
  ~WorkQueue();
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  // Moves the outcomes that are ready, in order, into `ready`, as long as `room` says that the
  // bytes taken so far leave room for more. Returns how far the run has got.
  Progress TakeReady(std::vector<Outcome>& ready, const std::function<bool(std::size_t)>& room);

  // How many jobs may wait to be answered or taken.
  static constexpr std::size_t kMaxSlots = 4096;

 private:
  struct Slot {
    Job job;
    bool done = false;
    Outcome outcome;
  };
  void Put(Job job);
  void Work();

  Answer answer_;
  std::function<void()> wake_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable room_;  // for the production, once slots have been taken
  std::deque<Slot> slots_;        // from the first one not yet taken on
  std::size_t first_slot_ = 0;    // the number of the first in slots_
  std::size_t next_to_answer_ = 0;
  bool produced_ = false;
  std::size_t folders_for_jobs_;
  std::vector<std::thread> threads_;
};

}  // namespace sizes
