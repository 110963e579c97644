#include "gui/background_work.h"

#include "gui/dispatch.h"
#include "gui/gtk.h"

namespace gui {

namespace {

void RunJob(GTask* task, gpointer, gpointer job, GCancellable* cancellable) {
  static_cast<BackgroundWork::Job*>(job)->Run(cancellable);
  g_task_return_boolean(task, TRUE);
}

}  // namespace

void BackgroundWork::StartJob(std::unique_ptr<Job> job) {
  Abandon();
  cancellable_ = g_cancellable_new();
  GTask* task = g_task_new(nullptr, cancellable_, &BackgroundWork::Finished, this);
  // The task may end on the worker thread, which may hold its last reference: the job, with
  // what its closures captured, is released by Finished, on this thread, instead.
  g_task_set_task_data(task, job.release(), nullptr);
  g_task_run_in_thread(task, RunJob);
  g_object_unref(task);
}

void BackgroundWork::Abandon() {
  if (cancellable_ == nullptr) return;
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  cancellable_ = nullptr;
}

// On the GUI thread, once for every job, after the worker is done with it. Work abandoned (its
// owner may be gone) ends here unseen.
void BackgroundWork::Finished(GObject*, GAsyncResult* result, void* self) {
  GTask* task = G_TASK(result);
  const std::unique_ptr<Job> job(static_cast<Job*>(g_task_get_task_data(task)));
  if (g_cancellable_is_cancelled(g_task_get_cancellable(task))) return;
  auto* work = static_cast<BackgroundWork*>(self);
  g_object_unref(work->cancellable_);
  work->cancellable_ = nullptr;
  Dispatch([&job] { job->Deliver(); });
}

}  // namespace gui
