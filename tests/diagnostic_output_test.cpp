#include "gui/diagnostic_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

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

std::string Report(int number) {
  return "TApplication.HandleException \"" + std::to_string(number) + std::string(300, 'x') +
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

  const std::vector<std::string> lines = SplitLines(ReadUntilWritten(output));
  const std::vector<std::string> sent = SplitLines(all_reports);
  // What came out is the start of what was sent, the note of the dropped lines, then lines
  // from the end: nothing reordered, nothing cut.
  const auto note = std::ranges::find_if(
      lines, [](const std::string& line) { return line.starts_with("Dropped "); });
  ASSERT_NE(note, lines.end());
  EXPECT_EQ(*note, "Dropped " + std::to_string(output.DroppedLines()) +
                       " diagnostic lines: standard output was full");
  const auto kept = static_cast<std::size_t>(note - lines.begin());
  EXPECT_TRUE(std::equal(lines.begin(), note, sent.begin()));
  EXPECT_EQ(kept + output.DroppedLines() + (lines.end() - note - 1), sent.size());
  EXPECT_TRUE(std::equal(note + 1, lines.end(), sent.end() - (lines.end() - note - 1)));
}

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

}  // namespace
}  // namespace gui
