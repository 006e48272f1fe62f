#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/app/output.h"
#include "platform/app/output_file.h"
#include "platform/run/screen_observer.h"

namespace platform {

// Writes the run's narrations as JSON Lines, one object a line, each with the program time
// "ms" and the "event": title, menu, prompt, demonstration (q, class), pass (n), step (step and
// gate or reach), and last an "end" with the run's exit status. The writer of one run of a
// comparison puts the run's number (1 for the first) after "ms": "run".
class TraceWriter : public ScreenObserver {
 public:
  // `run`: the number of the run in a comparison; 0 for a run of its own, whose lines have none.
  explicit TraceWriter(std::ostream& out, int run = 0) : out_(out), run_(run) {}

  void on_advance(std::uint64_t from_ms, std::uint64_t to_ms, const Framebuffer& screen) override;
  void on_narration(std::uint64_t at_ms, const Narration& narration) override;
  void on_end(std::uint64_t end_ms, const Framebuffer& screen) override;
  // The last line, once the run's status is known.
  void write_end(int status);

 private:
  // The start of a line: its time, and the run's number when it has one.
  void begin_line(std::uint64_t at_ms);

  std::ostream& out_;
  int run_;
  std::uint64_t end_ms_ = 0;
  bool ended_ = false;
};

// The trace as an output file (output_file.h), complete with its end line once the run's status
// is known.
class TraceFile : public Output {
 public:
  explicit TraceFile(std::unique_ptr<OutputFile> file)
      : file_(std::move(file)), stream_(*file_), writer_(stream_) {}

  void on_advance(std::uint64_t from_ms, std::uint64_t to_ms, const Framebuffer& screen) override {
    writer_.on_advance(from_ms, to_ms, screen);
  }
  void on_narration(std::uint64_t at_ms, const Narration& narration) override {
    writer_.on_narration(at_ms, narration);
  }
  void on_end(std::uint64_t end_ms, const Framebuffer& screen) override {
    writer_.on_end(end_ms, screen);
  }
  // Writes the end line with `status` and puts the file in place.
  bool close(int status, std::string& error) override;

 private:
  std::unique_ptr<OutputFile> file_;
  OutputFileStream stream_;
  TraceWriter writer_;
};

}  // namespace platform
