#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/output_file.h"
#include "platform/run/screen_observer.h"

struct GifFileType;

namespace platform {

// What part of a run a recording holds, and how.
struct GifOptions {
  double speed = 1.0;                                   // delays are program time divided by it
  std::optional<std::uint64_t> from_ms = std::nullopt;  // starts with the screen at this time
  std::optional<std::uint64_t> to_ms = std::nullopt;    // ends at this time
  int scale = 1;                                        // each pixel a scale x scale square
};

// Records a run as a looping GIF89a: every change of the screen a frame, shown for as long as
// it stood in program time (divided by the speed), only the changed rectangle stored. Changes
// that stand for less than a hundredth of a second merge into the frame after them, so no
// frame has a zero delay; the last screen stands for one second.
class GifRecorder : public ScreenObserver {
 public:
  // Records into `file`, which takes the recording when it is complete. Returns nothing and sets
  // `error` on failure (memory that cannot be had too).
  static std::unique_ptr<GifRecorder> create(std::unique_ptr<OutputFile> file,
                                             const GifOptions& options, std::string& error);
  // Records into the output file `path` (output_file.h); "-" is the standard output.
  static std::unique_ptr<GifRecorder> create(const std::string& path, const GifOptions& options,
                                             std::string& error);
  // A recording that has not ended is dropped, its file left as it was.
  ~GifRecorder() override;

  void on_advance(std::uint64_t from_ms, std::uint64_t to_ms, const Framebuffer& screen) override;
  // Writes the last frames and completes the file.
  void on_end(std::uint64_t end_ms, const Framebuffer& screen) override;

  // False once the recording has failed; error() then says why.
  bool ok() const { return !failed_; }
  const std::string& error() const { return error_; }
  // Whether the failure was a blocked write that an end signal cut short (output_file.h).
  bool interrupted() const { return interrupted_; }

 private:
  GifRecorder(std::unique_ptr<OutputFile> file, const GifOptions& options);
  // Ends the recording at `end_ms` with `last` standing for one second.
  void end_recording(std::uint64_t end_ms, const Framebuffer& last);
  void begin_frame(std::uint64_t at_ms, const Framebuffer& screen);
  // Ends the pending frame at `end_ms`, writing it unless it would stand for no time.
  void end_pending_frame(std::uint64_t end_ms);
  void write_frame(const Framebuffer& picture, std::uint64_t delay_cs);
  void write_delay(std::uint16_t delay_cs);
  void write_rectangle(const Framebuffer& picture, const Rect& area);
  // Ends the GIF stream; `complete` puts the file in place, else it is dropped.
  void close(bool complete);

  GifFileType* gif_ = nullptr;  // open from create until the recording ends
  std::unique_ptr<OutputFile> file_;
  GifOptions options_;
  std::vector<unsigned char> scaled_row_;
  std::unique_ptr<Framebuffer> shown_;    // what a viewer sees after the frames written so far
  std::unique_ptr<Framebuffer> pending_;  // the frame whose duration is still running
  bool has_pending_ = false;
  bool started_ = false;
  std::uint64_t origin_ms_ = 0;
  std::uint64_t pending_start_ms_ = 0;
  std::uint64_t seen_revision_ = 0;
  std::int64_t written_cs_ = 0;
  bool failed_ = false;
  bool interrupted_ = false;
  std::string error_;
};

}  // namespace platform
