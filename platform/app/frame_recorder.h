#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/app/output.h"
#include "platform/app/panels.h"

namespace platform {

// What part of a run a recording holds, and how.
struct RecordingOptions {
  double speed = 1.0;                                   // delays are program time divided by it
  std::optional<std::uint64_t> from_ms = std::nullopt;  // starts with the screen at this time
  std::optional<std::uint64_t> to_ms = std::nullopt;    // ends at this time
  int scale = 1;                                        // each pixel a scale x scale square
};

// Writes the frames of a recording in one file format (gif_encoder.h), in the order they come.
// One that is destroyed before it is finished drops its file, which stays as it was.
class FrameEncoder {
 public:
  virtual ~FrameEncoder() = default;
  // Adds `picture`, standing for `delay_cs` hundredths of a second (at least one; as many as a
  // run can last, which a format that holds fewer spreads over several frames). A failure is
  // kept for finish.
  virtual void add_frame(const Framebuffer& picture, std::uint64_t delay_cs) = 0;
  // The same for a picture of panels side by side; an encoder of one screen takes one panel.
  virtual void add_panels(Panels pictures, std::uint64_t delay_cs) {
    add_frame(*pictures.front(), delay_cs);
  }
  // Ends the recording and puts its file in place. False, with `error` saying why, when it
  // could not be written whole; true when an end signal cut a blocked write short and the file
  // was dropped (output.h).
  virtual bool finish(std::string& error) = 0;
};

// Records a run through an encoder: every change of the screen a frame, shown for as long as it
// stood in program time (divided by the speed). Changes that stand for less than a hundredth of
// a second merge into the frame after them, so no frame has a zero delay; delays are rounded on
// the running total, so that they add up to the time that passed; the last screen stands for
// one second. A recording of panels (a comparison's screens side by side) is the same, every
// change of any panel a frame.
class FrameRecorder : public Output {
 public:
  // `panels`: the screens of each picture, given to advance and end.
  FrameRecorder(std::unique_ptr<FrameEncoder> encoder, const RecordingOptions& options,
                std::size_t panels = 1);
  ~FrameRecorder() override;

  void on_advance(std::uint64_t from_ms, std::uint64_t to_ms, const Framebuffer& screen) override;
  // Writes the last frames.
  void on_end(std::uint64_t end_ms, const Framebuffer& screen) override;
  // As on_advance and on_end, for a picture of panels.
  void advance(std::uint64_t from_ms, std::uint64_t to_ms, Panels screens);
  void end(std::uint64_t end_ms, Panels screens);
  // Completes the file.
  bool close(int status, std::string& error) override;

 private:
  // Ends the recording at `end_ms` with `last` standing for one second.
  void end_recording(std::uint64_t end_ms, Panels last);
  void begin_frame(Panels screens);
  // Ends the pending frame at `end_ms`, writing it unless it would stand for no time.
  void end_pending_frame(std::uint64_t end_ms);

  std::unique_ptr<FrameEncoder> encoder_;
  RecordingOptions options_;
  PanelCopies pending_;  // the frame whose duration is still running
  bool has_pending_ = false;
  bool started_ = false;
  bool ended_ = false;
  std::uint64_t origin_ms_ = 0;
  std::uint64_t seen_revision_ = 0;
  std::int64_t written_cs_ = 0;
};

}  // namespace platform
