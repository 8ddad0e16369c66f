// kernova: the project's command line (`kernova stem`, `split`, `summarize`).
// Exit status: 0 done, 1 a failure while running, 2 a bad command line.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "base/cleanup.h"
#include "frontend/command_line.h"
#include "frontend/run_command.h"

int main(int argc, char** argv) {
  kernova::base::remove_on_signal();
  // Past a file size limit (ulimit -f) a write fails with EFBIG instead of
  // killing the process: the run then reports the output it could not
  // write, and a large text whose sentences cannot be put aside in a
  // temporary file is summarized in memory.
  std::signal(SIGXFSZ, SIG_IGN);
  using namespace kernova::frontend;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const Invocation invocation = parse_command_line(args);
  return report(run_invocation(invocation, stdin, stdout));
}
