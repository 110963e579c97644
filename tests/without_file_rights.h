// Root may read and enter any file and folder; these tests need what the files' owner may do.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quillfen_test {

// For as long as this lives, the calling thread (and the threads it starts) reads and enters
// files and folders as their owner would without root's rights to override their permissions
// (capabilities CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH). It keeps its user, so it still
// reaches everything its user may, wherever the tests and their files are.
class WithoutOverridingFilePermissions {
 public:
  WithoutOverridingFilePermissions() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    syscall(SYS_capget, &header_, saved_);
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH);
    syscall(SYS_capset, &header_, lowered);
  }
  ~WithoutOverridingFilePermissions() { syscall(SYS_capset, &header_, saved_); }
  WithoutOverridingFilePermissions(const WithoutOverridingFilePermissions&) = delete;
  WithoutOverridingFilePermissions& operator=(const WithoutOverridingFilePermissions&) = delete;

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
};

}  // namespace quillfen_test
