/*
 * Starts a program with a quoted command line and gathers its output without letting a full pipe
 * block it. A Child owns two PipeReaders, whose write ends the new process inherits; once it is
 * running, each reader drains its pipe on its own thread into a locked string. Tests can look at
 * that string while the child runs, or wait for the child and then take everything.
 */
#include "child_process.h"

#include <stdexcept>

#include "executable_path.h"

namespace tape::testing_support {

std::filesystem::path helper_path() { return executable_path().parent_path() / L"platform_helper.exe"; }

std::wstring command_line(const std::filesystem::path& program, const std::vector<std::wstring>& args) {
  std::wstring line = L"\"" + program.native() + L"\"";
  for (const std::wstring& arg : args) {
    line += L" \"";
    // Backslashes count only before a quote: there they are doubled, and the quote escaped.
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
      if (c == L'\\') {
        ++backslashes;
        continue;
      }
      // A run of n backslashes becomes 2n+1 before a quote and stays n before any other character:
      // one backslash and a quote turn into three backslashes and the quote.
      line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
      backslashes = 0;
      line += c;
    }
    // The closing quote follows, so backslashes ending the argument are doubled too; a single one
    // would escape that quote.
    line.append(2 * backslashes, L'\\');
    line += L'"';
  }
  return line;
}

PipeReader::PipeReader() {
  InitializeCriticalSection(&lock_);
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (!CreatePipe(&read_end_, &write_end_, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
  // Both ends were created inheritable; this takes the read end back, so a child inherits only the
  // write end.
  SetHandleInformation(read_end_, HANDLE_FLAG_INHERIT, 0);
}

// Closing an unstarted pipe's write end covers a Child whose constructor threw; joining comes
// before the read end and lock go, since the thread uses both.
PipeReader::~PipeReader() {
  if (write_end_ != nullptr) CloseHandle(write_end_);
  if (reader_.joinable()) reader_.join();
  CloseHandle(read_end_);
  DeleteCriticalSection(&lock_);
}

void PipeReader::start() {
  // ReadFile reports the end only when every write handle is closed, so this copy must go, but
  // only after the child has inherited it.
  CloseHandle(write_end_);
  write_end_ = nullptr;
  reader_ = std::thread([this] {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(read_end_, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      EnterCriticalSection(&lock_);
      bytes_.append(buffer, got);
      LeaveCriticalSection(&lock_);
    }
  });
}

std::string PipeReader::finish() {
  if (reader_.joinable()) reader_.join();
  return bytes_;
}

// The text is sought before the clock is checked, so even a zero timeout looks once.
bool PipeReader::wait_for(const std::string& text, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    EnterCriticalSection(&lock_);
    const bool found = bytes_.find(text) != std::string::npos;
    LeaveCriticalSection(&lock_);
    if (found) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    Sleep(10);
  }
}

Child::Child(const std::filesystem::path& program, const std::vector<std::wstring>& args,
             ChildOptions options) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = options.output != nullptr ? options.output : out_.child_end();
  startup.hStdError = options.output != nullptr ? options.output : err_.child_end();
  std::wstring line = command_line(program, args);
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, options.creation_flags, nullptr,
                      nullptr, &startup, &process_)) {
    throw std::runtime_error("CreateProcessW failed: " + std::to_string(GetLastError()));
  }
  out_.start();
  err_.start();
}

// This runs before the PipeReader members are destroyed: their joins need the child's write ends
// closed, hence the wait after TerminateProcess, which returns before the process is gone.
Child::~Child() {
  if (process_.hProcess == nullptr) return;
  if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_.hProcess, 99);
    WaitForSingleObject(process_.hProcess, INFINITE);
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

long Child::wait(std::chrono::milliseconds timeout) {
  if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
    TerminateProcess(process_.hProcess, 99);
    WaitForSingleObject(process_.hProcess, INFINITE);
    return -1;
  }
  DWORD status = 0;
  GetExitCodeProcess(process_.hProcess, &status);
  return static_cast<long>(status);
}

ChildResult run_child(const std::filesystem::path& program, const std::vector<std::wstring>& args) {
  Child child(program, args);
  ChildResult result;
  result.status = child.wait(std::chrono::minutes(1));
  result.out = child.out().finish();
  result.err = child.err().finish();
  return result;
}

std::string without_carriage_returns(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a CR directly before LF is dropped, so CR CR LF becomes CR LF.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

}  // namespace tape::testing_support
