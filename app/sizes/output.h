// The terminal mode's output: records and complaints as pieces in order, batched into writes
// that a pipe takes whole, the progress line on a terminal, and the signals that end a run.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace sizes {

// SIGPIPE ends the program quietly, even when the caller had it ignored or blocked; SIGINT,
// SIGTERM and SIGHUP end the run at once, unless the caller has the program ignore them (nohup,
// a background job). False when the descriptor that the handler wakes the main thread by cannot
// be made.
bool SetUpSignals();

// Runs `start` with the ending signals blocked, so that the threads it starts leave them to the
// main thread, whose waiting and writing they interrupt.
void WithEndingSignalsBlocked(const std::function<void()>& start);

// Wakes the main thread from OutputSink::WaitAndWrite: any thread may call it.
void WakeOutput();

// Says that the output cannot be written, and ends the program with ExitStatus::kRefused.
[[noreturn]] void WriteErrorExit(std::string_view program, int error);

// How far the run has got.
struct Progress {
  std::size_t written = 0;  // jobs whose outcome is written or queued for writing
  std::size_t found = 0;    // jobs found so far
  bool walked = false;      // the walk is over: `found` is all there are
  bool finished = false;    // and every outcome has been taken
};

// Used by the main thread only.
class OutputSink {
 public:
  explicit OutputSink(std::string_view program);

  // A record's line for standard output: whole records, in pieces that a pipe takes at once.
  void AddRecord(std::string line);
  // A line for standard error, written before what comes after it.
  void AddComplaint(std::string line);
  // How many bytes wait to be written.
  std::size_t Pending() const { return pending_bytes_; }
  bool Empty() const { return pieces_.empty(); }

  // Writes what waits for standard error; false when a signal came first.
  bool WriteComplaints();
  // Waits for a wake-up, a signal, the progress line to fall due or room in standard output,
  // and writes a piece when there is room; false when a signal came before it was begun.
  bool WaitAndWrite(const Progress& progress);
  // Takes the progress line away from the terminal.
  void ClearProgress();

  // Whether an ending signal has come.
  static bool Interrupted();
  // Ends the program by the ending signal that came, if one did.
  static void EndByTheSignal();

 private:
  struct Piece {
    int fd;  // standard output or standard error
    std::string text;
  };
  bool WritePiece();
  int ShowProgressWhenDue(const Progress& progress);
  void ShowProgress(const Progress& progress);

  std::string_view program_;
  bool stdout_terminal_;
  bool progress_wanted_;
  bool progress_shown_ = false;
  std::chrono::steady_clock::time_point next_progress_;
  std::deque<Piece> pieces_;
  std::size_t pending_bytes_ = 0;  // in pieces_
};

}  // namespace sizes
