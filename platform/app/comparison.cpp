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

// The runs of a comparison on their shared clock.
class Runs {
 public:
  Runs(const CommandLine& command, ComparisonOutputs& outputs, std::ostream& out, std::istream& in)
      : clock_(static_cast<int>(command.compare.size())) {
    for (std::size_t i = 0; i < command.compare.size(); ++i) {
      runs_.push_back(std::make_unique<Run>(clock_.host(static_cast<int>(i)), command,
                                            command.compare[i], out, in));
      if (ScreenObserver* trace = outputs.trace_of(i)) runs_.back()->session.add_observer(*trace);
    }
  }

  const std::vector<std::unique_ptr<Run>>& all() const { return runs_; }
  Timeline& first_timeline() { return runs_.front()->session.timeline(); }

  // Runs `program` in every run to its end, telling `outputs` each move of the clock with the
  // runs' screens as they stand, up to the runs' limit (as a run's observers are told).
  void play(void (*program)(), ComparisonOutputs& outputs) {
    const std::uint64_t limit_ms = first_timeline().limit_ms();
    clock_.run(
        [&](int lane) {
          Run& run = *runs_[static_cast<std::size_t>(lane)];
          run.status = run.session.run(program);
        },
        [&](std::uint64_t from_ms, std::uint64_t to_ms) {
          if (from_ms < limit_ms) outputs.advance(from_ms, std::min(to_ms, limit_ms), screens());
        });
  }

  // The screens of the runs now, left to right.
  Panels screens() {
    screens_.clear();
    for (const auto& run : runs_)
      screens_.push_back(&run->session.machine().screen);
    return screens_;
  }
  std::vector<int> statuses() const {
    std::vector<int> statuses;
    for (const auto& run : runs_)
      statuses.push_back(run->status);
    return statuses;
  }
  // When the last of the runs ended.
  std::uint64_t end_ms() const {
    std::uint64_t end = 0;
    for (const auto& run : runs_)
      end = std::max(end, run->end.end_ms());
    return end;
  }

 private:
  SharedClock clock_;
  std::vector<std::unique_ptr<Run>> runs_;
  std::vector<const Framebuffer*> screens_;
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
  ComparisonOutputs outputs(command, command.compare.size(), out, err);
  if (!outputs.open()) return kFailed;
  Runs runs(command, outputs, out, in);
  ProgressLine progress(runs.first_timeline().limit_ms(), err,
                        terminal_takes_escapes(std::getenv("TERM")));
  if (err_is_terminal && command.until_ms) runs.first_timeline().add_observer(progress);
  int status = 0;
  try {
    runs.play(program, outputs);
  } catch (const std::bad_alloc&) {
    err << "canal: out of memory\n";
    status = kFailed;
  }
  const std::vector<int> statuses = runs.statuses();
  status = std::max(status, *std::max_element(statuses.begin(), statuses.end()));
  outputs.end(runs.end_ms(), runs.screens());
  say_why_they_stopped(runs.all(), err, err_is_terminal);
  return outputs.close(statuses) ? status : kFailed;
}

}  // namespace platform
