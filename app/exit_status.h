// The program's exit statuses, in both modes and in the one command that runs them.
#pragma once

enum class ExitStatus : int {
  // The terminal mode: every picture gave a size and every folder was walked. The window: it
  // was closed, or its error report ended the program.
  kSuccess = 0,
  // The terminal mode: some picture gave no size, or some folder or entry could not be walked.
  // The window: its command line was refused, the display could not be opened, or its program
  // could not be run.
  kFailure = 1,
  // The terminal mode: the command line or the resolution was refused, standard output could
  // not be written, or its program could not be run.
  kRefused = 2,
};

constexpr int StatusCode(ExitStatus status) { return static_cast<int>(status); }
