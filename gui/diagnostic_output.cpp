#include "gui/diagnostic_output.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <limits.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace gui {

namespace {

enum class Written { kAll, kPart, kFailed };

// Writes as much of text as fd takes without waiting, counting the bytes written: fd is
// non-blocking, or a socket sent to with MSG_DONTWAIT, or else (as_it_is) written in pieces of at
// most PIPE_BUF bytes, which fit whole into a pipe that polls writable.
Written WriteWithoutWaiting(int fd, bool socket, bool as_it_is, std::string_view text,
                            std::size_t& count) {
  count = 0;
  while (count < text.size()) {
    if (!as_it_is) {
      const ssize_t written =
          socket ? send(fd, text.data() + count, text.size() - count, MSG_DONTWAIT | MSG_NOSIGNAL)
                 : write(fd, text.data() + count, text.size() - count);
      if (written < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return Written::kPart;
        return Written::kFailed;
      }
      count += static_cast<std::size_t>(written);
      continue;
    }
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

}  // namespace

DiagnosticOutput::DiagnosticOutput(int fd, std::size_t backlog_limit, std::string_view stream)
    : fd_(fd), way_(Way::kAsItIs), backlog_limit_(backlog_limit), stream_(stream) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || S_ISREG(status.st_mode) || S_ISBLK(status.st_mode)) return;
  if (S_ISSOCK(status.st_mode)) {
    way_ = Way::kSocket;
    return;
  }
  // A pipe whose reader has gone cannot be opened: the output is then written as it is, and
  // fails at once.
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const int own = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (own < 0) return;
  fd_ = own;
  way_ = Way::kOwnDescription;
}

DiagnosticOutput::~DiagnosticOutput() {
  if (watch_ != 0) g_source_remove(watch_);
  if (way_ == Way::kOwnDescription) close(fd_);
}

std::size_t DiagnosticOutput::BacklogSize() const {
  const std::lock_guard lock(mutex_);
  return backlog_.size();
}

std::uint64_t DiagnosticOutput::DroppedLines() const {
  const std::lock_guard lock(mutex_);
  return dropped_total_;
}

void DiagnosticOutput::WriteLines(std::string_view lines) {
  const std::lock_guard lock(mutex_);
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
  const std::string note = "Dropped " + std::to_string(dropped_since_note_) +
                           " diagnostic lines: " + stream_ + " was full\n";
  if (!backlog_.empty() && backlog_.size() + note.size() > backlog_limit_) return false;
  backlog_ += note;
  dropped_since_note_ = 0;
  return true;
}

void DiagnosticOutput::Flush() {
  std::size_t count = 0;
  const Written result =
      WriteWithoutWaiting(fd_, way_ == Way::kSocket, way_ == Way::kAsItIs, backlog_, count);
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
  const std::lock_guard lock(self->mutex_);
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

DiagnosticOutput& StandardError() {
  static DiagnosticOutput* const output =
      new DiagnosticOutput(STDERR_FILENO, DiagnosticOutput::kDefaultBacklogLimit, "standard error");
  return *output;
}

namespace {

std::atomic<bool (*)(GLogLevelFlags, const GLogField*, gsize)> offered_first{nullptr};

GLogWriterOutput WriteToolkitMessage(GLogLevelFlags level, const GLogField* fields, gsize count,
                                     gpointer) {
  if (const auto keep = offered_first.load(); keep != nullptr && keep(level, fields, count)) {
    return G_LOG_WRITER_HANDLED;
  }
  if ((level & (G_LOG_FLAG_FATAL | G_LOG_LEVEL_ERROR)) != 0) {
    return g_log_writer_default(level, fields, count, nullptr);
  }
  const char* domain = nullptr;
  for (gsize i = 0; i < count; ++i) {
    if (g_strcmp0(fields[i].key, "GLIB_DOMAIN") == 0 && fields[i].length < 0) {
      domain = static_cast<const char*>(fields[i].value);
    }
  }
  if (g_log_writer_default_would_drop(level, domain)) return G_LOG_WRITER_HANDLED;
  gchar* text = g_log_writer_format_fields(level, fields, count, FALSE);
  // Called from GLib's C frames: nothing may unwind into them. A message that cannot even be
  // copied is dropped, as a full output would drop it.
  try {
    std::string lines = text;
    lines += '\n';
    StandardError().WriteLines(lines);
  } catch (...) {
  }
  g_free(text);
  return G_LOG_WRITER_HANDLED;
}

}  // namespace

void WriteToolkitMessagesWithoutWaiting() {
  g_log_set_writer_func(WriteToolkitMessage, nullptr, nullptr);
}

void OfferToolkitMessagesFirstTo(bool (*keep)(GLogLevelFlags level, const GLogField* fields,
                                              gsize count)) {
  offered_first = keep;
}

}  // namespace gui
