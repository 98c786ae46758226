// Turns Ctrl-C and termination requests into a stop request, so that a generation ends cleanly and leaves no
// half-written file behind. The one place that knows the platform's signals.
#pragma once

#include <stop_token>

namespace tape {

// From now on the first interrupt (SIGINT, SIGTERM, SIGHUP; Ctrl-C or Ctrl-Break on Windows) requests a stop
// on `source`; a second one ends the process at once with status 128 + the signal's number (130 on Windows).
// On Windows, closing the console window, logging off or shutting down also requests the stop, and the
// process then has until main returns (at most the few seconds Windows allows) to finish. Elsewhere a signal
// the program was started with ignored (a background job's SIGINT, nohup's SIGHUP) stays ignored. Call once,
// at the start of main, before starting other threads.
void stop_on_interrupt(std::stop_source source);

}  // namespace tape
