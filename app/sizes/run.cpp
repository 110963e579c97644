#include "app/sizes/run.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/exit_status.h"
#include "app/sizes/command_line.h"
#include "app/sizes/name_list.h"
#include "app/sizes/output.h"
#include "app/sizes/record.h"
#include "app/sizes/texts.h"
#include "app/sizes/walk.h"
#include "app/sizes/work_queue.h"
#include "app/window_texts.h"
#include "calc/extended_math.h"
#include "picture/library_messages.h"

namespace sizes {

namespace {

// How much waits for standard output before the outcomes that are ready are held back.
constexpr std::size_t kMaxPendingBytes = 256 * 1024;

unsigned TerminalColumns() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

// "quillfen: NAME: REASON\n"
std::string Complaint(std::string_view program, std::string_view name, std::string_view reason) {
  return std::string(program)
      .append(": ")
      .append(ShownOnTerminal(name))
      .append(": ")
      .append(reason)
      .append("\n");
}

// Answers the jobs of one run.
class Answerer {
 public:
  Answerer(std::string_view program, const Request& request)
      : program_(program), request_(request) {}

  // Whatever a reading raises (memory that runs out, say) is that file's failure.
  Outcome operator()(const Job& job) const {
    try {
      return std::visit([this](const auto& each) { return Answer(each); }, job);
    } catch (const std::exception& error) {
      try {
        return {.complaint = Complaint(program_, NameOf(job), ShownOnTerminal(error.what()))};
      } catch (...) {
      }
    } catch (...) {
    }
    // Even the line could not be made: the reason alone, from memory that is there already.
    return {.complaint = std::string(program_)
                             .append(": ")
                             .append(window_texts::FailureReason(picture::Failure::kUnreadable))
                             .append("\n")};
  }

 private:
  static const std::string& NameOf(const Job& job) {
    return std::visit([](const auto& each) -> const std::string& { return each.name; }, job);
  }

  Outcome Answer(const WalkFailure& failure) const {
    return {.complaint = Complaint(program_, failure.name, failure.reason)};
  }

  Outcome Answer(const NamedFile& file) const {
    std::string library_message;
    return Result(file.name, picture::ReadSize(file.location, nullptr, &library_message),
                  library_message, !file.listed);
  }

  Outcome Answer(const FolderFile& file) const {
    std::string library_message;
    return Result(file.name,
                  picture::ReadSizeAt(file.folder->fd(), file.entry, file.follow_link, nullptr,
                                      &library_message),
                  library_message, false);
  }

  // A file that is not a picture is complained of only when it was named on the command line.
  Outcome Result(const std::string& name, const picture::SizeOrFailure& result,
                 const std::string& library_message, bool named) const {
    if (const auto* size = std::get_if<picture::Size>(&result)) {
      try {
        return {.record = RecordOf(name, request_.resolution, *size, request_.print)};
      } catch (const std::exception& error) {
        return {.complaint = Complaint(program_, name, ShownOnTerminal(error.what()))};
      }
    }
    const picture::Failure failure = std::get<picture::Failure>(result);
    if (!named && failure == picture::Failure::kNotAPicture) return {};
    std::string reason(window_texts::FailureReason(failure));
    if (!library_message.empty())
      reason.append(" (").append(ShownOnTerminal(library_message)).append(")");
    return {.complaint = Complaint(program_, name, reason)};
  }

  std::string_view program_;
  const Request& request_;
};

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

void Say(std::string_view line) { std::fwrite(line.data(), 1, line.size(), stderr); }

// Reads and writes everything, or until an ending signal, which then ends the program.
ExitStatus Run(std::string_view program, const Request& request, RecordWriter& writer,
               NameList* list) {
  OutputSink output(program);
  const WalkOptions options{.recursive = request.recursive,
                            .follow_links = request.follow,
                            .one_file_system = request.one_file_system};
  const NextName next_listed =
      list != nullptr ? NextName([list] { return list->Next(); }) : NextName();
  std::unique_ptr<WorkQueue> queue;
  WithEndingSignalsBlocked([&] {
    queue = std::make_unique<WorkQueue>(
        [&](const std::function<void(Job)>& put) {
          Walk(request.names, next_listed, options, put);
        },
        Answerer(program, request), std::clamp(std::thread::hardware_concurrency(), 1U, 8U),
        WakeOutput);
  });
  bool failed = false;
  if (std::string headings = writer.Headings(); !headings.empty()) {
    output.AddRecord(std::move(headings));
  }
  // Waits for the answers and for standard output in turn, never blocked on either, so that a
  // signal or the progress line is seen to at once.
  while (!OutputSink::Interrupted()) {
    std::vector<Outcome> ready;
    const Progress progress = queue->TakeReady(ready, [&output](std::size_t taken) {
      return output.Pending() + taken < kMaxPendingBytes;
    });
    for (Outcome& outcome : ready) {
      if (!outcome.complaint.empty()) {
        failed = true;
        output.AddComplaint(std::move(outcome.complaint));
      }
      if (outcome.record) output.AddRecord(writer.Line(*outcome.record));
    }
    // Standard error is written at once; standard output when it takes more.
    if (!output.WriteComplaints()) break;
    if (progress.finished && output.Empty()) break;
    if (!output.WaitAndWrite(progress)) break;
  }
  output.ClearProgress();
  OutputSink::EndByTheSignal();
  queue.reset();
  if (list != nullptr && list->error() != 0) {
    Say(Complaint(program, *request.files_from, std::strerror(list->error())));
    failed = true;
  }
  return failed ? ExitStatus::kFailure : ExitStatus::kSuccess;
}

}  // namespace

int Main(int argc, char** argv, std::string_view program, std::string_view version) {
  // The help's usage line names the one command, whichever program of its runs.
  g_set_prgname(std::string(program).c_str());
  // Records that nobody can receive are an error at once, as a write that fails later is.
  const bool output_closed = fcntl(STDOUT_FILENO, F_GETFD) == -1;
  terminal::KeepStandardStreamsOpen(STDIN_FILENO, STDERR_FILENO);
  if (output_closed) WriteErrorExit(program, EBADF);
  // The locale's character set, as GTK sets it for the window: GLib writes the help in it. The
  // number texts do not depend on the locale.
  std::setlocale(LC_ALL, "");
  calc::UseExtendedArithmetic();
  const Request request = ParseRequest(argc, argv, version);
  if (!request.error.empty()) {
    Say(texts::CommandLineRefusal(program, ShownOnTerminal(request.error)));
    return StatusCode(ExitStatus::kRefused);
  }
  std::unique_ptr<NameList> list;
  if (request.files_from) {
    const int fd = *request.files_from == "-"
                       ? STDIN_FILENO
                       : open(request.files_from->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      Say(Complaint(program, *request.files_from, std::strerror(errno)));
      return StatusCode(ExitStatus::kRefused);
    }
    list = std::make_unique<NameList>(fd, request.null ? '\0' : '\n');
  }
  // What a picture's libraries log while it is read belongs to that file's line, if any.
  g_log_set_writer_func(picture::WriteUnlessKept, nullptr, nullptr);
  if (!SetUpSignals()) {
    Say(std::string(program).append(": ").append(std::strerror(errno)).append("\n"));
    return StatusCode(ExitStatus::kFailure);
  }
  RaiseOpenFileLimit();
  const bool terminal = isatty(STDOUT_FILENO) == 1;
  const std::unique_ptr<RecordWriter> writer =
      MakeRecordWriter({.form = request.form.value_or(terminal ? Form::kTable : Form::kTsv),
                        .dpi = calc::NumberText(request.dpi),
                        .doubled_dpi = calc::DoubledResolutionText(request.dpi),
                        .print = request.print,
                        .columns = TerminalColumns(),
                        .terminal = terminal});
  return StatusCode(Run(program, request, *writer, list.get()));
}

}  // namespace sizes
