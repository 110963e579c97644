// Starts programs in turn on the current X display and measures, for each start, the time until
// its first top-level window is mapped and its peak resident memory by then (after a short
// settle). Prints the median of each. Usage: startup_timer RUNS PROGRAM...
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
  double milliseconds;
  long peak_kib;
};

// VmHWM is the kernel's high-water mark of resident memory, so one late read still gives the peak.
// From "VmHWM:   5120 kB", stol skips the blanks and stops at the unit, giving 5120; without such
// a line the result is -1.
long PeakKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

Sample StartOnce(Display* display, const char* program) {
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  // Waits until the server has handled the selection, and discards queued events, so that a
  // MapNotify left from an earlier start cannot end this wait.
  XSync(display, True);
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    // Searches no PATH, so each program must be given as a path.
    execl(program, program, static_cast<char*>(nullptr));
    // Reached only when execl fails; _exit skips the exit handlers and stdio buffers inherited
    // from the parent.
    _exit(127);
  }
  double milliseconds = -1;
  while (milliseconds < 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify) {
      milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Must precede the kill: an exited process no longer reports its memory.
  const long peak = PeakKib(pid);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return {milliseconds, peak};
}

// Sorts its own copy, so the caller's order stays. An even count gives the upper middle value: of
// 4, index 2, the third smallest.
template <class T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s RUNS PROGRAM...\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const int runs = std::atoi(argv[1]);
  const int programs = argc - 2;
  std::vector<std::vector<double>> times(programs);
  std::vector<std::vector<long>> peaks(programs);
  for (int p = 0; p < programs; ++p) StartOnce(display, argv[2 + p]);  // warm the caches
  for (int run = 0; run < runs; ++run) {
    // Taking the programs in turn within each run spreads a slow drift in machine load over them.
    for (int p = 0; p < programs; ++p) {
      const Sample sample = StartOnce(display, argv[2 + p]);
      times[p].push_back(sample.milliseconds);
      peaks[p].push_back(sample.peak_kib);
    }
  }
  std::printf("%-40s %18s %22s\n", "program", "median ms to map", "median peak RSS (KiB)");
  for (int p = 0; p < programs; ++p) {
    std::printf("%-40s %18.1f %22ld\n", argv[2 + p], Median(times[p]), Median(peaks[p]));
  }
  return 0;
}
