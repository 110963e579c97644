#include "app/sizes/run.h"

#include <fcntl.h>
#include <glib.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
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

#include "app/language.h"
#include "app/sizes/command_line.h"
#include "app/sizes/record.h"
#include "app/sizes/texts.h"
#include "app/sizes/walk.h"
#include "app/window_texts.h"
#include "calc/errors.h"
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

constexpr int kRefused = 2;  // the command line, the resolution, or the output

// Says that the output cannot be written, and ends the program with kRefused.
[[noreturn]] void WriteErrorExit(std::string_view program, int error) {
  const std::string line = std::string(program)
                               .append(": ")
                               .append(language::Translated(texts::kWriteError))
                               .append(": ")
                               .append(std::strerror(error))
                               .append("\n");
  [[maybe_unused]] const ssize_t said = write(STDERR_FILENO, line.data(), line.size());
  std::_Exit(kRefused);
}

// Says why the run cannot start; the exit status.
int Refuse(std::string_view program, std::string_view why) {
  const std::string refusal = std::string(program).append(": ").append(why).append("\n");
  std::fwrite(refusal.data(), 1, refusal.size(), stderr);
  return kRefused;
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
      WriteErrorExit(program, errno);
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

// How many folders the jobs waiting to be read may hold open: a quarter of the limit of open
// files, so that the walk's own folders, the files being read and the loaders have the rest.
std::size_t FoldersForJobs() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 4096;
  return std::max<std::size_t>(16, static_cast<std::size_t>(limit.rlim_cur / 4));
}

// How far the run has got.
struct Progress {
  std::size_t written = 0;  // jobs whose outcome is written or queued for writing
  std::size_t found = 0;    // jobs found so far
  bool walked = false;      // the walk is over: `found` is all there are
  bool finished = false;    // and every outcome has been taken
};

class SizesRun {
 public:
  SizesRun(std::string_view program, const Request& request, Form form,
           std::string_view doubled_dpi)
      : program_(program), request_(request), form_(form) {
    if (form_ == Form::kTable) table_.emplace(doubled_dpi, TerminalColumns());
  }

  // Reads and writes everything, or until an ending signal, which then ends the program.
  // Returns the exit status.
  int Go();

 private:
  static unsigned TerminalColumns();
  Outcome Answer(const Job& job) const;
  Outcome AnswerCaught(const Job& job) const;
  std::string Complaint(const std::string& name, std::string_view reason) const;
  void Walker();
  void Worker();
  void StartThreads();
  void QueueHeadings();
  // Runs until everything is written, or an ending signal comes.
  void WriteAll();
  // Takes the outcomes that are ready, in order, as far as the output's bound lets it.
  Progress TakeReady(std::vector<Outcome>& ready);
  // Turns the outcomes into pieces of output, in order.
  void Queue(std::vector<Outcome>& outcomes);
  // Writes the first piece; false when a signal came before it was begun.
  bool WritePiece();
  // Shows the progress line when it is due; how long, in milliseconds, until it is due again
  // (-1: never).
  int ShowProgressWhenDue(const Progress& progress, Clock::time_point& next);
  // Waits for a reader's outcome, a signal or room in standard output, and writes a piece
  // when there is room; false when a signal came before it was begun.
  bool WaitAndWrite(int timeout);
  void ShowProgress(const Progress& progress);
  void ClearProgress();
  // Ends the program by the ending signal that came, if one did.
  static void EndByTheSignal();

  std::string_view program_;
  const Request& request_;
  Form form_;
  std::optional<Table> table_;
  std::vector<std::thread> threads_;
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
  std::size_t folders_for_jobs_ = FoldersForJobs();
};

unsigned SizesRun::TerminalColumns() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

std::string SizesRun::Complaint(const std::string& name, std::string_view reason) const {
  return std::string(program_)
      .append(": ")
      .append(ShownOnTerminal(name))
      .append(": ")
      .append(reason)
      .append("\n");
}

Outcome SizesRun::Answer(const Job& job) const {
  if (!job.failure.empty()) {
    return {.complaint = Complaint(job.name, language::Translated(job.failure))};
  }
  std::string library_message;
  const picture::SizeOrFailure result =
      job.folder ? picture::ReadSizeAt(job.folder->fd(), job.entry, job.follow_link, nullptr,
                                       &library_message)
                 : picture::ReadSize(job.location, nullptr, &library_message);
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
  std::string reason(language::Translated(texts::FailureReason(failure)));
  if (!library_message.empty())
    reason.append(" (").append(ShownOnTerminal(library_message)).append(")");
  return {.complaint = Complaint(job.name, reason)};
}

// Whatever a reading raises (memory that runs out, say) is that file's failure; the run goes on.
Outcome SizesRun::AnswerCaught(const Job& job) const {
  try {
    return Answer(job);
  } catch (const std::exception& error) {
    try {
      return {.complaint = Complaint(job.name, ShownOnTerminal(error.what()))};
    } catch (...) {
    }
  } catch (...) {
  }
  // Even the line could not be made: the reason alone, from memory that is there already.
  return {.complaint =
              std::string(program_)
                  .append(": ")
                  .append(language::Translated(texts::FailureReason(picture::Failure::kUnreadable)))
                  .append("\n")};
}

void SizesRun::Walker() {
  const WalkOptions options{.recursive = request_.recursive,
                            .follow_links = request_.follow,
                            .one_file_system = request_.one_file_system};
  Walk(request_.names, options, [this](Job job) {
    std::unique_lock lock(mutex_);
    // The folders that jobs hold open are bounded too, below the limit of open files; a job
    // that the walk found waits for the others to be read, whatever the walk's own depth.
    room_.wait(lock, [this, &job] {
      return slots_.size() < kMaxSlots &&
             (!job.folder || OpenFolder::Open() <= job.walk_depth + folders_for_jobs_);
    });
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
    Outcome outcome = AnswerCaught(job);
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

void SizesRun::ShowProgress(const Progress& progress) {
  const std::string line =
      std::string("\r\x1b[K")
          .append(texts::ProgressLine(progress.written, progress.found, progress.walked));
  progress_shown_ = WriteWhole(STDERR_FILENO, line, program_);
}

void SizesRun::Queue(std::vector<Outcome>& outcomes) {
  for (Outcome& outcome : outcomes) {
    if (!outcome.complaint.empty()) {
      failed_ = true;
      pending_bytes_ += outcome.complaint.size();
      pieces_.push_back({.fd = STDERR_FILENO, .text = std::move(outcome.complaint)});
    }
    if (!outcome.record) continue;
    std::string line = form_ == Form::kJson  ? JsonLine(*outcome.record)
                       : form_ == Form::kTsv ? TsvLine(*outcome.record, stdout_terminal_)
                                             : table_->Line(*outcome.record);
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

void SizesRun::StartThreads() {
  const sigset_t ending = EndingSignals();
  // The threads leave the ending signals to the main thread, whose waiting and writing they
  // interrupt.
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &ending, &before);
  threads_.emplace_back(&SizesRun::Walker, this);
  const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1U, 8U);
  for (unsigned i = 0; i < cores; ++i) threads_.emplace_back(&SizesRun::Worker, this);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void SizesRun::QueueHeadings() {
  std::string headings = form_ == Form::kTsv     ? TsvHeadings()
                         : form_ == Form::kTable ? table_->Headings()
                                                 : std::string();
  if (!headings.empty()) {
    pending_bytes_ += headings.size();
    pieces_.push_back({.fd = STDOUT_FILENO, .text = std::move(headings)});
  }
}

Progress SizesRun::TakeReady(std::vector<Outcome>& ready) {
  const std::lock_guard lock(mutex_);
  // What standard output has not taken yet holds the rest back (a record's line is reckoned by
  // its name, its numbers' texts being short).
  std::size_t taken_bytes = 0;
  while (!slots_.empty() && slots_.front().done &&
         pending_bytes_ + taken_bytes < kMaxPendingBytes) {
    const Outcome& outcome = slots_.front().outcome;
    taken_bytes += outcome.complaint.size() + (outcome.record ? outcome.record->name.size() : 0);
    ready.push_back(std::move(slots_.front().outcome));
    slots_.pop_front();
    ++first_slot_;
  }
  if (!ready.empty()) room_.notify_one();
  return {.written = first_slot_,
          .found = first_slot_ + slots_.size(),
          .walked = walked_,
          .finished = walked_ && slots_.empty()};
}

int SizesRun::ShowProgressWhenDue(const Progress& progress, Clock::time_point& next) {
  if (!progress_wanted_) return -1;
  const Clock::time_point now = Clock::now();
  if (now >= next) {
    ShowProgress(progress);
    next = now + std::chrono::milliseconds(100);
  }
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
}

bool SizesRun::WaitAndWrite(int timeout) {
  pollfd ready_descriptors[] = {{.fd = wake_descriptor, .events = POLLIN, .revents = 0},
                                {.fd = STDOUT_FILENO, .events = POLLOUT, .revents = 0}};
  const nfds_t watched = pieces_.empty() ? 1 : 2;
  if (poll(ready_descriptors, watched, timeout) <= 0) return true;
  if (ready_descriptors[0].revents != 0) {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = read(wake_descriptor, &count, sizeof count);
  }
  // An error or hang-up is met by the write, which then ends the program.
  if (watched == 2 && ready_descriptors[1].revents != 0) return WritePiece();
  return true;
}

void SizesRun::WriteAll() {
  Clock::time_point next_progress = Clock::now() + std::chrono::seconds(1);
  // Waits for the readers and for standard output in turn, never blocked on either, so that a
  // signal or the progress line is seen to at once.
  while (interrupting_signal == 0) {
    std::vector<Outcome> ready;
    const Progress progress = TakeReady(ready);
    Queue(ready);
    // Standard error is written at once; standard output when it takes more.
    while (!pieces_.empty() && pieces_.front().fd == STDERR_FILENO && WritePiece()) {
    }
    if (progress.finished && pieces_.empty()) return;
    if (!WaitAndWrite(ShowProgressWhenDue(progress, next_progress))) return;
  }
}

void SizesRun::EndByTheSignal() {
  if (const int signal_number = interrupting_signal) {
    // Ended by the signal itself, as the shell expects, whatever the threads are reading.
    std::signal(signal_number, SIG_DFL);
    raise(signal_number);
  }
}

int SizesRun::Go() {
  StartThreads();
  QueueHeadings();
  WriteAll();
  ClearProgress();
  EndByTheSignal();
  for (std::thread& thread : threads_) thread.join();
  return failed_ ? EXIT_FAILURE : EXIT_SUCCESS;
}

// The terminal mode's own signal handling: a reader that goes away ends the program quietly by
// SIGPIPE, even when the caller had it ignored or blocked; SIGINT, SIGTERM and SIGHUP end the
// run at once, unless the caller has the program ignore them (nohup, a background job).
// False when the descriptor that the handler wakes the main thread by cannot be made.
bool SetUpSignals() {
  std::signal(SIGPIPE, SIG_DFL);
  sigset_t broken_pipe;
  sigemptyset(&broken_pipe);
  sigaddset(&broken_pipe, SIGPIPE);
  pthread_sigmask(SIG_UNBLOCK, &broken_pipe, nullptr);
  wake_descriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_descriptor < 0) return false;
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a signal ends a waiting write or poll at once
  for (const int signal_number : kEndingSignals) {
    struct sigaction before {};
    sigaction(signal_number, nullptr, &before);
    if (before.sa_handler != SIG_IGN) sigaction(signal_number, &action, nullptr);
  }
  return true;
}

// A walk keeps a folder open for each level it is down and for each folder whose files wait to
// be read: as many as the hard limit lets it, rather than the soft limit (often 1024) that
// stands only for programs that still use select().
void RaiseOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace

int Main(int argc, char** argv, std::string_view program, std::string_view version) {
  // The help's usage line names the one command, whichever program of its runs.
  g_set_prgname(std::string(program).c_str());
  // Records that nobody can receive are an error at once, as a write that fails later is.
  const bool output_closed = fcntl(STDOUT_FILENO, F_GETFD) == -1;
  terminal::KeepStandardStreamsOpen(STDIN_FILENO, STDERR_FILENO);
  // After the streams are seen to: the locale's files and the translations are opened.
  language::UseLocaleLanguage();
  if (output_closed) WriteErrorExit(program, EBADF);
  const Request request = ParseRequest(argc, argv, version);
  if (!request.error.empty()) {
    const std::string refusal =
        window_texts::CommandLineRefusal(program, ShownOnTerminal(request.error),
                                         language::Translated(window_texts::kSeeTheOptions));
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
  } catch (const calc::ConversionError&) {
    return Refuse(program, texts::NotANumber(request.resolution));
  } catch (const calc::FloatOverflowError&) {
    return Refuse(program, texts::TooLarge(request.resolution));
  }
  if (!SetUpSignals()) {
    std::fprintf(stderr, "%s: %s\n", std::string(program).c_str(), std::strerror(errno));
    return EXIT_FAILURE;
  }
  RaiseOpenFileLimit();
  const Form form = request.json                                ? Form::kJson
                    : request.tsv || isatty(STDOUT_FILENO) != 1 ? Form::kTsv
                                                                : Form::kTable;
  return SizesRun(program, request, form, probe.doubled_dpi).Go();
}

}  // namespace sizes
