#include "gui/diagnostic_output.h"

#include <glib-unix.h>
#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace gui {

namespace {

enum class Written { kAll, kPart, kFailed };

// Writes as much of text as fd takes without waiting, counting the bytes written. Pieces of at
// most PIPE_BUF bytes fit whole into a pipe that polls writable, so no write can block.
Written WriteWithoutWaiting(int fd, std::string_view text, std::size_t& count) {
  count = 0;
  while (count < text.size()) {
    pollfd output{fd, POLLOUT, 0};
    if (poll(&output, 1, 0) < 0) {
      if (errno == EINTR) continue;
      return Written::kFailed;
    }
    if ((output.revents & (POLLERR | POLLNVAL)) != 0) return Written::kFailed;
    if ((output.revents & POLLOUT) == 0) {
      return (output.revents & POLLHUP) != 0 ? Written::kFailed : Written::kPart;
    }
    const std::size_t piece = std::min<std::size_t>(text.size() - count, PIPE_BUF);
    const ssize_t written = write(fd, text.data() + count, piece);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return Written::kPart;
      return Written::kFailed;  // a pipe without reader, a closed descriptor
    }
    count += static_cast<std::size_t>(written);
  }
  return Written::kAll;
}

std::string DroppedNote(std::uint64_t lines) {
  return "Dropped " + std::to_string(lines) + " diagnostic lines: standard output was full\n";
}

}  // namespace

DiagnosticOutput::DiagnosticOutput(int fd, std::size_t backlog_limit)
    : fd_(fd), backlog_limit_(backlog_limit) {}

DiagnosticOutput::~DiagnosticOutput() {
  if (watch_ != 0) g_source_remove(watch_);
}

void DiagnosticOutput::WriteLines(std::string_view lines) {
  while (!lines.empty()) {
    const std::size_t end = std::min(lines.find('\n'), lines.size() - 1) + 1;
    Queue(lines.substr(0, end));
    lines.remove_prefix(end);
  }
  Flush();
}

// A line goes into the backlog whole or not at all, and after the note of the lines dropped
// before it (unless the output has failed, when the note would only be dropped as well). Into an
// empty backlog it always goes.
void DiagnosticOutput::Queue(std::string_view line) {
  const bool fits = (dropped_since_note_ == 0 || failed_ || QueueDroppedNote()) &&
                    (backlog_.empty() || backlog_.size() + line.size() <= backlog_limit_);
  if (!fits) {
    ++dropped_since_note_;
    ++dropped_total_;
    return;
  }
  backlog_ += line;
}

bool DiagnosticOutput::QueueDroppedNote() {
  const std::string note = DroppedNote(dropped_since_note_);
  if (!backlog_.empty() && backlog_.size() + note.size() > backlog_limit_) return false;
  backlog_ += note;
  dropped_since_note_ = 0;
  return true;
}

void DiagnosticOutput::Flush() {
  std::size_t count = 0;
  const Written result = WriteWithoutWaiting(fd_, backlog_, count);
  backlog_.erase(0, count);
  failed_ = result == Written::kFailed;
  if (failed_) {
    DropBacklog();
  } else if (result == Written::kPart) {
    WatchUntilWritten();
  }
}

void DiagnosticOutput::DropBacklog() {
  const auto lines = static_cast<std::uint64_t>(std::ranges::count(backlog_, '\n'));
  dropped_since_note_ += lines;
  dropped_total_ += lines;
  backlog_.clear();
}

void DiagnosticOutput::WatchUntilWritten() {
  if (watch_ == 0) watch_ = g_unix_fd_add(fd_, G_IO_OUT, &DiagnosticOutput::Writable, this);
}

gboolean DiagnosticOutput::Writable(gint, GIOCondition, gpointer data) {
  auto* self = static_cast<DiagnosticOutput*>(data);
  self->Flush();
  if (!self->failed_ && self->backlog_.empty() && self->dropped_since_note_ > 0 &&
      self->QueueDroppedNote()) {
    self->Flush();
  }
  if (!self->backlog_.empty()) return G_SOURCE_CONTINUE;
  self->watch_ = 0;
  return G_SOURCE_REMOVE;
}

DiagnosticOutput& StandardOutput() {
  // Never destroyed: the toolkit may end the process while the backlog is being watched.
  static DiagnosticOutput* const output = new DiagnosticOutput(STDOUT_FILENO);
  return *output;
}

}  // namespace gui
