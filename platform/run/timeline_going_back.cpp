// Going back: a fresh program replays the run to a program time, and runs replayed aside find
// the moments to go to (timeline.h).
#include <algorithm>

#include "platform/run/session.h"
#include "platform/run/terminal.h"
#include "platform/run/timeline.h"
#include "platform/run/virtual_host.h"

namespace platform {
namespace {

// Observers of a run replayed aside.

// Where a step can stop, up to the end of the replay: where each frame begins, and where each
// pass begins (a step stops there when the picture stands still until then).
class StepStops : public ScreenObserver {
 public:
  void on_advance(std::uint64_t, std::uint64_t, const Framebuffer&) override {}
  void on_end(std::uint64_t, const Framebuffer&) override {}
  void on_frame(std::uint64_t start_ms) override { add(start_ms); }
  void on_narration(std::uint64_t at_ms, const Narration& narration) override {
    if (narration.kind == Narration::Kind::kPass) add(at_ms);
  }
  // The stop before the one standing at `now_ms`; nothing when that is the first.
  std::optional<std::uint64_t> before_the_one_at(std::uint64_t now_ms) const {
    auto standing = std::upper_bound(stops_.begin(), stops_.end(), now_ms);
    if (standing - stops_.begin() < 2) return std::nullopt;
    return *(standing - 2);
  }

 private:
  // Frames and passes are told in time order, a pass before its first frame or after it.
  void add(std::uint64_t at_ms) {
    auto place = std::lower_bound(stops_.begin(), stops_.end(), at_ms);
    if (place == stops_.end() || *place != at_ms) stops_.insert(place, at_ms);
  }
  std::vector<std::uint64_t> stops_;
};

// The narrations after `after_ms`, until one that `last` takes as the last; the replay ends
// there.
class NarrationsAfter : public ScreenObserver {
 public:
  using Last = bool (*)(const Narration&);
  NarrationsAfter(std::uint64_t after_ms, Last last) : after_ms_(after_ms), last_(last) {}
  void on_advance(std::uint64_t, std::uint64_t, const Framebuffer&) override {}
  void on_end(std::uint64_t, const Framebuffer&) override {}
  void on_narration(std::uint64_t at_ms, const Narration& narration) override {
    if (at_ms <= after_ms_) return;
    told.push_back({at_ms, narration});
    if (last_(narration)) throw ProgramExit{0};
  }
  struct Told {
    std::uint64_t at_ms;
    Narration narration;
  };
  std::vector<Told> told;

 private:
  std::uint64_t after_ms_;
  Last last_;
};

// The program run aside, as a type of its own: its run never waits for the host, and the page's
// build names it (cmake/web_never_waits.json) so that it is not made ready to.
struct AsideProgram {
  const std::function<void()>& program;
  void operator()() const { program(); }
};

}  // namespace

std::uint64_t Timeline::stops_watched_from(std::uint64_t to_ms) const {
  constexpr std::uint64_t kWatchedBeforeMs = 60 * 1000;
  return replay_.marks().pass_before(to_ms).value_or(
      to_ms > kWatchedBeforeMs ? to_ms - kWatchedBeforeMs : 0);
}

const Checkpoint* Timeline::begin_replay(std::uint64_t to_ms) {
  // A checkpoint no later than where the step back's stops are watched from, so that the
  // replay sees them all.
  const std::uint64_t watched_from = stops_watched_from(to_ms);
  const Checkpoint* from = replay_.begin(to_ms, watched_from);
  clock_ = ProgramClock(clock_.speed());
  clock_.set(0, 0);
  clock_.hold(0, 0);
  fresh_ = FreshProgram();
  fresh_.stops = RecentStops(watched_from);
  fresh_.captions.set_language(language_);
  if (from) resume_at(*from);
  report_.changed();
  return from;
}

// The replay has got to where it was going: the run goes on live from here, paused.
void Timeline::land(Framebuffer& screen) {
  const std::uint64_t to_ms = replay_.land();
  clock_.set(to_ms, host_.clock_ms());
  clock_.set_paused(true, host_.clock_ms());
  // The observers' time goes on from where it was; from here it follows program time again.
  observed_.follow_from(to_ms);
  presentation_.present_whole(screen);
  report_.changed();
  update_position();
  send_chapters(false);
}

void Timeline::go_to(std::optional<std::uint64_t> ms, KeyQueue& keys) {
  if (!clock_.paused()) set_paused(true, keys);
  if (!ms || *ms == now_ms()) return;
  throw GoingBack{*ms};
}

std::optional<std::uint64_t> Timeline::frame_before_shown() {
  const std::uint64_t now = now_ms();
  // Most often the run has watched the frames a step back goes to; else it looks aside.
  if (screen_ != nullptr) {
    if (const auto before = fresh_.stops.before_the_one_at(now, *screen_)) return before;
  }
  StepStops stops;
  replay_aside(step_back_looked_from(now), now, stops, true);
  // The last stop at or before now is the one shown; the one before it is wanted.
  return stops.before_the_one_at(now);
}

std::optional<std::uint64_t> Timeline::mark_after_now() {
  const std::uint64_t now = now_ms();
  NarrationsAfter after(now, [](const Narration&) { return true; });
  replay_aside(now, now + kLookAheadMs, after, false);
  if (after.told.empty() || !RunMarks::is_mark(after.told.front().narration)) return std::nullopt;
  return after.told.front().at_ms;
}

void Timeline::send_chapters(bool to_pass_end) {
  if (!live_ || !host_.lists_chapters()) return;
  // The chapters kept go as they are; only a look to the pass's end makes a list of its own.
  if (!to_pass_end || !replay_.marks().in_pass()) {
    host_.list_chapters(replay_.marks().chapters());
    return;
  }
  std::vector<Chapter> chapters = replay_.marks().chapters();
  NarrationsAfter after(now_ms(), [](const Narration& narration) {
    return narration.kind != Narration::Kind::kStep;
  });
  replay_aside(now_ms(), now_ms() + kLookAheadMs, after, false);
  std::vector<RunMarks::Mark> steps;
  std::optional<std::uint64_t> end_ms;
  for (const auto& told : after.told) {
    if (told.narration.kind != Narration::Kind::kStep) {
      end_ms = told.at_ms;
      break;
    }
    steps.push_back({told.at_ms, told.narration});
  }
  for (Chapter& chapter : replay_.marks().chapters_after(steps))
    chapters.push_back(std::move(chapter));
  if (end_ms) chapters.push_back({*end_ms, Chapter::Kind::kEnd, fresh_.captions.pass(), ""});
  host_.list_chapters(chapters);
}

std::uint64_t Timeline::step_back_looked_from(std::uint64_t ms) const {
  const RunMarks& marks = replay_.marks();
  return marks.pass_before(marks.pass_before(ms).value_or(0)).value_or(0);
}

void Timeline::replay_aside(std::uint64_t from_ms, std::uint64_t until_ms, ScreenObserver& observer,
                            bool watch_frames) {
  if (!program_) return;
  const std::uint64_t before = now_ms();
  VirtualHost host;
  NoTerminal no_terminal;
  Session session(host,
                  {.script = replay_.script(),
                   .until_ms = until_ms,
                   .typed = replay_.log().entries(),
                   .watch_frames = watch_frames,
                   .resume_from = replay_.checkpoints().last_at_or_before(from_ms)},
                  no_terminal);
  session.add_observer(observer);
  session.run(AsideProgram{program_});
  // The replay took real time that is none of the program's.
  if (!clock_.paused()) clock_.set(before, host_clock());
}

}  // namespace platform
