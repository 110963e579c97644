// The one way from GTK's C frames into our code: no C++ exception may unwind through them.
#pragma once

#include <exception>
#include <type_traits>

namespace gui {

// Reports an error that left an event's work, through the application object.
void ReportUnhandledError(std::exception_ptr error) noexcept;

// Runs the work of one GTK signal callback. An error that leaves it goes to the application's
// report; the callback then returns a value-initialised result (FALSE: GTK goes on as usual).
template <class Work>
auto Dispatch(Work&& work) noexcept -> std::invoke_result_t<Work&> {
  using Result = std::invoke_result_t<Work&>;
  try {
    return work();
  } catch (...) {
    ReportUnhandledError(std::current_exception());
  }
  if constexpr (!std::is_void_v<Result>) return Result{};
}

}  // namespace gui
