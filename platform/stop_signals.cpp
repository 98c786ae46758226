#include "stop_signals.h"

#include <cstdlib>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>

#include <csignal>
#endif

namespace tape {

#ifdef _WIN32

namespace {
std::stop_source* interrupt_source = nullptr;

BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      // The handler runs on a thread of its own, so requesting the stop here is safe.
      if (interrupt_source->stop_requested()) std::_Exit(130);
      interrupt_source->request_stop();
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // Windows ends the process as soon as this handler returns (or after a few seconds), so it waits here
      // while the generation stops and main returns; the process's exit then ends this thread too.
      interrupt_source->request_stop();
      Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}
}  // namespace

void stop_on_interrupt(std::stop_source source) {
  interrupt_source = new std::stop_source(std::move(source));
  // A program started in a new process group (as some launchers and shells do) begins with Ctrl-C ignored.
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

#else

void stop_on_interrupt(std::stop_source source) {
  // The signals are blocked in every thread and taken by one waiting thread: a stop request is not safe
  // inside a signal handler.
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal the program was started with ignored stays ignored: a shell starts background jobs with
    // SIGINT ignored, nohup with SIGHUP ignored. Blocked, it would reach the waiting thread all the same.
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaddset(&signals, signal);
  }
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
