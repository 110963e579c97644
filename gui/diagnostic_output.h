// Standard output for the diagnostic lines, and standard error for the toolkit's messages,
// written without ever blocking the window: what the output does not take at once waits in a
// bounded backlog, written out as the output can take more; lines that do not fit are dropped
// and counted, and a line saying how many follows once there is room again.
//
// No write may wait, whatever the output is, and the output's open file description is shared
// with the shell that started the program (its terminal, say), so it is never made non-blocking:
// - a terminal, a pipe or a named pipe is opened anew (/proc/self/fd/N) with O_NONBLOCK, which
//   gives a description of the program's own on the same terminal or pipe;
// - a socket takes MSG_DONTWAIT on each send, which asks the same of that one call;
// - a regular file (or a block device) is written as it is: O_NONBLOCK means nothing there, and
//   a write never waits for a reader, only for the page cache to take the bytes; a full disk
//   fails at once (the lines are dropped and counted), and the kernel throttles a writer of a
//   slow disk only in proportion to what it has written, which a bounded backlog keeps small.
//   (Only a file system that stops answering altogether, a hard network mount whose server is
//   gone, could hold a write, as it holds every other access of the program to it.)
// Where none of this is possible (no /proc), a piece of at most PIPE_BUF bytes is written only
// when poll says the output takes it, which holds for pipes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include <glib.h>

namespace gui {

class DiagnosticOutput {
 public:
  static constexpr std::size_t kDefaultBacklogLimit = 64 * 1024;

  // stream: what the note of dropped lines calls the output ("standard output").
  explicit DiagnosticOutput(int fd, std::size_t backlog_limit = kDefaultBacklogLimit,
                            std::string_view stream = "standard output");
  ~DiagnosticOutput();
  DiagnosticOutput(const DiagnosticOutput&) = delete;
  DiagnosticOutput& operator=(const DiagnosticOutput&) = delete;

  // lines: whole lines, each ending in a line feed. From any thread; the backlog is written out
  // from the main loop.
  void WriteLines(std::string_view lines);

  std::size_t BacklogSize() const;
  // Lines dropped since the start, the dropped-lines notes not counted.
  std::uint64_t DroppedLines() const;

 private:
  static gboolean Writable(gint fd, GIOCondition condition, gpointer self);
  void Queue(std::string_view line);
  bool QueueDroppedNote();
  void Flush();
  void WatchUntilWritten();
  void DropBacklog();

  enum class Way { kOwnDescription, kSocket, kAsItIs };

  int fd_;  // what is written to: the output, or a description of its own
  Way way_;
  std::size_t backlog_limit_;
  std::string stream_;
  mutable std::mutex mutex_;
  std::string backlog_;  // starts with the unwritten rest of a line when a write was cut short
  std::uint64_t dropped_since_note_ = 0;
  std::uint64_t dropped_total_ = 0;
  bool failed_ = false;  // the last write failed for good: no reader, no descriptor
  guint watch_ = 0;
};

// The program's standard output and standard error; they live until the process ends.
DiagnosticOutput& StandardOutput();
DiagnosticOutput& StandardError();

// GLib's and the toolkit's messages (warnings, criticals) go to StandardError(), in the format
// GLib gives them; a fatal one is written by GLib itself, as the program ends with it anyway.
void WriteToolkitMessagesWithoutWaiting();

// Offers each such message first to `keep`, which answers whether it has taken it (a message
// that belongs to something else, as a picture reading's): one so taken is not written.
void OfferToolkitMessagesFirstTo(bool (*keep)(GLogLevelFlags level, const GLogField* fields,
                                              gsize count));

}  // namespace gui
