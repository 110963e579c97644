#include "gui/command_line.h"

#include <cstdio>
#include <cstdlib>

#include "gui/gtk.h"

namespace gui {

CommandLine ParseCommandLine(int* argc, char*** argv, const CommandLineDescription& description) {
  gboolean version = FALSE;
  // Every argument that is not an option, as the file system spells it; "--" ends the options
  // and is not one of them (left to itself, GOption keeps "--" when an argument after it begins
  // with "-").
  char** remaining = nullptr;
  const std::string parameters(description.parameters);
  const std::string summary(description.summary);
  const std::string version_help(description.version_help);
  const GOptionEntry entries[] = {
      {"version", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE, &version, version_help.c_str(),
       nullptr},
      {G_OPTION_REMAINING, 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_FILENAME_ARRAY, &remaining, nullptr,
       nullptr},
      {},
  };
  GOptionContext* context = g_option_context_new(parameters.c_str());
  g_option_context_set_summary(context, summary.c_str());
  g_option_context_add_main_entries(context, entries, nullptr);
  g_option_context_add_group(context, gtk_get_option_group(FALSE));
  GError* error = nullptr;
  CommandLine command_line;
  if (!g_option_context_parse(context, argc, argv, &error)) {
    command_line.error = error->message;
    g_error_free(error);
  }
  g_option_context_free(context);
  if (remaining != nullptr) {
    for (char** argument = remaining; *argument != nullptr; ++argument) {
      command_line.arguments.emplace_back(*argument);
    }
    g_strfreev(remaining);
  }
  if (version && command_line.error.empty()) {
    std::fwrite(description.version.data(), 1, description.version.size(), stdout);
    std::fputc('\n', stdout);
    std::exit(EXIT_SUCCESS);
  }
  return command_line;
}

}  // namespace gui
