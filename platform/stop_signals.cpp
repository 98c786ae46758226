#include "stop_signals.h"

#include <cstdlib>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <pthread.h>
#endif

namespace tape {

#ifdef _WIN32

namespace {
std::stop_source* interrupt_source = nullptr;

BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  // The handler runs on a thread of its own, so requesting the stop here is safe.
  if (interrupt_source->stop_requested()) std::_Exit(130);
  interrupt_source->request_stop();
  return TRUE;
}
}  // namespace

void stop_on_interrupt(std::stop_source source) {
  interrupt_source = new std::stop_source(std::move(source));
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

#else

void stop_on_interrupt(std::stop_source source) {
  // The signals are blocked in every thread and taken by one waiting thread: a stop request is not safe inside a
  // signal handler.
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, signal);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread([signals, source]() mutable {
    for (;;) {
      int received = 0;
      if (sigwait(&signals, &received) != 0) continue;
      if (source.stop_requested()) std::_Exit(128 + received);
      source.request_stop();
    }
  }).detach();  // lives as long as the process; touches only its own copy of the stop source
}

#endif

}  // namespace tape
