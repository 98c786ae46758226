// What tapegen's two sides of a module call share, for each of its modules: the module's entry found once,
// and tapegen's streams and stop handed to a module as plain C callbacks (tapegen's side); the module's own
// stop bound to tapegen's for as long as a command runs, and what the command wrote handed back (the module's
// side).
#pragma once

#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <stop_token>
#include <string>
#include <string_view>

#include "failure_text.h"
#include "program_module.h"

#ifdef _WIN32
#define TAPEGEN_MODULE_EXPORT extern "C" __declspec(dllexport)
#else
#define TAPEGEN_MODULE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace tape::cli {

// tapegen's side: the module `file`'s C function `function`, loaded on the first call; throws why it cannot
// be loaded, again at each call until it can.
template <typename Entry>
Entry module_entry(std::string_view file, const char* function) {
  static std::mutex mutex;
  static Entry entry = nullptr;
  const std::lock_guard lock(mutex);
  if (entry == nullptr) entry = reinterpret_cast<Entry>(program_module_function(file, function));
  return entry;
}

// tapegen's side: the streams a module writes to, as the context of `write_to_streams`.
struct Streams {
  std::ostream& out;
  std::ostream& err;
};

inline void write_to_streams(void* context, bool to_error, const char* text, std::size_t size) {
  const auto* streams = static_cast<Streams*>(context);
  (to_error ? streams->err : streams->out).write(text, static_cast<std::streamsize>(size));
}

// tapegen's side: passes tapegen's stop on to the module's for as long as the module has one, as the context
// of `bind_stop_relay`.
struct StopRelay {
  struct Request {
    void (*request_stop)(void*);
    void* stop;
    void operator()() const noexcept { request_stop(stop); }
  };

  std::stop_token token;
  std::optional<std::stop_callback<Request>> callback;  // guarded by the module's calls, which come in order
};

inline void bind_stop_relay(void* context, void (*request_stop)(void*), void* stop) {
  auto* relay = static_cast<StopRelay*>(context);
  // Resetting waits for a request running on another thread to finish.
  relay->callback.reset();
  // Called at once when tapegen is already stopping.
  if (request_stop != nullptr) relay->callback.emplace(relay->token, StopRelay::Request{request_stop, stop});
}

// The module's side: its own stop, bound to tapegen's through the call's bind_stop for the object's life.
template <typename Call>
class BoundStop {
 public:
  explicit BoundStop(const Call& call) : call_(call) {
    call_.bind_stop(call_.stop_context, &request, &source_);
  }
  ~BoundStop() { call_.bind_stop(call_.stop_context, nullptr, nullptr); }
  BoundStop(const BoundStop&) = delete;
  BoundStop& operator=(const BoundStop&) = delete;

  [[nodiscard]] std::stop_token token() const { return source_.get_token(); }

 private:
  static void request(void* stop) { static_cast<std::stop_source*>(stop)->request_stop(); }

  const Call& call_;
  std::stop_source source_;
};

// The module's side: what a command wrote, handed to tapegen's streams.
template <typename Call>
void hand_back(const Call& call, const std::ostringstream& out, const std::ostringstream& err) {
  const std::string answer = out.str(), failure = err.str();
  if (!answer.empty()) call.write(call.write_context, false, answer.data(), answer.size());
  if (!failure.empty()) call.write(call.write_context, true, failure.data(), failure.size());
}

// The module's side, in its C function's catch block: the failure being handled as `scene` shows it, on
// tapegen's error stream; its exit status. The commands turn every failure into their line themselves, so
// only running out of memory gets here, and then writing may fail too.
template <typename Call>
int hand_back_failure(const Call& call, FailureScene scene) noexcept {
  try {
    const ShownFailure failure = shown_failure(scene, std::current_exception());
    const std::string line = failure.text + '\n';
    call.write(call.write_context, true, line.data(), line.size());
    return failure.exit_status;
  } catch (...) {
    return EXIT_FAILURE_GENERAL;
  }
}

}  // namespace tape::cli
