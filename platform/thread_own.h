// What a thread keeps for itself between calls (a parser's memory, drawings made once), destroyed when the
// thread ends. Not thread_local: MinGW-w64 frees a thread's thread_local storage before it runs the
// destructors of the objects living there, so a thread_local object with a destructor corrupts the heap when
// its thread ends on Windows. A POSIX thread key holds a pointer instead, and the object lives on the heap.
#pragma once

#ifndef _MSC_VER
#include <pthread.h>
#endif

#include <memory>
#include <system_error>

namespace tape {

// The calling thread's own T, default-constructed on its first use in that thread and destroyed when the
// thread ends (the main thread's lives until the process ends).
template <typename T>
[[nodiscard]] T& thread_own() {
#ifdef _MSC_VER
  // Microsoft's runtime destroys thread_local objects before it frees their storage.
  thread_local T own;
  return own;
#else
  static const pthread_key_t key = [] {
    pthread_key_t made;
    const int error = pthread_key_create(&made, [](void* held) { delete static_cast<T*>(held); });
    if (error != 0) throw std::system_error(error, std::generic_category(), "pthread_key_create");
    return made;
  }();
  if (void* held = pthread_getspecific(key)) return *static_cast<T*>(held);
  auto made = std::make_unique<T>();
  const int error = pthread_setspecific(key, made.get());
  if (error != 0) throw std::system_error(error, std::generic_category(), "pthread_setspecific");
  return *made.release();
#endif
}

}  // namespace tape
