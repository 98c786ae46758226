// How the command-line tools end on a command line CLI11 cannot take: CLI11 prints the help asked for, or its
// message with a hint to ask for help, and the tool exits 0 after help and EXIT_INVALID_INPUT otherwise. One
// mapping for every tool.
#pragma once

#include <CLI/CLI.hpp>
#include <ostream>

#include "failure_text.h"

namespace tape {

[[nodiscard]] inline int exit_on_parse_error(const CLI::App& app, const CLI::ParseError& error,
                                             std::ostream& out, std::ostream& err) {
  return app.exit(error, out, err) == 0 ? EXIT_OK : EXIT_INVALID_INPUT;
}

}  // namespace tape
