// Test support on Windows: starts platform_helper.exe (or a copy of it) as a process of its own with the wide
// calls a user's shell would use, and collects what it writes and how it ends.
#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace tape::testing_support {

// The helper program built beside the running test program.
[[nodiscard]] std::filesystem::path helper_path();

// One command line from arguments, quoted as CommandLineToArgvW and the C runtime read them back.
[[nodiscard]] std::wstring command_line(const std::filesystem::path& program,
                                        const std::vector<std::wstring>& args);

// Bytes a child writes into a pipe, read on a thread of their own until the child closes its end.
class PipeReader {
 public:
  PipeReader();
  ~PipeReader();
  PipeReader(const PipeReader&) = delete;
  PipeReader& operator=(const PipeReader&) = delete;

  // The end to hand to the child (inheritable). REQUIRES: before start().
  [[nodiscard]] HANDLE child_end() const { return write_end_; }
  // Closes this process's copy of the child's end and starts reading.
  void start();
  // Waits until the child has closed its end, then returns everything read.
  [[nodiscard]] std::string finish();
  // Waits up to `timeout` until the bytes read so far contain `text`.
  [[nodiscard]] bool wait_for(const std::string& text, std::chrono::milliseconds timeout);

 private:
  HANDLE read_end_ = nullptr;
  HANDLE write_end_ = nullptr;
  std::thread reader_;
  CRITICAL_SECTION lock_;
  std::string bytes_;  // guarded by lock_
};

struct ChildOptions {
  // Standard output and error of the child; nullptr gives it the pipes of a ChildResult.
  HANDLE output = nullptr;
  DWORD creation_flags = 0;
};

// A started child. The destructor ends it if it still runs.
class Child {
 public:
  Child(const std::filesystem::path& program, const std::vector<std::wstring>& args,
        ChildOptions options = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  [[nodiscard]] DWORD process_id() const { return process_.dwProcessId; }
  // Standard output and error when the options named no handle.
  PipeReader& out() { return out_; }
  PipeReader& err() { return err_; }
  // The exit status, or -1 when the child is still running after `timeout` (it is then ended).
  [[nodiscard]] long wait(std::chrono::milliseconds timeout);

 private:
  PipeReader out_;
  PipeReader err_;
  PROCESS_INFORMATION process_{};
};

struct ChildResult {
  long status = -1;  // -1: did not end in time
  std::string out;
  std::string err;
};

// Runs the program to its end (at most a minute) with its output and error in pipes.
[[nodiscard]] ChildResult run_child(const std::filesystem::path& program,
                                    const std::vector<std::wstring>& args);

// The text with every CR LF read as LF; a lone CR or LF stays as it is.
[[nodiscard]] std::string without_carriage_returns(const std::string& text);

}  // namespace tape::testing_support
