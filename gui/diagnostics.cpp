/*
 * Turns a caught exception into a message with a stack, and formats both as text lines for
 * standard output. An error is first described as a report, whose stack is then written frame by
 * frame, with symbols looked up only at that point. Each writer builds its whole text before
 * handing it over in one call, so lines from other threads cannot fall between its own.
 */
#include "gui/diagnostics.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "gui/diagnostic_output.h"

namespace gui {

namespace {

// The demangler allocates its result with malloc, hence std::free; a name it rejects, such as a
// plain C function's, is returned unchanged.
std::string Demangled(const char* name) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  return status == 0 && demangled ? demangled.get() : name;
}

std::string Hex(std::uintptr_t value) {
  char text[2 + 16 + 1];
  std::snprintf(text, sizeof text, "%" PRIxPTR, value);
  return text;
}

void AppendLine(std::string& lines, const std::string& line) { (lines += line) += '\n'; }

void AppendStack(std::string& lines, const base::StackTrace& stack) {
  AppendLine(lines, "  Stack trace:");
  for (int i = 0; i < stack.count; ++i) AppendLine(lines, FrameLine(stack.frames[i]));
}

}  // namespace

// error must not be null, since rethrowing a null pointer is undefined.
ErrorReport DescribeError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const base::Error& raised) {
    // The quoted part is kept as an offset from what(), not as a view, so it still holds in the
    // copied message after the exception is gone.
    const std::string_view quoted = raised.quoted();
    return {raised.what(),
            raised.stack(),
            {static_cast<std::size_t>(quoted.data() - raised.what()), quoted.size()}};
  } catch (const std::exception& raised) {
    return {raised.what(), base::CurrentStack()};
  } catch (...) {
    return {"Unknown error", base::CurrentStack()};
  }
}

std::string FrameLine(void* address) {
  const auto where = reinterpret_cast<std::uintptr_t>(address);
  char padded[2 + 16 + 1];
  std::snprintf(padded, sizeof padded, "$%016" PRIXPTR, where);
  std::string line = std::string("  ") + padded;

  Dl_info info{};
  void* symbol_entry = nullptr;
  // A return address points just past its call: look up the byte before it.
  if (dladdr1(reinterpret_cast<void*>(where - 1), &info, &symbol_entry, RTLD_DL_SYMENT) == 0) {
    return line;
  }
  const auto* symbol = static_cast<const ElfW(Sym)*>(symbol_entry);
  const auto symbol_start = reinterpret_cast<std::uintptr_t>(info.dli_saddr);
  // The end counts as inside because a call can be a function's last instruction: with a start of
  // 0x1000 and a size of 0x20, return address 0x1020 is looked up as 0x101F and shown as +0x20.
  const bool inside_symbol = info.dli_sname != nullptr && symbol != nullptr &&
                             where > symbol_start && where <= symbol_start + symbol->st_size;
  if (inside_symbol) line += "  " + Demangled(info.dli_sname) + "+0x" + Hex(where - symbol_start);
  if (info.dli_fname != nullptr && info.dli_fname[0] != '\0') {
    const char* slash = std::strrchr(info.dli_fname, '/');
    const auto base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    line +=
        std::string("  (") + (slash ? slash + 1 : info.dli_fname) + "+0x" + Hex(where - base) + ")";
  }
  return line;
}

void WriteDiagnosticLines(const ErrorReport& report) {
  std::string lines;
  AppendLine(lines, "TApplication.HandleException " + report.message);
  AppendStack(lines, report.stack);
  StandardOutput().WriteLines(lines);
}

void WriteNestedReportLine() {
  std::string lines;
  AppendLine(lines,
             "TApplication.HandleException: there was another exception during showing the first "
             "exception");
  AppendStack(lines, base::CurrentStack());
  StandardOutput().WriteLines(lines);
}

}  // namespace gui
