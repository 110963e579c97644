// Waiting for a state that the main loop brings about.
#pragma once

#include <glib.h>

namespace quillfen_test {

// Runs the main loop until the condition holds, without blocking in it (GLib may finish work
// on a worker thread, which does not wake the loop); false if it did not within a generous
// bound, which only a fault reaches.
template <class Condition>
bool LoopUntil(Condition condition) {
  const gint64 deadline = g_get_monotonic_time() + 60 * G_USEC_PER_SEC;
  while (!condition()) {
    if (g_get_monotonic_time() > deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

}  // namespace quillfen_test
