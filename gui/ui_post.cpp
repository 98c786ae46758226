#include "ui_post.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define TAPE_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TAPE_TSAN 1
#endif
#endif

#ifdef TAPE_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace tape {

namespace {

void handed_over(void* what) {
#ifdef TAPE_TSAN
  __tsan_release(what);
#else
  (void)what;
#endif
}

void taken_over(void* what) {
#ifdef TAPE_TSAN
  __tsan_acquire(what);
#else
  (void)what;
#endif
}

// A QMetaCallEvent would do the same, but its functor is written by the posting thread inside Qt's own
// templates, out of reach of an annotation placed after it.
class CallEvent final : public QEvent {
 public:
  static QEvent::Type type() {
    static const auto registered = static_cast<QEvent::Type>(QEvent::registerEventType());
    return registered;
  }

  explicit CallEvent(std::function<void()> call) : QEvent(type()), call_(std::move(call)) {
    handed_over(this);
  }

  // Qt deletes the event on the receiver's thread, after running it or when the receiver goes first.
  ~CallEvent() override { taken_over(this); }

  void run() {
    if (call_) call_();
  }

 private:
  std::function<void()> call_;
};

}  // namespace

UiPoster::UiPoster(QObject* parent) : QObject(parent) {}

void UiPoster::post(std::function<void()> call) {
  // Qt takes the event over and deletes it on this object's thread.
  QCoreApplication::postEvent(this, new CallEvent(std::move(call)));
}

bool UiPoster::event(QEvent* event) {
  // Before even its type is read: the posting thread wrote it. Harmless for events of others.
  taken_over(event);
  if (event->type() != CallEvent::type()) return QObject::event(event);
  static_cast<CallEvent*>(event)->run();
  return true;
}

}  // namespace tape
