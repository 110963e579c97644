#include "gui/diagnostic_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "tests/main_loop.h"

namespace gui {
namespace {

constexpr std::size_t kBacklogLimit = 8 * 1024;

// A pipe of the smallest capacity that nobody reads until the test says so.
class UnreadPipe : public ::testing::Test {
 protected:
  void SetUp() override {
    std::signal(SIGPIPE, SIG_IGN);
    ASSERT_EQ(pipe2(fds_, O_CLOEXEC), 0);
    capacity_ = static_cast<std::size_t>(fcntl(fds_[1], F_SETPIPE_SZ, 4096));
  }
  void TearDown() override {
    if (fds_[0] >= 0) close(fds_[0]);
    close(fds_[1]);
  }

  int WriteEnd() const { return fds_[1]; }
  void CloseReadEnd() {
    close(fds_[0]);
    fds_[0] = -1;
  }

  // Reads what the pipe holds now, without waiting.
  std::string ReadAvailable() {
    std::string text;
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    char buffer[4096];
    for (ssize_t n; (n = read(fds_[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    return text;
  }

  // Reads until the output has written its whole backlog, running the main loop as the
  // program's would.
  std::string ReadUntilWritten(const DiagnosticOutput& output) {
    std::string text = ReadAvailable();
    while (output.BacklogSize() > 0) {
      g_main_context_iteration(nullptr, TRUE);
      text += ReadAvailable();
    }
    return text;
  }

  int fds_[2] = {-1, -1};
  std::size_t capacity_ = 0;
};

std::string Report(int number, std::size_t length = 300) {
  return "TApplication.HandleException \"" + std::to_string(number) + std::string(length, 'x') +
         "\" is an invalid float\n  Stack trace:\n  $00000000004011A0  (quillfen+0x11a0)\n";
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "a line was cut: " << text.substr(start);
  return lines;
}

// What came out is the start of what was sent, the note of the dropped lines, then lines from
// the end: nothing reordered, nothing cut.
// What came out is what was sent, in order and with no line cut, but for the dropped lines: a
// note says how many were dropped before the line that follows it, and the notes count them all.
void ExpectSentLinesAndNotes(const std::string& out, const std::string& all_reports,
                             const DiagnosticOutput& output) {
  const std::vector<std::string> sent = SplitLines(all_reports);
  const std::string note_end = " diagnostic lines: standard output was full";
  std::size_t next = 0;  // in sent
  std::uint64_t noted = 0;
  int notes = 0;
  for (const std::string& line : SplitLines(out)) {
    if (line.starts_with("Dropped ") && line.ends_with(note_end)) {
      const std::uint64_t dropped = std::stoull(line.substr(8));
      noted += dropped;
      next += dropped;
      ++notes;
      continue;
    }
    ASSERT_LT(next, sent.size()) << "more lines than were sent: " << line;
    ASSERT_EQ(line, sent[next]) << "line " << next << " of what was sent";
    ++next;
  }
  EXPECT_GT(notes, 0);
  EXPECT_EQ(noted, output.DroppedLines());
  EXPECT_EQ(next, sent.size());
}

TEST_F(UnreadPipe, WritesWhatItTakesKeepsABoundedBacklogAndDropsWholeLines) {
  DiagnosticOutput output(WriteEnd(), kBacklogLimit);
  std::string all_reports;
  constexpr int kReports = 100;  // far more than the pipe and the backlog hold together
  for (int i = 0; i < kReports; ++i) {
    output.WriteLines(Report(i));  // would block for good if it waited for a reader
    all_reports += Report(i);
    ASSERT_LE(output.BacklogSize(), kBacklogLimit + Report(i).size());
  }
  EXPECT_GT(output.DroppedLines(), 0u);
  ExpectSentLinesAndNotes(ReadUntilWritten(output), all_reports, output);
}

// Outputs of every kind that nobody reads, each with a small buffer: the writer's end, and the
// end that the test reads once it is ready.
enum class Kind { kPipe, kTerminal, kSocket };

class UnreadOutput : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    std::signal(SIGPIPE, SIG_IGN);
    int fds[2] = {-1, -1};
    switch (GetParam()) {
      case Kind::kPipe:
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        fcntl(fds[1], F_SETPIPE_SZ, 4096);
        reader_ = fds[0];
        writer_ = fds[1];
        break;
      case Kind::kTerminal:
        // As a terminal is set up: a line feed goes out as a carriage return and a line feed.
        ASSERT_EQ(openpty(&reader_, &writer_, nullptr, nullptr, nullptr), 0);
        break;
      case Kind::kSocket: {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        const int size = 4096;
        setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        reader_ = fds[0];
        writer_ = fds[1];
        break;
      }
    }
    fcntl(reader_, F_SETFL, O_NONBLOCK);
  }
  void TearDown() override {
    close(reader_);
    close(writer_);
  }

  std::string ReadAvailable() {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(reader_, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    if (GetParam() == Kind::kTerminal) std::erase(text, '\r');
    return text;
  }

  int reader_ = -1;
  int writer_ = -1;
};

std::string NameOf(Kind kind) {
  return kind == Kind::kPipe ? "pipe" : kind == Kind::kTerminal ? "terminal" : "socket";
}

void PrintTo(Kind kind, std::ostream* out) { *out << NameOf(kind); }

TEST_P(UnreadOutput, NeverWaitsAndKeepsLinesWholeAndInOrder) {
  DiagnosticOutput output(writer_, kBacklogLimit);
  // Far more than any of these buffers and the backlog hold together. Written on a thread of
  // its own, so that a write that waits is seen (and then let go by reading).
  // Every other report is of a 3000-character text.
  constexpr int kReports = 400;
  const auto report = [](int i) { return Report(i, i % 2 == 0 ? 3000 : 300); };
  std::atomic<bool> written = false;
  std::thread writer([&] {
    for (int i = 0; i < kReports; ++i) output.WriteLines(report(i));
    written = true;
  });
  const bool returned = quillfen_test::LoopUntil([&] { return written.load(); });
  std::string out;
  while (!written) out += ReadAvailable();
  writer.join();
  ASSERT_TRUE(returned) << "a write waited for the reader";
  EXPECT_GT(output.DroppedLines(), 0u);

  std::string all_reports;
  for (int i = 0; i < kReports; ++i) all_reports += report(i);
  out += ReadAvailable();
  while (output.BacklogSize() > 0) {
    g_main_context_iteration(nullptr, TRUE);
    out += ReadAvailable();
  }
  ExpectSentLinesAndNotes(out, all_reports, output);
}

INSTANTIATE_TEST_SUITE_P(Outputs, UnreadOutput,
                         ::testing::Values(Kind::kPipe, Kind::kTerminal, Kind::kSocket),
                         [](const auto& param_info) { return NameOf(param_info.param); });

TEST_F(UnreadPipe, GoesOnWritingInFullOnceTheReaderCatchesUp) {
  DiagnosticOutput output(WriteEnd(), kBacklogLimit);
  std::string sent;
  for (int i = 0; i < 10; ++i) {
    output.WriteLines(Report(i));
    sent += Report(i);
  }
  EXPECT_EQ(output.DroppedLines(), 0u);
  EXPECT_EQ(ReadUntilWritten(output), sent);
  output.WriteLines(Report(10));
  EXPECT_EQ(ReadAvailable(), Report(10));
}

TEST_F(UnreadPipe, DropsEverythingWithoutStoppingOnceTheReaderHasGone) {
  DiagnosticOutput output(WriteEnd(), kBacklogLimit);
  for (int i = 0; i < 20; ++i) output.WriteLines(Report(i));
  ASSERT_GT(output.BacklogSize(), 0u);
  CloseReadEnd();
  for (int i = 20; i < 30; ++i) {
    const std::uint64_t dropped = output.DroppedLines();
    output.WriteLines(Report(i));
    EXPECT_EQ(output.BacklogSize(), 0u);
    EXPECT_GE(output.DroppedLines(), dropped + 3);
  }
}

// GLib's warnings go to standard error without waiting, on a terminal that nobody reads.
TEST(ToolkitMessages, NeverWaitForStandardError) {
  int reader = -1;
  int terminal = -1;
  ASSERT_EQ(openpty(&reader, &terminal, nullptr, nullptr, nullptr), 0);
  fcntl(reader, F_SETFL, O_NONBLOCK);
  const int saved = dup(STDERR_FILENO);
  dup2(terminal, STDERR_FILENO);
  WriteToolkitMessagesWithoutWaiting();
  constexpr int kMessages = 400;
  const std::string text(3000, 'x');
  std::atomic<bool> written = false;
  std::thread writer([&] {
    for (int i = 0; i < kMessages; ++i) g_warning("message %d %s", i, text.c_str());
    written = true;
  });
  const bool returned = quillfen_test::LoopUntil([&] { return written.load(); });
  std::string out;
  char buffer[4096];
  const auto read_available = [&] {
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  };
  while (!written) read_available();
  writer.join();
  dup2(saved, STDERR_FILENO);
  close(saved);
  ASSERT_TRUE(returned) << "a warning waited for the reader";
  read_available();
  while (StandardError().BacklogSize() > 0) {
    g_main_context_iteration(nullptr, TRUE);
    read_available();
  }
  close(terminal);
  close(reader);
  EXPECT_NE(out.find("message 0 xxx"), std::string::npos);
  EXPECT_NE(out.find("Dropped "), std::string::npos);
  EXPECT_NE(out.find(" diagnostic lines: standard error was full"), std::string::npos);
}

}  // namespace
}  // namespace gui
