/*
 * Makes injected faults bite and undoes them afterwards. The guard objects change process or
 * thread state in their constructors and put the saved state back in their destructors, so a fault
 * lasts exactly as long as its scope. The remaining functions give tests a comparable folder
 * listing and the shared tape kinds.
 */
#include "fault_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "../support/code_folder.h"
#include "new_tape_entry.h"
#include "old_tape_entry.h"

namespace tape::testing_support {

namespace fs = std::filesystem;

namespace {

// With these a root process would ignore the permission bits the tests take away.
constexpr unsigned OVERRIDING_CAPABILITIES =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

struct Capabilities {
  // Version 3 passes 64 capability bits as two 32-bit halves, hence data[2]; pid 0 means the
  // calling thread.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
};

Capabilities current_capabilities() {
  Capabilities caps;
  if (::syscall(SYS_capget, &caps.header, caps.data) != 0)
    throw std::system_error(errno, std::generic_category());
  return caps;
}

// Rewrites just the low effective word and keeps the permitted set, so dropped capabilities can be
// raised again.
void set_effective(unsigned effective) {
  Capabilities caps = current_capabilities();
  caps.data[0].effective = effective;
  if (::syscall(SYS_capset, &caps.header, caps.data) != 0)
    throw std::system_error(errno, std::generic_category());
}

}  // namespace

// Capabilities belong to a thread and are inherited at its creation, so this must precede starting
// the workers.
PermissionsBind::PermissionsBind() : saved_effective_(current_capabilities().data[0].effective) {
  set_effective(saved_effective_ & ~OVERRIDING_CAPABILITIES);
}

PermissionsBind::~PermissionsBind() { set_effective(saved_effective_); }

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  // Ignoring the signal makes an oversized write fail with EFBIG instead of killing the process.
  saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
  ::getrlimit(RLIMIT_FSIZE, &saved_limit_);
  rlimit limit = saved_limit_;
  // The hard limit stays, so the destructor may raise the soft one again.
  limit.rlim_cur = bytes;
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
    throw std::system_error(errno, std::generic_category(), "setrlimit");
}

FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &saved_limit_);
  std::signal(SIGXFSZ, saved_handler_);
}

AddressSpaceLimit::AddressSpaceLimit(rlim_t bytes) {
  // VmSize in /proc/self/status: the address space held now, in kB.
  std::ifstream status("/proc/self/status");
  rlim_t held = 0;
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmSize:", 0) == 0) held = std::stoull(line.substr(7)) * 1024;
  }
  ::getrlimit(RLIMIT_AS, &saved_limit_);
  rlimit limit = saved_limit_;
  // Relative to what is already mapped: 100 MiB held plus 256 MiB allows 356 MiB.
  limit.rlim_cur = held + bytes;
  if (::setrlimit(RLIMIT_AS, &limit) != 0)
    throw std::system_error(errno, std::generic_category(), "setrlimit");
}

AddressSpaceLimit::~AddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &saved_limit_); }

std::string folder_listing(const fs::path& folder) {
  std::vector<std::string> names;
  // With an error code, a missing or replaced folder lists as empty instead of throwing.
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  // Directory order is unspecified; sorting makes listings comparable.
  std::sort(names.begin(), names.end());
  std::string listing;
  for (const std::string& name : names) listing += (listing.empty() ? "" : " ") + name;
  return listing;
}

const TapeKind& tape_kind(Kind kind) {
  static const old_tape::ParentTape old_tape;
  static const new_tape::NewTape new_tape;
  return kind == Kind::old_tape ? static_cast<const TapeKind&>(old_tape) : new_tape;
}

}  // namespace tape::testing_support
