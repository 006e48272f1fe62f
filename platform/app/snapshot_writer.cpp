/*
 * Takes one picture of the screen, when its time passes or at the end of the run, and keeps the
 * outcome until close() reports it. EncodedPictures holds the last PNG, so writers that want the
 * same screen at the same scale share it.
 */
#include "platform/app/snapshot_writer.h"

#include <ostream>

#include "platform/app/output_file.h"
#include "platform/app/png_encoder.h"

namespace platform {

const std::vector<std::uint8_t>& EncodedPictures::of(const Framebuffer& screen, int scale,
                                                     std::string& error) {
  // A failed encoding is kept too: its empty result and error are given again until one of these
  // changes.
  if (&screen != screen_ || screen.revision() != revision_ || scale != scale_) {
    screen_ = &screen;
    revision_ = screen.revision();
    scale_ = scale;
    error_.clear();
    png_ = encode_png(screen, error_, scale);
  }
  error = error_;
  return png_;
}

SnapshotWriter::SnapshotWriter(std::optional<std::uint64_t> at_ms, std::string path, int scale,
                               std::ostream& standard_output, EncodedPictures& pictures)
    : at_ms_(at_ms),
      path_(std::move(path)),
      scale_(scale),
      standard_output_(standard_output),
      pictures_(pictures) {}

void SnapshotWriter::on_advance(std::uint64_t from_ms, std::uint64_t to_ms,
                                const Framebuffer& screen) {
  // The interval is half-open: for 100, an advance from 50 to 100 does not write, one from 100 to
  // 150 does.
  if (!written_ && at_ms_ && *at_ms_ >= from_ms && *at_ms_ < to_ms) write(screen);
}

void SnapshotWriter::on_end(std::uint64_t /*end_ms*/, const Framebuffer& screen) {
  if (!written_) write(screen);
}

bool SnapshotWriter::close(int /*status*/, std::string& error) {
  error = error_;
  return !failed_;
}

void SnapshotWriter::write(const Framebuffer& screen) {
  // Set before the attempt, so that a failed picture is not tried again at the end.
  written_ = true;
  const std::vector<std::uint8_t>& png = pictures_.of(screen, scale_, error_);
  const int error_number = png.empty() ? 0 : write_output(path_, png, standard_output_);
  // A write that an end signal cut short drops the picture without failing the run.
  const bool failed_write = error_number != 0 && !interrupted_by_end_signal(error_number);
  if (failed_write) error_ = error_text(error_number);
  failed_ = png.empty() || failed_write;
}

}  // namespace platform
