// What tapegen's two sides of a module call share, for each of its modules: tapegen's streams and stop handed
// to a module as plain C callbacks (tapegen's side), and the module's own stop bound to tapegen's for as long
// as a command runs (the module's side).
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <stop_token>

namespace tape::cli {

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

}  // namespace tape::cli
