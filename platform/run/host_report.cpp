/*
 * Keeps what the host was last told and calls it only on a difference. Events merely mark the
 * indication stale; the next indicate rebuilds it from the run, the captions and the kept notice.
 * A new paused position also marks it stale, so a locate is followed by an indicate to reach the
 * host.
 */
#include "platform/run/host_report.h"

#include <utility>

namespace platform {

void HostReport::show_notice(std::string notice, bool failed, std::uint64_t clock_ms) {
  notice_ = std::move(notice);
  notice_failed_ = failed;
  notice_until_clock_ = clock_ms + kNoticeMs;
  stale_ = true;
}

std::optional<std::uint64_t> HostReport::notice_ends() const {
  if (notice_.empty()) return std::nullopt;
  return notice_until_clock_;
}

void HostReport::indicate(const RunState& run, const Captions& captions) {
  // A notice shown at clock 10000 is cleared by the first call at 13000 or later.
  if (!notice_.empty() && run.clock_ms >= notice_until_clock_) {
    notice_.clear();
    stale_ = true;
  }
  if (run.keys_waiting != keys_waiting_) {
    keys_waiting_ = run.keys_waiting;
    stale_ = true;
  }
  if (!stale_) return;
  // The caption of a moment still being narrated waits for the rest of it.
  stale_ = !run.moment_whole;
  // Mid-moment, a pause or notice still goes out, with the caption, scheme and scene last told;
  // stale_ stays set so that a later call completes them.
  const bool whole = run.moment_whole;
  Indication now{.paused = run.paused,
                 .notice = notice_,
                 .notice_failed = notice_failed_,
                 .caption = whole ? captions.text(run.keys_waiting) : indicated_.caption,
                 .scheme = whole ? captions.shows_scheme() : indicated_.scheme,
                 .where = {},
                 .scene = whole ? captions.scene() : indicated_.scene};
  if (now.paused) {
    const auto start = run.pass_start_ms;
    now.where =
        captions.where(run.now_ms, start ? std::optional(run.now_ms - *start) : std::nullopt);
  }
  if (now == indicated_) return;
  indicated_ = std::move(now);
  host_.indicate(indicated_);
}

void HostReport::locate(Position position) {
  if (position == located_) return;
  if (position.paused) stale_ = true;  // the indication says where a paused run stands
  located_ = std::move(position);
  host_.locate(located_);
}

}  // namespace platform
