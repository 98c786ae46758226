// Test support for injected faults: file permissions that bind even root, a file-size limit that stands in
// for a full disk, and an address-space limit. Holding a generation at a known point is page_gate.h's.
#pragma once

#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "../support/page_gate.h"
#include "tape_kind.h"

namespace tape::testing_support {

// While alive, the calling thread (and the threads it starts) obeys file permission bits even as root: the
// capabilities that override them are lowered from its effective set, and raised again by the destructor.
// Without those capabilities to begin with, it changes nothing.
class PermissionsBind {
 public:
  PermissionsBind();
  ~PermissionsBind();
  PermissionsBind(const PermissionsBind&) = delete;
  PermissionsBind& operator=(const PermissionsBind&) = delete;

 private:
  unsigned saved_effective_ = 0;
};

// While alive, no file of the process may grow beyond `bytes`: a write past it fails with EFBIG ("File too
// large"), the way a full disk fails with ENOSPC, instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_limit_{};
  void (*saved_handler_)(int) = nullptr;
};

// While alive, the process may hold at most `bytes` of address space beyond what it holds now: an allocation
// past that throws std::bad_alloc. Not for sanitizer builds, which reserve terabytes of address space.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(rlim_t bytes);
  ~AddressSpaceLimit();
  AddressSpaceLimit(const AddressSpaceLimit&) = delete;
  AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

 private:
  rlimit saved_limit_{};
};

// The two tape kinds, for tests that run the same case on each.
enum class Kind { old_tape, new_tape };

// The whole-tape kind of each: a parent tape, or a new tape.
[[nodiscard]] const TapeKind& tape_kind(Kind kind);

// The names in a folder, sorted; hidden temporary files included.
[[nodiscard]] std::string folder_listing(const std::filesystem::path& folder);

}  // namespace tape::testing_support
