// Hands calls from any thread to the UI thread, with the hand-over made visible to ThreadSanitizer. Qt's
// event queue orders a worker's writes before the UI thread's reads with its own futex locks, which TSan
// cannot see, so a call a worker posted through Qt alone would be reported as racing with its own run. Here
// the posted event is released on the worker once it is complete and acquired where it is run or dropped, so
// that only a real race of ours is reported.
#pragma once

#include <QObject>
#include <functional>

class QEvent;

namespace tape {

// Lives on the thread that created it (the UI thread) and runs there, from its event loop, the calls posted
// to it. post() is thread-safe; construct and destroy on the UI thread. Calls not yet run when it is
// destroyed are dropped without running. Also serves as the context of connections that must end with it.
class UiPoster final : public QObject {
 public:
  explicit UiPoster(QObject* parent = nullptr);

  // Queues `call`; returns at once.
  void post(std::function<void()> call);

 protected:
  bool event(QEvent* event) override;
};

}  // namespace tape
