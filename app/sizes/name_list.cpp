/*
 * Cuts names out of a buffer that Fill() tops up from the descriptor only when no separator is
 * left in it, so a name split between two reads is joined before Next() returns it.
 */
#include "app/sizes/name_list.h"

#include <unistd.h>

#include <cerrno>

namespace sizes {

namespace {

constexpr std::size_t kReadBytes = 64 * 1024;

}  // namespace

NameList::NameList(int fd, char separator) : fd_(fd), separator_(separator) {}

NameList::~NameList() {
  // Standard input, output and error are left open.
  if (fd_ > STDERR_FILENO) close(fd_);
}

bool NameList::Fill() {
  // Drops the names already returned and moves the unfinished one to the front, so the buffer does
  // not grow with the list.
  buffer_.erase(0, at_);
  at_ = 0;
  const std::size_t kept = buffer_.size();
  buffer_.resize(kept + kReadBytes);
  ssize_t got = 0;
  do {
    got = read(fd_, buffer_.data() + kept, kReadBytes);
  } while (got < 0 && errno == EINTR);
  buffer_.resize(kept + static_cast<std::size_t>(got > 0 ? got : 0));
  if (got < 0) error_ = errno;
  if (got <= 0) ended_ = true;
  return got > 0;
}

std::optional<std::string> NameList::Next() {
  for (;;) {
    const std::size_t end = buffer_.find(separator_, at_);
    if (end != std::string::npos) {
      std::string name = buffer_.substr(at_, end - at_);
      at_ = end + 1;
      if (!name.empty()) return name;
      continue;
    }
    if (!ended_ && Fill()) continue;
    // After a failed read the unfinished name is withheld, as it may be cut short.
    if (error_ != 0 || at_ == buffer_.size()) return std::nullopt;
    std::string name = buffer_.substr(at_);
    at_ = buffer_.size();
    return name;
  }
}

}  // namespace sizes
