#include "platform/host/headless_host.h"

namespace platform {
namespace {
constexpr std::uint64_t kRunAfterLastKeyMs = 60 * 60 * 1000;
}  // namespace

HeadlessHost::HeadlessHost(std::vector<ScriptedKeys> script, std::optional<std::uint64_t> until_ms)
    : script_(std::move(script)),
      limit_ms_(until_ms.value_or(script_.last_time() + kRunAfterLastKeyMs)) {}

bool HeadlessHost::open_display() {
  ++display_calls_;
  return fail_display_from_call_ == 0 || display_calls_ < fail_display_from_call_;
}

void HeadlessHost::wait(const Framebuffer& screen, KeyQueue& keys,
                        std::optional<std::uint64_t> deadline_ms) {
  script_.press_due(now_ms_, keys);
  if (deadline_ms) {
    advance_to(*deadline_ms, screen);
    script_.press_due(now_ms_, keys);
    return;
  }
  if (!keys.empty()) return;
  const auto next_key_ms = script_.next_time();
  if (!next_key_ms) stop("no key left in the script");
  advance_to(*next_key_ms, screen);
  script_.press_due(now_ms_, keys);
}

void HeadlessHost::poll(const Framebuffer& /*screen*/, KeyQueue& keys) {
  script_.press_due(now_ms_, keys);
}

void HeadlessHost::finish(const Framebuffer& screen) {
  for (ScreenObserver* observer : observers_)
    observer->on_end(now_ms_, screen);
}

void HeadlessHost::advance_to(std::uint64_t time_ms, const Framebuffer& screen) {
  if (time_ms <= now_ms_) return;
  const bool past_limit = time_ms > limit_ms_;
  const std::uint64_t target = past_limit ? limit_ms_ : time_ms;
  if (target > now_ms_) {
    for (ScreenObserver* observer : observers_)
      observer->on_advance(now_ms_, target, screen);
    now_ms_ = target;
  }
  if (past_limit) stop("time limit reached");
}

void HeadlessHost::stop(std::string reason) {
  stop_reason_ = std::move(reason);
  throw ProgramExit{3};
}

}  // namespace platform
