#include "platform/app/comparison.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <ostream>
#include <vector>

#include "platform/app/comparison_outputs.h"
#include "platform/app/progress_line.h"
#include "platform/host/shared_clock.h"
#include "platform/run/end_signals.h"
#include "platform/run/session.h"
#include "platform/run/stream_terminal.h"

namespace platform {
namespace {

constexpr int kFailed = 1;

// Notes where a run ended, for the comparison's end.
class EndWatch : public ScreenObserver {
 public:
  void on_advance(std::uint64_t, std::uint64_t, const Framebuffer&) override {}
  void on_end(std::uint64_t end_ms, const Framebuffer&) override { end_ms_ = end_ms; }
  std::uint64_t end_ms() const { return end_ms_; }

 private:
  std::uint64_t end_ms_ = 0;
};

// One run of the comparison: its session on its lane of the clock, and what watches it.
struct Run {
  Run(Host& host, const CommandLine& command, std::string_view q, std::ostream& out,
      std::istream& in)
      : console(out, in),
        session(host, {.script = demonstration_keys(q), .until_ms = command.until_ms}, console) {
    session.add_observer(end);
  }
  StreamTerminal console;
  Session session;
  EndWatch end;
  int status = 0;
};

// Says on stderr why the runs stopped, as a single headless run does: one line for the runs
// alike, one more for each run that stopped otherwise, with its number.
void say_why_they_stopped(const std::vector<std::unique_ptr<Run>>& runs, std::ostream& err,
                          bool err_is_terminal) {
  const RunStop& first = runs.front()->session.timeline().stop();
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const RunStop& stop = runs[i]->session.timeline().stop();
    if (i > 0 && stop.reason == first.reason && stop.at_ms == first.at_ms) continue;
    if (stop.reason == RunStop::Reason::kNone) continue;
    const std::string run = i > 0 ? "run " + std::to_string(i + 1) + " " : "";
    if (stop.reason == RunStop::Reason::kUntil) {
      if (err_is_terminal) err << run << "stopped at " << stop.at_ms << " ms, as --until asked\n";
      continue;
    }
    err << run << (stop.reason == RunStop::Reason::kSignal ? "interrupted" : "stopped") << " at "
        << stop.at_ms << " ms";
    if (stop.reason != RunStop::Reason::kSignal) err << ": " << stop.text();
    err << '\n';
  }
}

}  // namespace

int run_comparison(const CommandLine& command, void (*program)(), std::ostream& out,
                   std::ostream& err, std::istream& in, bool err_is_terminal) {
  // From here a signal only asks the runs to end, so that no output is left half-done.
  const EndSignals signals;
  const std::size_t count = command.compare.size();
  ComparisonOutputs outputs(command, count, out, err);
  if (!outputs.open()) return kFailed;
  SharedClock clock(static_cast<int>(count));
  std::vector<std::unique_ptr<Run>> runs;
  std::vector<const Framebuffer*> screens;
  for (std::size_t i = 0; i < count; ++i) {
    runs.push_back(std::make_unique<Run>(clock.host(static_cast<int>(i)), command,
                                         command.compare[i], out, in));
    if (ScreenObserver* trace = outputs.trace_of(i)) runs.back()->session.add_observer(*trace);
    screens.push_back(&runs.back()->session.machine().screen);
  }
  ProgressLine progress(runs.front()->session.timeline().limit_ms(), err,
                        terminal_takes_escapes(std::getenv("TERM")));
  if (err_is_terminal && command.until_ms) runs.front()->session.add_observer(progress);
  // The runs' time goes no further than their limit, as a run's observers' does.
  const std::uint64_t limit_ms = runs.front()->session.timeline().limit_ms();
  int status = 0;
  try {
    clock.run(
        [&](int lane) {
          runs[static_cast<std::size_t>(lane)]->status =
              runs[static_cast<std::size_t>(lane)]->session.run(program);
        },
        [&](std::uint64_t from_ms, std::uint64_t to_ms) {
          if (from_ms < limit_ms) outputs.advance(from_ms, std::min(to_ms, limit_ms), screens);
        });
  } catch (const std::bad_alloc&) {
    err << "canal: out of memory\n";
    status = kFailed;
  }
  std::uint64_t end_ms = 0;
  std::vector<int> statuses;
  for (const auto& run : runs) {
    end_ms = std::max(end_ms, run->end.end_ms());
    statuses.push_back(run->status);
    status = std::max(status, run->status);
  }
  outputs.end(end_ms, screens);
  say_why_they_stopped(runs, err, err_is_terminal);
  return outputs.close(statuses) ? status : kFailed;
}

}  // namespace platform
