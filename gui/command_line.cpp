#include "gui/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "gui/gtk.h"

namespace gui {

namespace {

// A GOption callback: nothing here can raise.
gboolean RefuseOtherModeOption(const gchar* option_name, const gchar*, gpointer refusal,
                               GError** error) noexcept {
  g_set_error(error, G_OPTION_ERROR, G_OPTION_ERROR_FAILED, "%s%s", option_name,
              static_cast<const std::string*>(refusal)->c_str());
  return FALSE;
}

}  // namespace

CommandLine ParseCommandLine(int* argc, char*** argv, const CommandLineDescription& description) {
  gboolean version = FALSE;
  // Every argument that is not an option, as the file system spells it; "--" ends the options
  // and is not one of them (left to itself, GOption keeps "--" when an argument after it begins
  // with "-").
  char** remaining = nullptr;
  const std::string parameters(description.parameters);
  const std::string summary(description.summary);
  const std::string version_help(description.version_help);
  std::string refusal(description.other_mode_refusal);
  // GOption wants texts that end in a zero byte, kept until the context is freed.
  std::deque<std::string> texts;
  const auto kept = [&texts](std::string_view text) {
    return text.empty() ? nullptr : texts.emplace_back(text).c_str();
  };
  std::vector<GOptionEntry> entries = {{"version", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE,
                                        &version, version_help.c_str(), nullptr}};
  // Bytes as given, as a field would hold them.
  std::vector<char*> values(description.value_options.size(), nullptr);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const ValueOption& option = description.value_options[i];
    entries.push_back({kept(option.name), 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_FILENAME, &values[i],
                       kept(option.help), kept(option.argument)});
  }
  for (const OtherModeOption& option : description.other_mode_options) {
    entries.push_back({kept(option.name), option.short_name,
                       option.argument.empty() ? G_OPTION_FLAG_NO_ARG : G_OPTION_FLAG_NONE,
                       G_OPTION_ARG_CALLBACK, reinterpret_cast<gpointer>(&RefuseOtherModeOption),
                       kept(option.help), kept(option.argument)});
  }
  entries.push_back({G_OPTION_REMAINING, 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_FILENAME_ARRAY,
                     &remaining, nullptr, nullptr});
  entries.push_back({});
  GOptionContext* context = g_option_context_new(parameters.c_str());
  g_option_context_set_summary(context, summary.c_str());
  // The main group carries the refusal to the callback.
  GOptionGroup* main_group = g_option_group_new(nullptr, nullptr, nullptr, &refusal, nullptr);
  g_option_group_add_entries(main_group, entries.data());
  g_option_context_set_main_group(context, main_group);
  g_option_context_add_group(context, gtk_get_option_group(FALSE));
  GError* error = nullptr;
  CommandLine command_line;
  if (!g_option_context_parse(context, argc, argv, &error)) {
    command_line.error = error->message;
    g_error_free(error);
  }
  g_option_context_free(context);
  for (char* value : values) {
    command_line.values.push_back(value != nullptr ? std::optional<std::string>(value)
                                                   : std::nullopt);
    g_free(value);
  }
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
