// A list of names read from a file or standard input (--files-from), one a line or each ended by
// a zero byte, as find -print0 writes them; read as it comes, so that a pipeline's first
// records come before its last names.
#pragma once

#include <optional>
#include <string>

namespace sizes {

class NameList {
 public:
  // Reads the open descriptor `fd`, which is then owned here.
  NameList(int fd, char separator);
  ~NameList();
  NameList(const NameList&) = delete;
  NameList& operator=(const NameList&) = delete;

  // The next name, or none at the end of the list or at a failing read. Empty names are passed
  // over; a last name without its separator counts.
  std::optional<std::string> Next();
  // The errno of a read that failed; 0 when none did.
  int error() const { return error_; }

 private:
  bool Fill();

  int fd_;
  char separator_;
  std::string buffer_;
  std::size_t at_ = 0;  // of the next name in buffer_
  bool ended_ = false;
  int error_ = 0;
};

}  // namespace sizes
