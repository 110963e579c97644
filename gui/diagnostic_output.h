// Standard output for the diagnostic lines, written without ever blocking the window: what the
// output does not take at once waits in a bounded backlog, written out as the output can take
// more; lines that do not fit are dropped and counted, and a line saying how many follows once
// there is room again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <glib.h>

namespace gui {

class DiagnosticOutput {
 public:
  static constexpr std::size_t kDefaultBacklogLimit = 64 * 1024;

  explicit DiagnosticOutput(int fd, std::size_t backlog_limit = kDefaultBacklogLimit);
  ~DiagnosticOutput();
  DiagnosticOutput(const DiagnosticOutput&) = delete;
  DiagnosticOutput& operator=(const DiagnosticOutput&) = delete;

  // lines: whole lines, each ending in a line feed.
  void WriteLines(std::string_view lines);

  std::size_t BacklogSize() const { return backlog_.size(); }
  // Lines dropped since the start, the dropped-lines notes not counted.
  std::uint64_t DroppedLines() const { return dropped_total_; }

 private:
  static gboolean Writable(gint fd, GIOCondition condition, gpointer self);
  void Queue(std::string_view line);
  bool QueueDroppedNote();
  void Flush();
  void WatchUntilWritten();
  void DropBacklog();

  int fd_;
  std::size_t backlog_limit_;
  std::string backlog_;  // starts with the unwritten rest of a line when a write was cut short
  std::uint64_t dropped_since_note_ = 0;
  std::uint64_t dropped_total_ = 0;
  bool failed_ = false;  // the last write failed for good: no reader, no descriptor
  guint watch_ = 0;
};

// The program's standard output; it lives until the process ends.
DiagnosticOutput& StandardOutput();

}  // namespace gui
