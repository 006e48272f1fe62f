#include "platform/app/comparison_window.h"

#ifdef CANAL_HAVE_WINDOW

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "platform/app/panels.h"
#include "platform/app/picture_capture.h"
#include "platform/app/user_language.h"
#include "platform/host/shared_clock.h"
#include "platform/host/window_host.h"
#include "platform/run/captions.h"
#include "platform/run/checkpoint.h"
#include "platform/run/end_signals.h"
#include "platform/run/session.h"
#include "platform/run/stream_terminal.h"

namespace platform {
namespace {

// The runs of a window comparison play until the window ends them.
constexpr std::uint64_t kNoLimitMs = std::numeric_limits<std::uint64_t>::max() / 4;

// Thrown from a move of the clock when the window closes: the runs end through the clock.
struct WindowClosed {};
// Thrown from a move of the clock to go back: fresh runs go, unseen, to program time `ms`.
struct GoBack {
  std::uint64_t ms;
};

// A pass start where the run's timeline kept a checkpoint: what the run's band said just
// before the pass began, and when its picture last changed before then.
struct PassStart {
  std::uint64_t at_ms;
  Captions captions;
  std::uint64_t last_change_ms;
};

// What a run of the comparison has told of itself, kept from one set of runs to the next when
// the window goes back, so that the next takes the run up from a checkpoint instead of playing
// it from the start: its checkpoints, the pass starts at them, and the starts of its passes and
// steps. A run's keys are its script alone, so all of it holds whatever moment is gone back to.
struct RunMemory {
  std::vector<Checkpoint> checkpoints;  // in time order
  std::vector<PassStart> pass_starts;   // at checkpoints, in time order
  std::vector<std::uint64_t> chapters;  // in time order
  // The last checkpoint at or before `ms` with its pass start; nothing when there is none.
  std::optional<std::pair<const Checkpoint*, const PassStart*>> take_up_point(
      std::uint64_t ms) const {
    for (auto pass = pass_starts.rbegin(); pass != pass_starts.rend(); ++pass) {
      if (pass->at_ms > ms) continue;
      const auto checkpoint =
          std::find_if(checkpoints.begin(), checkpoints.end(),
                       [&](const Checkpoint& c) { return c.at_ms == pass->at_ms; });
      if (checkpoint != checkpoints.end()) return std::pair(&*checkpoint, &*pass);
    }
    return std::nullopt;
  }
};

// What a run's picture shows, from its narrations, as a single run's band says it; and the
// pass starts where the run's timeline keeps a checkpoint.
class CaptionWatch : public ScreenObserver {
 public:
  CaptionWatch(const std::string& language, const Timeline& timeline,
               std::function<std::uint64_t()> last_change_ms)
      : timeline_(timeline), last_change_ms_(std::move(last_change_ms)) {
    captions_.set_language(language);
  }
  // The run takes up its program at `from`: the band says what it said there, and the chapters
  // before it are the run's.
  void take_up(const PassStart& from, const std::vector<std::uint64_t>& chapters) {
    captions_ = from.captions;
    chapters_.assign(chapters.begin(),
                     std::lower_bound(chapters.begin(), chapters.end(), from.at_ms));
  }
  void on_advance(std::uint64_t, std::uint64_t, const Framebuffer&) override {}
  void on_narration(std::uint64_t at_ms, const Narration& narration) override {
    if (narration.kind == Narration::Kind::kPass) note_pass_start(at_ms);
    captions_.take(narration, at_ms);
    if (narration.kind == Narration::Kind::kPass) pass_start_ms_ = at_ms;
    const bool chapter =
        narration.kind == Narration::Kind::kPass || narration.kind == Narration::Kind::kStep;
    if (chapter && (chapters_.empty() || chapters_.back() != at_ms)) chapters_.push_back(at_ms);
  }
  void on_end(std::uint64_t, const Framebuffer&) override {}
  std::string text() const { return captions_.text(false); }
  // The starts of the passes and regulation steps so far, in time order.
  const std::vector<std::uint64_t>& chapters() const { return chapters_; }
  std::uint64_t pass_start_ms() const { return pass_start_ms_; }
  // At the checkpoints the timeline keeps, in time order.
  const std::vector<PassStart>& pass_starts() const { return pass_starts_; }

 private:
  // The checkpoint of a pass is kept just before the pass is told (resume_point). Only the
  // pass starts of checkpoints still kept are, as the timeline thins them.
  void note_pass_start(std::uint64_t at_ms) {
    const auto kept = timeline_.checkpoints().all();
    const auto at_checkpoint = [&](std::uint64_t ms) {
      return std::any_of(kept.begin(), kept.end(),
                         [&](const Checkpoint& c) { return c.at_ms == ms; });
    };
    std::erase_if(pass_starts_, [&](const PassStart& pass) { return !at_checkpoint(pass.at_ms); });
    if (at_checkpoint(at_ms)) pass_starts_.push_back({at_ms, captions_, last_change_ms_()});
  }

  const Timeline& timeline_;
  std::function<std::uint64_t()> last_change_ms_;
  Captions captions_;
  std::vector<std::uint64_t> chapters_;
  std::uint64_t pass_start_ms_ = 0;
  std::vector<PassStart> pass_starts_;
};

// One run of the comparison, from the start or taken up at a checkpoint (`from`).
struct Run {
  Run(Host& host, std::string_view q, const std::string& language, std::ostream& out,
      std::istream& in, const Checkpoint* from, std::function<std::uint64_t()> last_change_ms)
      : console(out, in),
        session(host,
                {.script = demonstration_keys(q),
                 .until_ms = kNoLimitMs,
                 .resume_from = from,
                 .keep_checkpoints = true},
                console),
        captions(language, session.timeline(), std::move(last_change_ms)) {
    session.add_observer(captions);
  }
  StreamTerminal console;
  Session session;
  CaptionWatch captions;
};

// The memory `before` with what `run` has told since, bounded as a run's own checkpoints are.
RunMemory remembered(const RunMemory& before, const Run& run) {
  const auto by_time = [](const auto& a, const auto& b) { return a.at_ms < b.at_ms; };
  const auto same_time = [](const auto& a, const auto& b) { return a.at_ms == b.at_ms; };
  std::vector<Checkpoint> all(before.checkpoints);
  const auto told = run.session.timeline().checkpoints().all();
  all.insert(all.end(), told.begin(), told.end());
  std::stable_sort(all.begin(), all.end(), by_time);
  all.erase(std::unique(all.begin(), all.end(), same_time), all.end());
  Checkpoints bounded;
  for (const Checkpoint& checkpoint : all)
    bounded.add(checkpoint);
  RunMemory memory;
  memory.checkpoints.assign(bounded.all().begin(), bounded.all().end());
  std::vector<PassStart> passes(before.pass_starts);
  passes.insert(passes.end(), run.captions.pass_starts().begin(), run.captions.pass_starts().end());
  std::stable_sort(passes.begin(), passes.end(), by_time);
  passes.erase(std::unique(passes.begin(), passes.end(), same_time), passes.end());
  for (PassStart& pass : passes) {
    if (bounded.last_at_or_before(pass.at_ms) != nullptr &&
        bounded.last_at_or_before(pass.at_ms)->at_ms == pass.at_ms) {
      memory.pass_starts.push_back(std::move(pass));
    }
  }
  const auto& chapters = run.captions.chapters();
  std::set_union(before.chapters.begin(), before.chapters.end(), chapters.begin(), chapters.end(),
                 std::back_inserter(memory.chapters));
  memory.chapters.erase(std::unique(memory.chapters.begin(), memory.chapters.end()),
                        memory.chapters.end());
  return memory;
}

// The rows, the whole width, where `now` differs from `before`; empty where it does not.
Rect rows_differing(const Framebuffer& now, const Framebuffer& before) {
  const auto same_row = [&](int y) {
    return std::memcmp(now.row(y), before.row(y), kScreenWidth) == 0;
  };
  int top = 0;
  while (top < kScreenHeight && same_row(top))
    ++top;
  if (top == kScreenHeight) return {};
  int bottom = kScreenHeight - 1;
  while (same_row(bottom))
    --bottom;
  return {0, top, kScreenWidth - 1, bottom};
}

Rect joined(Rect area, const Rect& more) {
  if (more.empty()) return area;
  area.add(more.top, more.left, more.right);
  area.add(more.bottom, more.left, more.right);
  return area;
}

// What the runs show, as the clock's thread hands it to the window's.
struct Shown {
  explicit Shown(std::size_t runs)
      : screens(runs), versions(runs, 0), changed(runs, Rect::whole_screen()), captions(runs) {
    for (const Framebuffer& screen : screens)
      pointers.push_back(&screen);
  }
  Panels panels() const { return pointers; }
  std::vector<Framebuffer> screens;
  std::vector<const Framebuffer*> pointers;
  std::vector<std::uint64_t> versions;  // grows with every new picture of a screen
  // Where each screen may differ from what the look before brought (empty: nowhere).
  std::vector<Rect> changed;
  std::vector<std::string> captions;
  std::uint64_t from_ms = 0;   // the program time the screens stand from
  std::uint64_t frame_ms = 0;  // where the picture shown began: the last change of any screen
  std::vector<std::uint64_t> chapters;  // of every run, merged, in time order
  std::uint64_t pass_start_ms = 0;      // of the first run's running pass
};

// The gate between the shared clock and the window: a move of the clock to `to_ms` waits until
// the window lets program time reach it. Before it waits, the screens as they stand go to the
// window. Stepping lets the clock move until any screen differs from the one shown.
class LiveGate {
 public:
  LiveGate(std::size_t runs, std::uint64_t allowed_ms, ComparisonDisplay& display)
      : shown_(runs),
        allowed_ms_(allowed_ms),
        frames_(runs),
        has_frame_(runs, false),
        frame_revisions_(runs),
        last_changes_ms_(runs, 0),
        unpublished_(runs, false),
        unpublished_areas_(runs),
        untaken_areas_(runs, Rect::whole_screen()),
        display_(display) {}

  // On the clock's thread, with every run asleep.
  void moved(std::uint64_t from_ms, std::uint64_t to_ms, Panels screens,
             const std::vector<std::unique_ptr<Run>>& runs) {
    std::unique_lock lock(mutex_);
    note_frame(from_ms, screens);
    for (;;) {
      if (closing_) throw WindowClosed{};
      if (go_back_to_) throw GoBack{*std::exchange(go_back_to_, std::nullopt)};
      if (stepping_ && published_ && any_unpublished()) stop_at(from_ms);
      if (seeking_chapter_ && past_chapter(from_ms, runs)) stop_at(from_ms);
      if (stepping_ || seeking_chapter_ || to_ms <= allowed_ms_) return;
      // The window wakes only for news: a wake for every look of the clock's thread would
      // have the two threads wake each other without end.
      bool news = !published_ || any_unpublished();
      if (news) publish(from_ms, runs);
      news = news || waiting_for_ != to_ms || stepped_to_.has_value();
      waiting_for_ = to_ms;
      if (news) display_.wake();
      changed_.wait(lock);
    }
  }

  // On the window's thread.
  void allow(std::uint64_t ms) {
    const std::lock_guard lock(mutex_);
    if (ms <= allowed_ms_) return;
    allowed_ms_ = ms;
    if (waiting_for_ <= ms) changed_.notify_all();
  }
  void step() {
    const std::lock_guard lock(mutex_);
    stepping_ = true;
    changed_.notify_all();
  }
  // On to the next start of a pass or step of any run after `after_ms`.
  void chapter_on(std::uint64_t after_ms) {
    const std::lock_guard lock(mutex_);
    seeking_chapter_ = true;
    chapter_after_ = after_ms;
    changed_.notify_all();
  }
  // Back to `ms` by fresh runs.
  void go_back(std::uint64_t ms) {
    const std::lock_guard lock(mutex_);
    go_back_to_ = ms;
    fresh_ = false;  // what the runs gone from showed is not to be shown
    stepped_to_.reset();
    stepping_ = false;
    seeking_chapter_ = false;
    changed_.notify_all();
  }
  // How a fresh run starts: from the start, or taken up at a checkpoint, its picture then as it
  // stood before the checkpoint, which it last changed at `last_change_ms`.
  struct Start {
    bool taken_up = false;
    std::uint64_t last_change_ms = 0;
  };
  // On the clock's thread, before fresh runs start: they run unseen to `ms`.
  void start_over(std::uint64_t ms, Panels screens, const std::vector<Start>& starts) {
    const std::lock_guard lock(mutex_);
    allowed_ms_ = ms;
    published_ = false;
    frame_ms_ = 0;
    for (std::size_t i = 0; i < screens.size(); ++i) {
      has_frame_[i] = starts[i].taken_up;
      frame_revisions_[i] = std::nullopt;
      last_changes_ms_[i] = starts[i].last_change_ms;
      if (!starts[i].taken_up) continue;
      frames_[i] = *screens[i];
      frame_revisions_[i] = screens[i]->revision();
      frame_ms_ = std::max(frame_ms_, starts[i].last_change_ms);
    }
  }
  // When the picture of run `run` last changed, as far as the clock has moved.
  std::uint64_t last_change_ms(std::size_t run) {
    const std::lock_guard lock(mutex_);
    return last_changes_ms_[run];
  }
  void close() {
    const std::lock_guard lock(mutex_);
    closing_ = true;
    changed_.notify_all();
  }
  // What is new since the last look: the screens, and where a step ended.
  struct News {
    bool screens = false;
    std::optional<std::uint64_t> stepped_to;
    std::uint64_t waiting_for = 0;
  };
  News take_news(Shown& into) {
    const std::lock_guard lock(mutex_);
    News news{.screens = std::exchange(fresh_, false),
              .stepped_to = std::exchange(stepped_to_, {}),
              .waiting_for = waiting_for_};
    if (news.screens) {
      for (std::size_t i = 0; i < into.screens.size(); ++i) {
        into.changed[i] = {};
        if (into.versions[i] == shown_.versions[i]) continue;
        into.changed[i] = std::exchange(untaken_areas_[i], {});
        into.screens[i].copy_from(shown_.screens[i], into.changed[i]);
        into.versions[i] = shown_.versions[i];
      }
      into.captions = shown_.captions;
      into.from_ms = shown_.from_ms;
      into.frame_ms = shown_.frame_ms;
      into.chapters = shown_.chapters;
      into.pass_start_ms = shown_.pass_start_ms;
    }
    return news;
  }
  bool stepping() {
    const std::lock_guard lock(mutex_);
    return stepping_;
  }

 private:
  void stop_at(std::uint64_t ms) {
    stepping_ = false;
    seeking_chapter_ = false;
    allowed_ms_ = ms;
    stepped_to_ = ms;
  }
  // Where the picture of any run last changed: a change of a screen's revision, then of its
  // pixels. Only the screens whose revision moved are looked at, and only the rows that
  // changed are copied.
  void note_frame(std::uint64_t from_ms, Panels screens) {
    for (std::size_t i = 0; i < screens.size(); ++i) {
      const std::uint64_t revision = screens[i]->revision();
      if (frame_revisions_[i] == revision) continue;
      frame_revisions_[i] = revision;
      const Rect changed =
          has_frame_[i] ? rows_differing(*screens[i], frames_[i]) : Rect::whole_screen();
      if (changed.empty()) continue;
      frames_[i].copy_from(*screens[i], changed);
      unpublished_areas_[i] = joined(unpublished_areas_[i], changed);
      has_frame_[i] = true;
      unpublished_[i] = true;
      last_changes_ms_[i] = from_ms;
      // A run taken up later may have changed its picture last before the others began.
      frame_ms_ = std::max(frame_ms_, from_ms);
    }
  }
  bool any_unpublished() const {
    return std::find(unpublished_.begin(), unpublished_.end(), true) != unpublished_.end();
  }
  // Whether a run has begun a pass or a step after the time asked, by `from_ms`.
  bool past_chapter(std::uint64_t from_ms, const std::vector<std::unique_ptr<Run>>& runs) const {
    for (const auto& run : runs) {
      const auto& chapters = run->captions.chapters();
      if (!chapters.empty() && chapters.back() > chapter_after_ && chapters.back() <= from_ms)
        return true;
    }
    return false;
  }
  void publish(std::uint64_t from_ms, const std::vector<std::unique_ptr<Run>>& runs) {
    for (std::size_t i = 0; i < frames_.size(); ++i) {
      if (!unpublished_[i] && published_) continue;
      const Rect area = published_ ? unpublished_areas_[i] : Rect::whole_screen();
      shown_.screens[i].copy_from(frames_[i], area);
      untaken_areas_[i] = joined(untaken_areas_[i], area);
      ++shown_.versions[i];
      unpublished_[i] = false;
      unpublished_areas_[i] = {};
    }
    shown_.chapters.clear();
    for (std::size_t i = 0; i < runs.size(); ++i) {
      shown_.captions[i] = runs[i]->captions.text();
      const auto& chapters = runs[i]->captions.chapters();
      shown_.chapters.insert(shown_.chapters.end(), chapters.begin(), chapters.end());
    }
    std::sort(shown_.chapters.begin(), shown_.chapters.end());
    shown_.chapters.erase(std::unique(shown_.chapters.begin(), shown_.chapters.end()),
                          shown_.chapters.end());
    shown_.pass_start_ms = runs.front()->captions.pass_start_ms();
    shown_.frame_ms = frame_ms_;
    shown_.from_ms = from_ms;
    published_ = true;
    fresh_ = true;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  Shown shown_;
  bool published_ = false;
  bool fresh_ = false;
  std::uint64_t allowed_ms_;
  std::uint64_t waiting_for_ = 0;
  bool stepping_ = false;
  bool seeking_chapter_ = false;
  std::uint64_t chapter_after_ = 0;
  std::optional<std::uint64_t> go_back_to_;
  // The screens as they last changed, with the revisions looked at, and which of them the
  // window has not been given yet, with where they differ from what it was given
  // (unpublished_areas_ from shown_, untaken_areas_ of shown_ from what the window took).
  std::vector<Framebuffer> frames_;
  std::vector<bool> has_frame_;
  std::vector<std::optional<std::uint64_t>> frame_revisions_;
  std::vector<std::uint64_t> last_changes_ms_;  // of each run's picture
  std::vector<bool> unpublished_;
  std::vector<Rect> unpublished_areas_;
  std::vector<Rect> untaken_areas_;
  std::uint64_t frame_ms_ = 0;
  std::optional<std::uint64_t> stepped_to_;
  bool closing_ = false;
  ComparisonDisplay& display_;
};

// Program time on the window's side: real time at the speed while playing, standing while
// paused.
class WindowClock {
 public:
  WindowClock(double speed, std::optional<std::uint64_t> paused_at)
      : speed_(speed),
        paused_(paused_at.has_value()),
        base_ms_(paused_at.value_or(0)),
        base_real_(std::chrono::steady_clock::now()) {}
  bool paused() const { return paused_; }
  std::uint64_t now_ms() const {
    if (paused_) return base_ms_;
    const double real =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - base_real_)
            .count();
    return base_ms_ + static_cast<std::uint64_t>(real * speed_);
  }
  void pause_at(std::uint64_t ms) {
    paused_ = true;
    base_ms_ = ms;
  }
  void play() {
    if (!paused_) return;
    paused_ = false;
    base_real_ = std::chrono::steady_clock::now();
  }
  // Real milliseconds until program time `ms`, while playing.
  int real_ms_until(std::uint64_t ms) const {
    const std::uint64_t now = now_ms();
    if (ms <= now) return 0;
    return static_cast<int>(std::min<double>(1000.0, static_cast<double>(ms - now) / speed_ + 1));
  }

 private:
  double speed_;
  bool paused_;
  std::uint64_t base_ms_;
  std::chrono::steady_clock::time_point base_real_;
};

// "3.2", "3.25": seconds with as many decimals as the milliseconds need, in the language's mark.
std::string seconds_text(std::uint64_t ms, bool english) {
  std::string text = std::to_string(ms / 1000);
  std::uint64_t rest = ms % 1000;
  if (rest == 0) return text;
  char digits[4];
  std::snprintf(digits, sizeof digits, "%03u", static_cast<unsigned>(rest));
  std::string decimals = digits;
  while (decimals.back() == '0')
    decimals.pop_back();
  return text + (english ? "." : ",") + decimals;
}

struct Words {
  const char* compare;
  const char* paused_at;
  const char* paused_keys;
  const char* saved;
};
Words words_for(const std::string& language) {
  if (language == "en") {
    return {"Compare Q = ", "Paused at ", "Pause: go on  Space: step on", "Saved "};
  }
  return {"Порівняння Q = ", "Пауза на ", "Pause: далі  Пробіл: кадр уперед", "Збережено "};
}

// The window's side: the display, its clock, and what the person asks for.
class ComparisonWindow {
 public:
  ComparisonWindow(const CommandLine& command, ComparisonDisplay& display, LiveGate& gate,
                   std::string language, std::string capture_folder, std::ostream& err)
      : command_(command),
        display_(display),
        gate_(gate),
        language_(std::move(language)),
        words_(words_for(language_)),
        capture_folder_(std::move(capture_folder)),
        err_(err),
        clock_(command.speed, command.start_at_ms),
        shown_(command.compare.size()),
        // Opened at a moment, the runs are on their way there until their first pictures come.
        going_back_(command.start_at_ms.has_value()) {}

  // Runs until the person ends the comparison or the runs end.
  void run(const std::function<bool()>& runs_ended) {
    HostInput input;
    bool first_look = true;
    for (;;) {
      input.clear();
      display_.collect(input);
      if (!act_on(input) || requested_end_signal() != 0 || runs_ended()) return;
      if (!clock_.paused()) gate_.allow(clock_.now_ms());
      const LiveGate::News news = gate_.take_news(shown_);
      if (news.stepped_to) clock_.pause_at(*news.stepped_to);
      if (news.screens) going_back_ = false;
      if (news.screens && std::exchange(stepping_back_, false)) stand_where_the_frame_began();
      if (news.screens) display_.present(shown_.panels(), shown_.changed);
      // The title and the bands change only with the pictures, the person's input or a notice.
      if (news.screens || news.stepped_to || !input.events().empty() || notice_until_ ||
          first_look) {
        show_state();
      }
      first_look = false;
      std::optional<int> timeout;
      if (!clock_.paused() && news.waiting_for > 0)
        timeout = clock_.real_ms_until(news.waiting_for);
      if (notice_until_) timeout = std::min(timeout.value_or(1000), 1000);
      display_.wait(timeout);
    }
  }

 private:
  // False when the person ends the comparison.
  bool act_on(const HostInput& input) {
    const auto& events = input.events();
    for (std::size_t i = 0; i < events.size(); ++i) {
      const HostInput::Event& event = events[i];
      if (event.is_key()) {
        if (event.code == 27) return false;
        if (event.code == ' ') clock_.paused() ? step() : pause();
        if (event.code == 'p' || event.code == 'P') toggle_pause();
        // →, ← and Home while paused: the extended keys 0x4D, 0x4B and 0x47 after a 0.
        if (event.code == 0 && i + 1 < events.size() && events[i + 1].is_key()) {
          const std::uint8_t extended = events[++i].code;
          if (extended == 0x4D && clock_.paused()) step();
          if (extended == 0x4B && clock_.paused()) step_back();
          if (extended == 0x47 && clock_.paused()) go_back(shown_.pass_start_ms);
        }
        continue;
      }
      switch (event.control->kind) {
        case HostControl::Kind::kEnd:
          return false;
        case HostControl::Kind::kPause:
          toggle_pause();
          break;
        case HostControl::Kind::kStep:
          if (clock_.paused()) step();
          break;
        case HostControl::Kind::kStepBack:
          if (clock_.paused()) step_back();
          break;
        case HostControl::Kind::kChapterOn:
          pause();
          gate_.chapter_on(clock_.now_ms());
          break;
        case HostControl::Kind::kChapterBack:
          pause();
          chapter_back();
          break;
        case HostControl::Kind::kPassStart:
          if (clock_.paused()) go_back(shown_.pass_start_ms);
          break;
        case HostControl::Kind::kScreenshot:
          save_picture();
          break;
        default:
          break;
      }
    }
    return true;
  }
  void pause() {
    // The clock goes on to the moment paused at, so that the screens shown are those of it.
    const std::uint64_t at = std::max(clock_.now_ms(), shown_.from_ms);
    clock_.pause_at(at);
    gate_.allow(at);
  }
  void toggle_pause() {
    if (clock_.paused()) {
      clock_.play();
    } else {
      pause();
    }
  }
  void step() { gate_.step(); }
  // To the start of the frame before the one shown: fresh runs go to the moment before it, and
  // stand where its picture began. At the first frame it stays.
  void step_back() {
    const std::uint64_t frame = std::min(shown_.frame_ms, clock_.now_ms());
    if (frame == 0) return;
    stepping_back_ = true;
    go_back(frame - 1);
  }
  // The runs of a step back stand in the frame before, where they found where it began; when
  // they stand later than that, they go back once more to stand just there, so that the bands
  // and the chapters are those of that moment (a run may have begun a step or a pass since that
  // changed no picture).
  void stand_where_the_frame_began() {
    if (shown_.frame_ms < shown_.from_ms) {
      go_back(shown_.frame_ms);
    } else {
      clock_.pause_at(shown_.frame_ms);
    }
  }
  // To the last start of a pass or step of any run before now (a little before: a second press
  // at a start goes on to the one before it).
  void chapter_back() {
    const std::uint64_t now = clock_.now_ms();
    std::uint64_t target = 0;
    for (const std::uint64_t chapter : shown_.chapters)
      if (chapter < now) target = chapter;
    go_back(target);
  }
  void go_back(std::uint64_t ms) {
    clock_.pause_at(ms);
    gate_.go_back(ms);
    going_back_ = true;
  }
  void save_picture() {
    const CapturedPicture picture =
        capture_picture(shown_.panels(), capture_folder_, std::time(nullptr), err_);
    notice_ = picture.saved() ? words_.saved + picture.path : picture.error;
    notice_until_ = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  }

  void show_state() {
    if (notice_until_ && std::chrono::steady_clock::now() >= *notice_until_) {
      notice_until_.reset();
      notice_.clear();
    }
    const bool paused = clock_.paused() && !gate_.stepping() && !going_back_;
    std::string where;
    if (paused) {
      where = words_.paused_at + seconds_text(clock_.now_ms(), language_ == "en") +
              (language_ == "en" ? " s" : " с");
    }
    std::string title = words_.compare;
    for (std::size_t i = 0; i < command_.compare.size(); ++i)
      title += (i > 0 ? " · " : "") + command_.compare[i];
    if (!where.empty()) title += " — " + where;
    if (!notice_.empty()) title += " — " + notice_;
    if (title != title_) display_.set_title(title_ = title);
    std::vector<BandText> bands;
    for (std::size_t i = 0; i < shown_.captions.size(); ++i) {
      std::string state = paused ? where + "  " + words_.paused_keys : "";
      if (!notice_.empty() && i == 0) state = notice_;
      bands.push_back({shown_.captions[i], state});
    }
    display_.set_bands(bands);
  }

  const CommandLine& command_;
  ComparisonDisplay& display_;
  LiveGate& gate_;
  std::string language_;
  Words words_;
  std::string capture_folder_;
  std::ostream& err_;
  WindowClock clock_;
  Shown shown_;
  bool stepping_back_ = false;  // the frame gone back to is shown from where it began
  bool going_back_;             // fresh runs are on their way to the moment gone back to
  std::string title_;
  std::string notice_;
  std::optional<std::chrono::steady_clock::time_point> notice_until_;
};

// Fresh runs of the comparison on a clock of their own, through `gate`: unseen up to `open_at`,
// each from the start or from its last checkpoint before then that `memory` holds. Whichever way
// they end, `memory` takes what they have told.
void play_runs(const CommandLine& command, void (*program)(), const std::string& language,
               std::ostream& out, std::istream& in, LiveGate& gate, std::uint64_t open_at,
               std::vector<RunMemory>& memory) {
  SharedClock clock(static_cast<int>(command.compare.size()));
  std::vector<std::unique_ptr<Run>> runs;
  std::vector<LiveGate::Start> starts;
  for (std::size_t i = 0; i < command.compare.size(); ++i) {
    const auto from = memory[i].take_up_point(open_at);
    if (from) clock.start_lane_at(static_cast<int>(i), from->first->at_ms);
    runs.push_back(std::make_unique<Run>(clock.host(static_cast<int>(i)), command.compare[i],
                                         language, out, in, from ? from->first : nullptr,
                                         [&gate, i] { return gate.last_change_ms(i); }));
    if (from) runs.back()->captions.take_up(*from->second, memory[i].chapters);
    starts.push_back(
        {.taken_up = from.has_value(), .last_change_ms = from ? from->second->last_change_ms : 0});
  }
  std::vector<const Framebuffer*> screens;
  for (const auto& run : runs)
    screens.push_back(&run->session.machine().screen);
  gate.start_over(open_at, screens, starts);
  // The runs take up checkpoints of `memory`: it changes only once they are gone.
  const auto remember = [&] {
    std::vector<RunMemory> next;
    for (std::size_t i = 0; i < runs.size(); ++i)
      next.push_back(remembered(memory[i], *runs[i]));
    runs.clear();
    memory = std::move(next);
  };
  try {
    clock.run([&](int lane) { runs[static_cast<std::size_t>(lane)]->session.run(program); },
              [&](std::uint64_t from_ms, std::uint64_t to_ms) {
                gate.moved(from_ms, to_ms, screens, runs);
              });
  } catch (...) {
    remember();
    throw;
  }
  remember();
}

}  // namespace

int run_comparison_window(const CommandLine& command, void (*program)(), std::ostream& out,
                          std::ostream& err, std::istream& in, const std::string& capture_folder) {
  const EndSignals signals;
  std::string why_none;
  const OpenComparisonDisplay open = comparison_display_opener(why_none);
  if (open == nullptr) {
    err << why_none << '\n';
    return 1;
  }
  const std::string language = user_language(command.language, std::getenv);
  const WindowHints hints = window_hints(language);
  const WindowDisplayOptions options{.scale = command.scale,
                                     .fullscreen = command.fullscreen,
                                     .filter = command.filter,
                                     .band = command.caption,
                                     .band_font = &fonts::kConsole8x16,
                                     .notes = &err,
                                     .wake_fd = end_signal_wake_fd(),
                                     .on_connection_lost =
                                         [] {
                                           std::fputs("canal: lost the display\n", stderr);
                                           std::fflush(nullptr);
                                           std::_Exit(1);
                                         },
                                     .leave_fullscreen_hint = hints.leave_fullscreen,
                                     .fill_screen_hint = hints.fill_screen};
  const std::unique_ptr<ComparisonDisplay> display(
      open(options, static_cast<int>(command.compare.size())));
  if (!display) {
    err << "canal: no display for the window: set DISPLAY, or use --headless\n";
    return 1;
  }
  LiveGate gate(command.compare.size(), command.start_at_ms.value_or(0), *display);
  std::atomic<bool> ended{false};
  std::exception_ptr failure;
  std::thread runner([&] {
    std::uint64_t open_at = command.start_at_ms.value_or(0);
    std::vector<RunMemory> memory(command.compare.size());
    for (bool again = true; again;) {
      again = false;
      try {
        play_runs(command, program, language, out, in, gate, open_at, memory);
      } catch (const WindowClosed&) {
      } catch (const GoBack& back) {
        open_at = back.ms;
        again = true;
      } catch (...) {
        failure = std::current_exception();
      }
    }
    ended = true;
    display->wake();
  });
  ComparisonWindow window(command, *display, gate, language, capture_folder, err);
  window.run([&] { return ended.load(); });
  gate.close();
  runner.join();
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
      err << "canal: out of memory\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace platform

#else

#include <ostream>

namespace platform {

int run_comparison_window(const CommandLine&, void (*)(), std::ostream&, std::ostream& err,
                          std::istream&, const std::string&) {
  err << "canal: this build has no window; use --headless\n";
  return 2;
}

}  // namespace platform

#endif
