#include "platform/app/snapshot_writer.h"

#include <ostream>

#include "platform/app/output_file.h"
#include "platform/app/png_writer.h"

namespace platform {

SnapshotWriter::SnapshotWriter(std::vector<SnapshotRequest> requests, int scale,
                               std::ostream& standard_output, std::ostream& err)
    : pending_(std::move(requests)), scale_(scale), standard_output_(standard_output), err_(err) {}

void SnapshotWriter::on_advance(std::uint64_t from_ms, std::uint64_t to_ms,
                                const Framebuffer& screen) {
  std::vector<std::uint8_t> png;
  std::string error;
  std::erase_if(pending_, [&](const SnapshotRequest& request) {
    const bool due = request.at_ms && *request.at_ms >= from_ms && *request.at_ms < to_ms;
    if (!due) return false;
    if (png.empty() && error.empty()) png = encode_png(screen, error, scale_);
    write(png, error, request);
    return true;
  });
}

void SnapshotWriter::on_end(std::uint64_t /*end_ms*/, const Framebuffer& screen) {
  if (pending_.empty()) return;
  std::string error;
  const std::vector<std::uint8_t> png = encode_png(screen, error, scale_);
  for (const SnapshotRequest& request : pending_)
    write(png, error, request);
  pending_.clear();
}

void SnapshotWriter::write(const std::vector<std::uint8_t>& png, const std::string& png_error,
                           const SnapshotRequest& request) {
  if (png.empty()) return fail(request, png_error);
  const int error_number = write_output(request.path, png, standard_output_);
  if (error_number != 0 && !interrupted_by_end_signal(error_number)) {
    fail(request, error_text(error_number));
  }
}

void SnapshotWriter::fail(const SnapshotRequest& request, const std::string& reason) {
  ok_ = false;
  err_ << "canal: " << cannot_write(request.path, reason) << '\n';
}

}  // namespace platform
