#include "app/sizes/work_queue.h"

#include <sys/resource.h>

#include <algorithm>
#include <utility>

#include "calc/extended_math.h"

namespace sizes {

namespace {

// How many folders the jobs waiting to be answered may hold open: a quarter of the limit of
// open files, so that the walk's own folders, the files being read and the loaders have the rest.
std::size_t FoldersForJobs() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 4096;
  return std::max<std::size_t>(16, static_cast<std::size_t>(limit.rlim_cur / 4));
}

}  // namespace

WorkQueue::WorkQueue(Produce produce, Answer answer, unsigned workers, std::function<void()> wake)
    : answer_(std::move(answer)), wake_(std::move(wake)), folders_for_jobs_(FoldersForJobs()) {
  threads_.emplace_back([this, produce = std::move(produce)] {
    produce([this](Job job) { Put(std::move(job)); });
    const std::lock_guard lock(mutex_);
    produced_ = true;
    work_.notify_all();
    wake_();
  });
  for (unsigned i = 0; i < workers; ++i) threads_.emplace_back(&WorkQueue::Work, this);
}

WorkQueue::~WorkQueue() {
  for (std::thread& thread : threads_) thread.join();
}

void WorkQueue::Put(Job job) {
  const FolderFile* file = std::get_if<FolderFile>(&job);
  std::unique_lock lock(mutex_);
  // The folders that jobs hold open are bounded too, below the limit of open files; a job
  // that the walk found waits for the others to be answered, whatever the walk's own depth.
  room_.wait(lock, [this, file] {
    return slots_.size() < kMaxSlots &&
           (file == nullptr || OpenFolder::Open() <= file->walk_depth + folders_for_jobs_);
  });
  slots_.push_back({.job = std::move(job)});
  work_.notify_one();
}

void WorkQueue::Work() {
  // The x87 unit's settings belong to each thread.
  calc::UseExtendedArithmetic();
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return next_to_answer_ < first_slot_ + slots_.size() || produced_; });
    if (next_to_answer_ == first_slot_ + slots_.size()) return;
    const std::size_t number = next_to_answer_++;
    const Job job = std::move(slots_[number - first_slot_].job);
    lock.unlock();
    Outcome outcome = answer_(job);
    lock.lock();
    Slot& slot = slots_[number - first_slot_];
    slot.outcome = std::move(outcome);
    slot.done = true;
    if (number == first_slot_) wake_();
  }
}

Progress WorkQueue::TakeReady(std::vector<Outcome>& ready,
                              const std::function<bool(std::size_t)>& room) {
  const std::lock_guard lock(mutex_);
  // A record's line is reckoned by its name, its numbers' texts being short.
  std::size_t taken_bytes = 0;
  while (!slots_.empty() && slots_.front().done && room(taken_bytes)) {
    const Outcome& outcome = slots_.front().outcome;
    taken_bytes += outcome.complaint.size() + (outcome.record ? outcome.record->name.size() : 0);
    ready.push_back(std::move(slots_.front().outcome));
    slots_.pop_front();
    ++first_slot_;
  }
  if (!ready.empty()) room_.notify_one();
  return {.written = first_slot_,
          .found = first_slot_ + slots_.size(),
          .walked = produced_,
          .finished = produced_ && slots_.empty()};
}

}  // namespace sizes
