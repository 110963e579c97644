/*
 * Turns the terminal mode's arguments into a Request, in two stages. GLib's parser first fills
 * plain C variables, whose strings are copied into the Request and freed; then the combinations,
 * the resolution and the print size are checked. A refusal does not stop the work: the first
 * reason stays in `error` and the other fields are still filled, so a caller must look at `error`
 * before using them.
 */
#include "app/sizes/command_line.h"

#include <glib.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/sizes/texts.h"
#include "calc/errors.h"

namespace sizes {

namespace {

// The papers that --print-size knows by name, in centimetres.
struct Paper {
  // Also the name given back, so "a4" on the command line becomes "A4".
  std::string_view name;
  double width_cm;
  double height_cm;
};
constexpr std::array<Paper, 4> kPapers = {{
    {"A3", 29.7, 42},
    {"A4", 21, 29.7},
    {"A5", 14.8, 21},
    {"A6", 10.5, 14.8},
}};

// A length or resolution above zero, as the window reads a field; none for another text.
std::optional<double> PositiveNumber(std::string_view text) {
  try {
    const double value = calc::ReadNumber(text);
    // NaN fails the first test and infinity the second.
    if (value > 0 && std::isfinite(value)) return value;
  } catch (const calc::ConversionError&) {
  } catch (const calc::FloatOverflowError&) {
  }
  return std::nullopt;
}

// The text comes from the command line and may hold any bytes, so it is made fit for the terminal
// before a message repeats it.
std::string Quoted(std::string_view text) {
  return std::string("\"").append(terminal::ShownOnTerminal(text)).append("\"");
}

// Why the resolution is refused, if it is: it must be a number above zero whose double, which
// each record shows, is a number too.
std::string ResolutionRefusal(std::string_view text, double& dpi) {
  try {
    dpi = calc::ReadNumber(text);
    // Written as a negation so that NaN is refused too.
    if (!(dpi > 0)) return std::string(texts::kDpiNotAPositiveNumber).append(Quoted(text));
    // The text is dropped: the call is made for the overflow error it throws when the doubled
    // resolution is too large, which leads to the last refusal below.
    calc::DoubledResolutionText(dpi);
    if (std::isfinite(dpi)) return {};
  } catch (const calc::ConversionError&) {
    return std::string(texts::kDpiNotAPositiveNumber).append(Quoted(text));
  } catch (const calc::FloatOverflowError&) {
  }
  return std::string(texts::kDpiTooLargeStart)
      .append(terminal::ShownOnTerminal(text))
      .append(texts::kDpiTooLargeEnd);
}

}  // namespace

std::optional<PrintSize> ParsePrintSize(std::string_view text) {
  for (const Paper& paper : kPapers) {
    // The comparison covers only the paper name's length, so the sizes must agree too: "A45"
    // matches "A4" in its first two characters and is turned down by its length.
    if (g_ascii_strncasecmp(text.data(), paper.name.data(), paper.name.size()) == 0 &&
        text.size() == paper.name.size()) {
      return PrintSize{std::string(paper.name), paper.width_cm, paper.height_cm};
    }
  }
  // The first x splits the text: "10x15" has it at 2, giving "10" and "15". "0x10" is therefore a
  // width of 0, which is refused, and not a hexadecimal number.
  const std::size_t times = text.find_first_of("xX");
  if (times == std::string_view::npos) return std::nullopt;
  const std::optional<double> width = PositiveNumber(text.substr(0, times));
  const std::optional<double> height = PositiveNumber(text.substr(times + 1));
  if (!width || !height) return std::nullopt;
  return PrintSize{std::string(text), *width, *height};
}

Request ParseRequest(int argc, char** argv, std::string_view version) {
  // GLib writes a whole gboolean, an int, through each pointer, so these cannot be bool.
  gboolean sizes = FALSE, recursive = FALSE, follow = FALSE, one_file_system = FALSE, null = FALSE,
           table = FALSE, tsv = FALSE, json = FALSE, show_version = FALSE;
  // Bytes as given, as the field would hold them; the number reading judges them.
  char* resolution = nullptr;
  char* files_from = nullptr;
  char* print_size = nullptr;
  char** remaining = nullptr;
  // GLib gets bare pointers, so the option texts must end in a zero byte and outlive the parse. A
  // null argument name marks an option that takes no value.
  const auto entry = [](const texts::Option& option, GOptionArg kind, void* value) {
    return GOptionEntry{option.name.data(),
                        option.short_name,
                        G_OPTION_FLAG_NONE,
                        kind,
                        value,
                        option.help.data(),
                        option.argument.empty() ? nullptr : option.argument.data()};
  };
  const std::string version_help(texts::kVersionHelp);
  // The empty last entry ends the list for GLib.
  const GOptionEntry entries[] = {
      entry(texts::kSizes, G_OPTION_ARG_NONE, &sizes),
      entry(texts::kDpi, G_OPTION_ARG_FILENAME, &resolution),
      entry(texts::kRecursive, G_OPTION_ARG_NONE, &recursive),
      entry(texts::kFollow, G_OPTION_ARG_NONE, &follow),
      entry(texts::kOneFileSystem, G_OPTION_ARG_NONE, &one_file_system),
      entry(texts::kFilesFrom, G_OPTION_ARG_FILENAME, &files_from),
      entry(texts::kNull, G_OPTION_ARG_NONE, &null),
      entry(texts::kPrintSize, G_OPTION_ARG_FILENAME, &print_size),
      entry(texts::kTable, G_OPTION_ARG_NONE, &table),
      entry(texts::kTsv, G_OPTION_ARG_NONE, &tsv),
      entry(texts::kJson, G_OPTION_ARG_NONE, &json),
      {"version", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE, &show_version, version_help.c_str(),
       nullptr},
      {G_OPTION_REMAINING, 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_FILENAME_ARRAY, &remaining, nullptr,
       nullptr},
      {},
  };
  const std::string parameters(texts::kParameters);
  const std::string summary(texts::kSummary);
  GOptionContext* context = g_option_context_new(parameters.c_str());
  g_option_context_set_summary(context, summary.c_str());
  g_option_context_add_main_entries(context, entries, nullptr);
  // GOption takes its words out of the vector it is given, which stays the caller's.
  std::vector<char*> words(argv, argv + argc);
  int count = argc;
  char** given = words.data();
  GError* error = nullptr;
  Request request;
  // A failed parse goes on to the code below, which frees the strings and keeps this message as
  // the first reason.
  if (!g_option_context_parse(context, &count, &given, &error)) {
    request.error = error->message;
    g_error_free(error);
  }
  g_option_context_free(context);
  request.resolution = resolution != nullptr ? resolution : calc::kDefaultResolution;
  g_free(resolution);
  if (files_from != nullptr) request.files_from = files_from;
  g_free(files_from);
  // Copied so that GLib's string can be freed now, while the text is parsed and perhaps quoted at
  // the end.
  const std::optional<std::string> print_text =
      print_size != nullptr ? std::optional<std::string>(print_size) : std::nullopt;
  g_free(print_size);
  if (remaining != nullptr) {
    for (char** name = remaining; *name != nullptr; ++name) request.names.emplace_back(*name);
    g_strfreev(remaining);
  }
  // Comes before the checks below, so that --version needs no picture named; std::exit flushes the
  // line just written.
  if (show_version && request.error.empty()) {
    std::fwrite(version.data(), 1, version.size(), stdout);
    std::fputc('\n', stdout);
    std::exit(EXIT_SUCCESS);
  }
  request.recursive = recursive;
  request.follow = follow;
  request.one_file_system = one_file_system;
  request.null = null;
  if (table) request.form = Form::kTable;
  if (tsv) request.form = Form::kTsv;
  if (json) request.form = Form::kJson;
  const auto refuse = [&request](std::string why) {
    if (request.error.empty()) request.error = std::move(why);
  };
  // Each flag is 0 or 1, so the sum counts the forms asked for: --table with --json gives 2 and is
  // refused, whichever form was stored above.
  if (table + tsv + json > 1) refuse(std::string(texts::kFormsClash));
  if (null && !request.files_from) refuse(std::string(texts::kNullWithoutList));
  if (request.names.empty() && !request.files_from) refuse(std::string(texts::kNothingNamed));
  // Sets `request.dpi` as well as giving the reason, and checks the default resolution like a
  // given one.
  if (std::string why = ResolutionRefusal(request.resolution, request.dpi); !why.empty()) {
    refuse(std::move(why));
  }
  if (print_text) {
    request.print = ParsePrintSize(*print_text);
    if (!request.print) refuse(std::string(texts::kPrintSizeRefused).append(Quoted(*print_text)));
  }
  return request;
}

}  // namespace sizes
