#include "app/sizes/command_line.h"

#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/language.h"
#include "app/sizes/texts.h"
#include "app/window_texts.h"

namespace sizes {

Request ParseRequest(int argc, char** argv, std::string_view version) {
  gboolean sizes = FALSE, recursive = FALSE, follow = FALSE, one_file_system = FALSE, tsv = FALSE,
           json = FALSE, show_version = FALSE;
  // Bytes as given, as the field would hold them; the number reading judges them.
  char* resolution = nullptr;
  char** remaining = nullptr;
  const auto entry = [](const texts::Option& option, GOptionArg kind, void* value) {
    return GOptionEntry{option.name.data(),
                        option.short_name,
                        G_OPTION_FLAG_NONE,
                        kind,
                        value,
                        option.help.data(),
                        option.argument.empty() ? nullptr : option.argument.data()};
  };
  const std::string version_help(window_texts::kVersionHelp);
  const GOptionEntry entries[] = {
      entry(texts::kSizes, G_OPTION_ARG_NONE, &sizes),
      entry(texts::kDpi, G_OPTION_ARG_FILENAME, &resolution),
      entry(texts::kRecursive, G_OPTION_ARG_NONE, &recursive),
      entry(texts::kFollow, G_OPTION_ARG_NONE, &follow),
      entry(texts::kOneFileSystem, G_OPTION_ARG_NONE, &one_file_system),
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
  // The texts of the help, the summary and the options' descriptions, in the run's language.
  g_option_context_set_translation_domain(context, language::kDomain);
  g_option_context_add_main_entries(context, entries, nullptr);
  // GOption takes its words out of the vector it is given, which stays the caller's.
  std::vector<char*> words(argv, argv + argc);
  int count = argc;
  char** given = words.data();
  GError* error = nullptr;
  Request request;
  if (!g_option_context_parse(context, &count, &given, &error)) {
    request.error = error->message;
    g_error_free(error);
  }
  g_option_context_free(context);
  request.resolution = resolution != nullptr ? resolution : window_texts::kDefaultResolution;
  g_free(resolution);
  if (remaining != nullptr) {
    for (char** name = remaining; *name != nullptr; ++name) request.names.emplace_back(*name);
    g_strfreev(remaining);
  }
  if (show_version && request.error.empty()) {
    std::fwrite(version.data(), 1, version.size(), stdout);
    std::fputc('\n', stdout);
    std::exit(EXIT_SUCCESS);
  }
  request.recursive = recursive;
  request.follow = follow;
  request.one_file_system = one_file_system;
  request.tsv = tsv;
  request.json = json;
  using language::Translated;
  if (request.error.empty() && tsv && json) request.error = Translated(texts::kTsvAndJson);
  if (request.error.empty() && request.names.empty())
    request.error = Translated(texts::kNothingNamed);
  return request;
}

}  // namespace sizes
