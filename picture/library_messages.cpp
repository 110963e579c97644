#include "picture/library_messages.h"

#include <string_view>

namespace picture {

namespace {

thread_local KeptLibraryMessages* keeping = nullptr;

// A kept message is shown on one line, after the reason the reading failed.
constexpr std::size_t kMostShown = 200;

std::string_view Field(const GLogField* fields, gsize count, const char* key) {
  for (gsize i = 0; i < count; ++i) {
    if (g_strcmp0(fields[i].key, key) != 0 || fields[i].value == nullptr) continue;
    const auto* text = static_cast<const char*>(fields[i].value);
    return fields[i].length < 0
               ? std::string_view(text)
               : std::string_view(text, static_cast<std::size_t>(fields[i].length));
  }
  return {};
}

}  // namespace

KeptLibraryMessages::KeptLibraryMessages() : outer_(keeping) { keeping = this; }

KeptLibraryMessages::~KeptLibraryMessages() { keeping = outer_; }

bool KeptLibraryMessages::Keep(GLogLevelFlags level, const GLogField* fields, gsize count) {
  if (keeping == nullptr || (level & (G_LOG_FLAG_FATAL | G_LOG_LEVEL_ERROR)) != 0) return false;
  // Called from GLib's C frames: nothing may unwind into them. A message that cannot be copied
  // is dropped.
  try {
    if (!keeping->first_.empty()) return true;
    const std::string_view domain = Field(fields, count, "GLIB_DOMAIN");
    std::string line(domain.empty() ? std::string_view("GLib") : domain);
    line.append(": ").append(Field(fields, count, "MESSAGE"));
    for (char& c : line) {
      if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    if (line.size() > kMostShown) line.resize(kMostShown);
    keeping->first_ = std::move(line);
  } catch (...) {
  }
  return true;
}

GLogWriterOutput WriteUnlessKept(GLogLevelFlags level, const GLogField* fields, gsize count,
                                 gpointer data) {
  if (KeptLibraryMessages::Keep(level, fields, count)) return G_LOG_WRITER_HANDLED;
  return g_log_writer_default(level, fields, count, data);
}

}  // namespace picture
