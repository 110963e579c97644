#include "app/sizes/run.h"

#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "app/sizes/command_line.h"
#include "app/sizes/record.h"
#include "app/sizes/texts.h"
#include "app/sizes/walk.h"
#include "app/window_texts.h"
#include "calc/extended_math.h"
#include "picture/library_messages.h"

namespace sizes {

namespace {

using Clock = std::chrono::steady_clock;

// What ends the run, set by the signal handler; the handler also wakes the main thread.
volatile std::sig_atomic_t interrupting_signal = 0;
int wake_descriptor = -1;
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

void Wake() {
  const std::uint64_t one = 1;
  // A full counter already wakes the reader.
  [[maybe_unused]] const ssize_t written = write(wake_descriptor, &one, sizeof one);
}

extern "C" void OnEndingSignal(int signal_number) {
  const int saved_errno = errno;
  if (interrupting_signal == 0) interrupting_signal = signal_number;
  Wake();
  errno = saved_errno;
}

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : kEndingSignals) sigaddset(&set, signal_number);
  return set;
}

// Writes all of `text`, unless an ending signal arrives first; then false is returned. Texts of
// at most PIPE_BUF bytes go into a pipe at once or not at all, so a record of that size is
// never cut. A longer one (a name of thousands of bytes) is cut when the signal comes while
// its reader has stopped taking it half-way: ending at once comes first.
bool WriteWhole(int fd, std::string_view text, std::string_view program) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = write(fd, text.data() + done, text.size() - done);
    if (written >= 0) {
      done += static_cast<std::size_t>(written);
    } else if (errno != EINTR) {
      // A pipe that nobody reads any longer ends the program by SIGPIPE before this.
      const std::string line = std::string(program) + ": " + std::strerror(errno) + "\n";
      [[maybe_unused]] const ssize_t said = write(STDERR_FILENO, line.data(), line.size());
      std::_Exit(EXIT_FAILURE);
    }
    if (done < text.size() && interrupting_signal != 0) return false;
  }
  return true;
}

// What became of one job.
struct Outcome {
  std::optional<Record> record;
  std::string complaint;  // the line for standard error, when the job gave no size
};

struct Slot {
  Job job;
  bool done = false;
  Outcome outcome;
};

class SizesRun {
 public:
  SizesRun(std::string_view program, const Request& request, Form form)
      : program_(program), request_(request), form_(form) {}

  int Go(Table* table);

 private:
  Outcome Answer(const Job& job) const;
  std::string Complaint(const std::string& name, std::string_view reason) const;
  void Walker();
  void Worker();
  // Turns the outcomes into pieces of output, in order.
  void Queue(std::vector<Outcome>& outcomes, Table* table);
  // Writes the first piece; false when a signal came before it was begun.
  bool WritePiece();
  void ShowProgress(std::size_t written, std::size_t known);
  void ClearProgress();

  std::string_view program_;
  const Request& request_;
  Form form_;
  bool stdout_terminal_ = isatty(STDOUT_FILENO) == 1;
  bool progress_wanted_ = isatty(STDERR_FILENO) == 1;
  bool progress_shown_ = false;
  bool failed_ = false;
  struct Piece {
    int fd;  // standard output or standard error
    std::string text;
  };
  std::deque<Piece> pieces_;  // written by the main thread only

  // How far the walk and the readings may run ahead of the output, so that the memory held
  // stays bounded whatever the number of files and however slowly standard output is read.
  static constexpr std::size_t kMaxSlots = 4096;
  static constexpr std::size_t kMaxPendingBytes = 256 * 1024;
  std::size_t pending_bytes_ = 0;  // in pieces_

  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable room_;  // for the walk, once slots have been written
  std::deque<Slot> slots_;        // from the first one not yet written on
  std::size_t first_slot_ = 0;    // the number of the first in slots_
  std::size_t next_to_read_ = 0;
  bool walked_ = false;
};

std::string SizesRun::Complaint(const std::string& name, std::string_view reason) const {
  return std::string(program_)
      .append(": ")
      .append(ShownOnTerminal(name))
      .append(": ")
      .append(reason)
      .append("\n");
}

Outcome SizesRun::Answer(const Job& job) const {
  if (job.failure)
    return {.complaint = Complaint(job.name, window_texts::FailureReason(*job.failure))};
  std::string library_message;
  const picture::SizeOrFailure result = picture::ReadSize(job.location, nullptr, &library_message);
  if (const auto* size = std::get_if<picture::Size>(&result)) {
    try {
      return {.record = RecordOf(job.name, request_.resolution, *size)};
    } catch (const std::exception& error) {
      return {.complaint = Complaint(job.name, ShownOnTerminal(error.what()))};
    }
  }
  const picture::Failure failure = std::get<picture::Failure>(result);
  // A folder's other files are passed over in silence.
  if (!job.named && failure == picture::Failure::kNotAPicture) return {};
  std::string reason(window_texts::FailureReason(failure));
  if (!library_message.empty())
    reason.append(" (").append(ShownOnTerminal(library_message)).append(")");
  return {.complaint = Complaint(job.name, reason)};
}

void SizesRun::Walker() {
  Walk(request_.names, request_.recursive, [this](Job job) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return slots_.size() < kMaxSlots; });
    slots_.push_back({.job = std::move(job)});
    work_.notify_one();
  });
  const std::lock_guard lock(mutex_);
  walked_ = true;
  work_.notify_all();
  Wake();
}

void SizesRun::Worker() {
  // The x87 unit's settings belong to each thread.
  calc::UseExtendedArithmetic();
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return next_to_read_ < first_slot_ + slots_.size() || walked_; });
    if (next_to_read_ == first_slot_ + slots_.size()) return;
    const std::size_t number = next_to_read_++;
    const Job job = std::move(slots_[number - first_slot_].job);
    lock.unlock();
    Outcome outcome = Answer(job);
    lock.lock();
    Slot& slot = slots_[number - first_slot_];
    slot.outcome = std::move(outcome);
    slot.done = true;
    // The main thread waits for the first one not yet written.
    if (number == first_slot_) Wake();
  }
}

void SizesRun::ClearProgress() {
  if (!progress_shown_) return;
  progress_shown_ = false;
  WriteWhole(STDERR_FILENO, "\r\x1b[K", program_);
}

void SizesRun::ShowProgress(std::size_t written, std::size_t known) {
  const std::string line = std::string("\r\x1b[K")
                               .append(std::to_string(written))
                               .append(texts::kProgressOf)
                               .append(std::to_string(known))
                               .append(texts::kProgressEnd);
  progress_shown_ = WriteWhole(STDERR_FILENO, line, program_);
}

void SizesRun::Queue(std::vector<Outcome>& outcomes, Table* table) {
  for (Outcome& outcome : outcomes) {
    if (!outcome.complaint.empty()) {
      failed_ = true;
      pending_bytes_ += outcome.complaint.size();
      pieces_.push_back({.fd = STDERR_FILENO, .text = std::move(outcome.complaint)});
    }
    if (!outcome.record) continue;
    std::string line = form_ == Form::kJson  ? JsonLine(*outcome.record)
                       : form_ == Form::kTsv ? TsvLine(*outcome.record, stdout_terminal_)
                                             : table->Line(*outcome.record);
    pending_bytes_ += line.size();
    // Whole records, in pieces that a pipe takes at once.
    if (pieces_.empty() || pieces_.back().fd != STDOUT_FILENO ||
        pieces_.back().text.size() + line.size() > PIPE_BUF) {
      pieces_.push_back({.fd = STDOUT_FILENO, .text = std::move(line)});
    } else {
      pieces_.back().text += line;
    }
  }
}

bool SizesRun::WritePiece() {
  const Piece& piece = pieces_.front();
  if (piece.fd == STDERR_FILENO || stdout_terminal_) ClearProgress();
  if (!WriteWhole(piece.fd, piece.text, program_)) return false;
  pending_bytes_ -= piece.text.size();
  pieces_.pop_front();
  return true;
}

int SizesRun::Go(Table* table) {
  const sigset_t ending = EndingSignals();
  // The threads leave the ending signals to the main thread, whose waiting and writing they
  // interrupt.
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &ending, &before);
  std::vector<std::thread> threads;
  threads.emplace_back(&SizesRun::Walker, this);
  const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1U, 8U);
  for (unsigned i = 0; i < cores; ++i) threads.emplace_back(&SizesRun::Worker, this);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);

  std::string headings = form_ == Form::kTsv     ? TsvHeadings()
                         : form_ == Form::kTable ? table->Headings()
                                                 : std::string();
  if (!headings.empty()) {
    pending_bytes_ += headings.size();
    pieces_.push_back({.fd = STDOUT_FILENO, .text = std::move(headings)});
  }
  Clock::time_point next_progress = Clock::now() + std::chrono::seconds(1);
  // Waits for the readers and for standard output in turn, never blocked on either, so that a
  // signal or the progress line is seen to at once.
  while (interrupting_signal == 0) {
    std::vector<Outcome> ready;
    bool finished = false;
    std::size_t written = 0, known = 0;
    {
      const std::lock_guard lock(mutex_);
      // What standard output has not taken yet holds the rest back (a record's line is
      // reckoned by its name, its numbers' texts being short).
      std::size_t taken_bytes = 0;
      while (!slots_.empty() && slots_.front().done &&
             pending_bytes_ + taken_bytes < kMaxPendingBytes) {
        const Outcome& outcome = slots_.front().outcome;
        taken_bytes +=
            outcome.complaint.size() + (outcome.record ? outcome.record->name.size() : 0);
        ready.push_back(std::move(slots_.front().outcome));
        slots_.pop_front();
        ++first_slot_;
      }
      if (!ready.empty()) room_.notify_one();
      finished = walked_ && slots_.empty();
      written = first_slot_;
      known = first_slot_ + slots_.size();
    }
    Queue(ready, table);
    // Standard error is written at once; standard output when it takes more.
    while (!pieces_.empty() && pieces_.front().fd == STDERR_FILENO && WritePiece()) {
    }
    if (finished && pieces_.empty()) break;
    int timeout = -1;
    if (progress_wanted_) {
      const Clock::time_point now = Clock::now();
      if (now >= next_progress) {
        ShowProgress(written, known);
        next_progress = now + std::chrono::milliseconds(100);
      }
      timeout = static_cast<int>(
          std::chrono::ceil<std::chrono::milliseconds>(next_progress - now).count());
    }
    pollfd ready_descriptors[] = {{.fd = wake_descriptor, .events = POLLIN, .revents = 0},
                                  {.fd = STDOUT_FILENO, .events = POLLOUT, .revents = 0}};
    const nfds_t watched = pieces_.empty() ? 1 : 2;
    if (poll(ready_descriptors, watched, timeout) <= 0) continue;
    if (ready_descriptors[0].revents != 0) {
      std::uint64_t count = 0;
      [[maybe_unused]] const ssize_t got = read(wake_descriptor, &count, sizeof count);
    }
    // An error or hang-up is met by the write, which then ends the program.
    if (watched == 2 && ready_descriptors[1].revents != 0 && !WritePiece()) break;
  }
  ClearProgress();
  if (const int signal_number = interrupting_signal) {
    // Ended by the signal itself, as the shell expects, whatever the threads are reading.
    std::signal(signal_number, SIG_DFL);
    raise(signal_number);
  }
  for (std::thread& thread : threads) thread.join();
  return failed_ ? EXIT_FAILURE : EXIT_SUCCESS;
}

}  // namespace

int Main(int argc, char** argv, std::string_view program, std::string_view version) {
  constexpr int kRefused = 2;
  // The locale's character set, as GTK sets it for the window: GLib writes the help in it. The
  // number texts do not depend on the locale.
  std::setlocale(LC_ALL, "");
  const Request request = ParseRequest(argc, argv, version);
  if (!request.error.empty()) {
    const std::string refusal =
        window_texts::CommandLineRefusal(program, ShownOnTerminal(request.error));
    std::fwrite(refusal.data(), 1, refusal.size(), stderr);
    return kRefused;
  }
  calc::UseExtendedArithmetic();
  // What a picture's libraries log while it is read belongs to that file's line, if any.
  g_log_set_writer_func(picture::WriteUnlessKept, nullptr, nullptr);
  // The resolution is judged as the window judges it, before any file is read: the size does
  // not matter, as whole pixel counts cannot overflow what the resolution lets through.
  Record probe;
  try {
    probe = RecordOf({}, request.resolution, picture::Size{.width = 1, .height = 1});
  } catch (const std::exception& error) {
    const std::string refusal =
        std::string(program).append(": ").append(ShownOnTerminal(error.what())).append("\n");
    std::fwrite(refusal.data(), 1, refusal.size(), stderr);
    return kRefused;
  }
  // A reader that goes away ends the program quietly, even when the caller had SIGPIPE ignored
  // or blocked.
  std::signal(SIGPIPE, SIG_DFL);
  sigset_t broken_pipe;
  sigemptyset(&broken_pipe);
  sigaddset(&broken_pipe, SIGPIPE);
  pthread_sigmask(SIG_UNBLOCK, &broken_pipe, nullptr);
  wake_descriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_descriptor < 0) {
    std::fprintf(stderr, "%s: %s\n", std::string(program).c_str(), std::strerror(errno));
    return EXIT_FAILURE;
  }
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a signal ends a waiting write or poll at once
  // A signal that the caller has the program ignore stays ignored (nohup, a background job).
  for (const int signal_number : kEndingSignals) {
    struct sigaction before {};
    sigaction(signal_number, nullptr, &before);
    if (before.sa_handler != SIG_IGN) sigaction(signal_number, &action, nullptr);
  }

  const Form form = request.json                                ? Form::kJson
                    : request.tsv || isatty(STDOUT_FILENO) != 1 ? Form::kTsv
                                                                : Form::kTable;
  Table table(probe.fields[7]);
  SizesRun run(program, request, form);
  return run.Go(&table);
}

}  // namespace sizes
