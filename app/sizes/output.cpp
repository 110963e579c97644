#include "app/sizes/output.h"

#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/exit_status.h"
#include "app/sizes/texts.h"

namespace sizes {

namespace {

using Clock = std::chrono::steady_clock;

// What ends the run, set by the signal handler; the handler also wakes the main thread.
volatile std::sig_atomic_t interrupting_signal = 0;
int wake_descriptor = -1;
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void OnEndingSignal(int signal_number) {
  const int saved_errno = errno;
  if (interrupting_signal == 0) interrupting_signal = signal_number;
  WakeOutput();
  errno = saved_errno;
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

}  // namespace

void WithEndingSignalsBlocked(const std::function<void()>& start) {
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal_number : kEndingSignals) sigaddset(&ending, signal_number);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &ending, &before);
  start();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void WakeOutput() {
  const std::uint64_t one = 1;
  // A full counter already wakes the reader.
  [[maybe_unused]] const ssize_t written = write(wake_descriptor, &one, sizeof one);
}

[[noreturn]] void WriteErrorExit(std::string_view program, int error) {
  const std::string line = std::string(program)
                               .append(": ")
                               .append(texts::kWriteError)
                               .append(std::strerror(error))
                               .append("\n");
  [[maybe_unused]] const ssize_t said = write(STDERR_FILENO, line.data(), line.size());
  std::_Exit(StatusCode(ExitStatus::kRefused));
}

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

OutputSink::OutputSink(std::string_view program)
    : program_(program),
      stdout_terminal_(isatty(STDOUT_FILENO) == 1),
      progress_wanted_(isatty(STDERR_FILENO) == 1),
      next_progress_(Clock::now() + std::chrono::seconds(1)) {}

void OutputSink::AddRecord(std::string line) {
  pending_bytes_ += line.size();
  if (pieces_.empty() || pieces_.back().fd != STDOUT_FILENO ||
      pieces_.back().text.size() + line.size() > PIPE_BUF) {
    pieces_.push_back({.fd = STDOUT_FILENO, .text = std::move(line)});
  } else {
    pieces_.back().text += line;
  }
}

void OutputSink::AddComplaint(std::string line) {
  pending_bytes_ += line.size();
  pieces_.push_back({.fd = STDERR_FILENO, .text = std::move(line)});
}

bool OutputSink::WritePiece() {
  const Piece& piece = pieces_.front();
  if (piece.fd == STDERR_FILENO || stdout_terminal_) ClearProgress();
  if (!WriteWhole(piece.fd, piece.text, program_)) return false;
  pending_bytes_ -= piece.text.size();
  pieces_.pop_front();
  return true;
}

bool OutputSink::WriteComplaints() {
  while (!pieces_.empty() && pieces_.front().fd == STDERR_FILENO) {
    if (!WritePiece()) return false;
  }
  return true;
}

void OutputSink::ClearProgress() {
  if (!progress_shown_) return;
  progress_shown_ = false;
  WriteWhole(STDERR_FILENO, "\r\x1b[K", program_);
}

void OutputSink::ShowProgress(const Progress& progress) {
  std::string line = std::string("\r\x1b[K").append(std::to_string(progress.written));
  if (progress.walked) {
    line.append(texts::kProgressOf)
        .append(std::to_string(progress.found))
        .append(texts::kProgressEnd);
  } else {
    line.append(texts::kProgressFoundSoFarStart)
        .append(std::to_string(progress.found))
        .append(texts::kProgressFoundSoFarEnd);
  }
  progress_shown_ = WriteWhole(STDERR_FILENO, line, program_);
}

int OutputSink::ShowProgressWhenDue(const Progress& progress) {
  if (!progress_wanted_) return -1;
  const Clock::time_point now = Clock::now();
  if (now >= next_progress_) {
    ShowProgress(progress);
    next_progress_ = now + std::chrono::milliseconds(100);
  }
  return static_cast<int>(
      std::chrono::ceil<std::chrono::milliseconds>(next_progress_ - now).count());
}

bool OutputSink::WaitAndWrite(const Progress& progress) {
  const int timeout = ShowProgressWhenDue(progress);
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

bool OutputSink::Interrupted() { return interrupting_signal != 0; }

void OutputSink::EndByTheSignal() {
  if (const int signal_number = interrupting_signal) {
    // Ended by the signal itself, as the shell expects, whatever the threads are reading.
    std::signal(signal_number, SIG_DFL);
    raise(signal_number);
  }
}

}  // namespace sizes
