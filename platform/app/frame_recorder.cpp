/*
 * Turns the steps of a run's clock into timed frames for an encoder. One picture is always held
 * back, because its delay is known only once a different one replaces it or the recording ends.
 * The single-screen calls wrap their screen as one panel and take the same path. close finishes
 * the file only after the recording has ended, through end or by advance reaching to_ms.
 */
#include "platform/app/frame_recorder.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr std::uint64_t kLastFrameCs = 100;

}  // namespace

FrameRecorder::FrameRecorder(std::unique_ptr<FrameEncoder> encoder, const RecordingOptions& options,
                             std::size_t panels)
    : encoder_(std::move(encoder)), options_(options), pending_(panels) {}

FrameRecorder::~FrameRecorder() = default;

void FrameRecorder::on_advance(std::uint64_t from_ms, std::uint64_t to_ms,
                               const Framebuffer& screen) {
  const Framebuffer* const one[] = {&screen};
  advance(from_ms, to_ms, one);
}

void FrameRecorder::on_end(std::uint64_t end_ms, const Framebuffer& screen) {
  const Framebuffer* const one[] = {&screen};
  end(end_ms, one);
}

void FrameRecorder::advance(std::uint64_t from_ms, std::uint64_t to_ms, Panels screen) {
  if (ended_) return;  // ended at its own time
  const std::uint64_t first_ms = options_.from_ms.value_or(0);
  if (to_ms <= first_ms) return;  // the recording has not begun
  from_ms = std::max(from_ms, first_ms);
  if (options_.to_ms && from_ms >= *options_.to_ms) {
    // `screen` stands from from_ms on, so at to_ms the pending picture was still showing, if there
    // is one.
    end_recording(*options_.to_ms, started_ ? pending_.panels() : screen);
    return;
  }
  if (!started_) {
    started_ = true;
    origin_ms_ = from_ms;
    begin_frame(screen);
    return;
  }
  // An equal revision spares the pixel comparison; a new revision with equal pixels lets the
  // pending frame run on.
  if (revision_of(screen) == seen_revision_) return;
  seen_revision_ = revision_of(screen);
  if (pending_.same_as(screen)) return;
  end_pending_frame(from_ms);
  begin_frame(screen);
}

void FrameRecorder::end(std::uint64_t end_ms, Panels screen) {
  if (ended_) return;
  if (options_.to_ms && end_ms > *options_.to_ms && has_pending_) {
    end_recording(*options_.to_ms, pending_.panels());
    return;
  }
  end_recording(end_ms, screen);
}

bool FrameRecorder::close(int /*status*/, std::string& error) {
  if (!ended_ || !encoder_) return true;  // nothing recorded: the file is dropped
  const bool written = encoder_->finish(error);
  // Makes a second close return true without finishing twice.
  encoder_.reset();
  return written;
}

void FrameRecorder::end_recording(std::uint64_t end_ms, Panels last) {
  if (!started_) origin_ms_ = end_ms;
  if (has_pending_) end_pending_frame(end_ms);
  // `last` may be a view of pending_, so its pixels must stay untouched until here.
  encoder_->add_panels(last, kLastFrameCs);
  ended_ = true;
}

void FrameRecorder::begin_frame(Panels screen) {
  pending_.assign(screen);
  seen_revision_ = revision_of(screen);
  has_pending_ = true;
}

void FrameRecorder::end_pending_frame(std::uint64_t end_ms) {
  // Delays are rounded on the running total, so that they add up to the time that passed.
  const double elapsed_cs = static_cast<double>(end_ms - origin_ms_) / options_.speed / 10.0;
  // At speed 1, frames ending at 14, 28 and 42 ms get delays of 1, 2 and 1.
  const auto end_cs = static_cast<std::int64_t>(std::llround(elapsed_cs));
  const std::int64_t delay_cs = end_cs - written_cs_;
  has_pending_ = false;
  if (delay_cs <= 0) return;  // stood for no time: the next frame carries its change
  written_cs_ = end_cs;
  encoder_->add_panels(pending_.panels(), static_cast<std::uint64_t>(delay_cs));
}

}  // namespace platform
