// The process entry point: hands the command line and the program to the platform.
#include <unistd.h>

#include <iostream>
#include <string_view>
#include <vector>

#include "platform/app/program_runner.h"
#include "src/driver/driver.h"

namespace {
void run_canal() {
  canal::main();
}
}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return platform::run_program(arguments, run_canal, std::cout, std::cerr, std::cin,
                               isatty(STDERR_FILENO) != 0);
}
