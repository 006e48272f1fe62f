// The process entry point: hands the command line and the program to the platform.
#include "platform/app/program_runner.h"
#include "src/driver/driver.h"

namespace {
void run_canal() {
  canal::main();
}
}  // namespace

int main(int argc, char** argv) {
  return platform::run_process(argc, argv, run_canal);
}
