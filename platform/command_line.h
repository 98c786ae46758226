// The program's command-line arguments as UTF-8 text, whatever the system's code page.
#pragma once

#include <string>
#include <vector>

namespace tape {

// The arguments after the program's name, as UTF-8. On Windows they are read again from the wide command line
// (`argv` holds them in the ANSI code page, where a folder named in Chinese on a non-Chinese system becomes
// "??" and on a Chinese one GBK bytes); elsewhere they are argv's bytes as they are.
[[nodiscard]] std::vector<std::string> program_arguments(int argc, char** argv);

}  // namespace tape
