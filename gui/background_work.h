// Work done on a worker thread, so that the window keeps answering, with its result handed back
// on the GUI thread.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

typedef struct _GAsyncResult GAsyncResult;
typedef struct _GCancellable GCancellable;
typedef struct _GObject GObject;

namespace gui {

// One piece of work at a time: starting another, or destroying this, abandons the one under way.
// Abandoned work is told so through its cancellable, and its result is dropped unseen.
class BackgroundWork {
 public:
  BackgroundWork() = default;
  ~BackgroundWork() { Abandon(); }
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;

  // Runs work(cancellable) on a worker thread, then done(result) on the GUI thread, through the
  // dispatch point: an error raised by either is reported there. Both closures, and what they
  // captured, are released on the GUI thread, whether the work was handed back or abandoned.
  template <class Result>
  void Start(std::function<Result(GCancellable*)> work, std::function<void(Result)> done);
  void Abandon();
  bool Busy() const { return cancellable_ != nullptr; }

  class Job {
   public:
    virtual ~Job() = default;
    virtual void Run(GCancellable* cancellable) noexcept = 0;  // on the worker thread
    virtual void Deliver() = 0;                                // on the GUI thread
  };

 private:
  void StartJob(std::unique_ptr<Job> job);
  static void Finished(GObject* source, GAsyncResult* result, void* self);

  GCancellable* cancellable_ = nullptr;
};

template <class Result>
void BackgroundWork::Start(std::function<Result(GCancellable*)> work,
                           std::function<void(Result)> done) {
  class ResultJob : public Job {
   public:
    ResultJob(std::function<Result(GCancellable*)> work, std::function<void(Result)> done)
        : work_(std::move(work)), done_(std::move(done)) {}
    void Run(GCancellable* cancellable) noexcept override {
      try {
        result_.emplace(work_(cancellable));
      } catch (...) {
        error_ = std::current_exception();
      }
    }
    void Deliver() override {
      if (error_) std::rethrow_exception(error_);
      done_(std::move(*result_));
    }

   private:
    std::function<Result(GCancellable*)> work_;
    std::function<void(Result)> done_;
    std::optional<Result> result_;
    std::exception_ptr error_;
  };
  StartJob(std::make_unique<ResultJob>(std::move(work), std::move(done)));
}

}  // namespace gui
