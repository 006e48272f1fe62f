#include "platform/app/gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>
#include <new>

#include "platform/core/palette.h"

namespace platform {
namespace {

constexpr std::uint64_t kLastFrameCs = 100;
constexpr std::uint64_t kLongestDelayCs = 0xFFFF;

// giflib's output: into the recorder's file, which keeps the first failure. A failed file takes
// nothing more, so that giflib stops with an error too.
int write_to_file(GifFileType* gif, const GifByteType* bytes, int size) {
  auto* file = static_cast<OutputFile*>(gif->UserData);
  file->write(bytes, static_cast<std::size_t>(size));
  return file->error() == 0 ? size : 0;
}

bool same_picture(const Framebuffer& a, const Framebuffer& b) {
  return std::memcmp(a.data(), b.data(), kScreenWidth * kScreenHeight) == 0;
}

ColorMapObject* make_palette() {
  ColorMapObject* map = GifMakeMapObject(kColourCount, nullptr);
  if (map == nullptr) return nullptr;
  const auto colours = palette_colours();
  for (int i = 0; i < kColourCount; ++i) {
    const Rgb colour = colours[static_cast<std::size_t>(i)];
    map->Colors[i] = {colour.r, colour.g, colour.b};
  }
  return map;
}

// The screen header, the palette and the extension that makes viewers loop forever.
bool write_header(GifFileType* gif, int scale) {
  EGifSetGifVersion(gif, true);
  ColorMapObject* palette = make_palette();
  const bool ok =
      palette != nullptr &&
      EGifPutScreenDesc(gif, kScreenWidth * scale, kScreenHeight * scale, 4, 0, palette) == GIF_OK;
  GifFreeMapObject(palette);
  if (!ok) return false;
  static const GifByteType kLoopForever[] = {1, 0, 0};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
         EGifPutExtensionBlock(gif, 3, kLoopForever) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
}

}  // namespace

std::unique_ptr<GifRecorder> GifRecorder::create(std::unique_ptr<OutputFile> file,
                                                 const GifOptions& options, std::string& error) {
  std::unique_ptr<GifRecorder> recorder;
  try {
    // Everything the recorder needs memory for comes first; its GIF is closed when it goes.
    recorder.reset(new GifRecorder(std::move(file), options));
  } catch (const std::bad_alloc&) {
    error = error_text(ENOMEM);
    return nullptr;
  }
  int gif_error = 0;
  recorder->gif_ = EGifOpen(recorder->file_.get(), write_to_file, &gif_error);
  if (recorder->gif_ == nullptr) {
    error = GifErrorString(gif_error);
    return nullptr;
  }
  if (!write_header(recorder->gif_, options.scale)) {
    const int file_error = recorder->file_->error();
    error = file_error != 0 ? error_text(file_error) : GifErrorString(recorder->gif_->Error);
    return nullptr;
  }
  return recorder;
}

std::unique_ptr<GifRecorder> GifRecorder::create(const std::string& path, const GifOptions& options,
                                                 std::string& error) {
  int error_number = 0;
  auto file = OutputFile::open(path, std::cout, error_number);
  if (!file) {
    error = error_text(error_number);
    return nullptr;
  }
  return create(std::move(file), options, error);
}

GifRecorder::GifRecorder(std::unique_ptr<OutputFile> file, const GifOptions& options)
    : file_(std::move(file)),
      options_(options),
      scaled_row_(static_cast<std::size_t>(kScreenWidth * options.scale)),
      shown_(std::make_unique<Framebuffer>()),
      pending_(std::make_unique<Framebuffer>()) {}

GifRecorder::~GifRecorder() {
  close(false);
}

void GifRecorder::on_advance(std::uint64_t from_ms, std::uint64_t to_ms,
                             const Framebuffer& screen) {
  if (gif_ == nullptr) return;  // ended at its own time
  const std::uint64_t first_ms = options_.from_ms.value_or(0);
  if (to_ms <= first_ms) return;  // the recording has not begun
  from_ms = std::max(from_ms, first_ms);
  if (options_.to_ms && from_ms >= *options_.to_ms) {
    end_recording(*options_.to_ms, started_ ? *pending_ : screen);
    return;
  }
  if (!started_) {
    started_ = true;
    origin_ms_ = from_ms;
    begin_frame(from_ms, screen);
    return;
  }
  if (screen.revision() == seen_revision_) return;
  seen_revision_ = screen.revision();
  if (same_picture(screen, *pending_)) return;
  end_pending_frame(from_ms);
  begin_frame(from_ms, screen);
}

void GifRecorder::on_end(std::uint64_t end_ms, const Framebuffer& screen) {
  if (gif_ == nullptr) return;
  if (options_.to_ms && end_ms > *options_.to_ms && has_pending_) {
    end_recording(*options_.to_ms, *pending_);
    return;
  }
  end_recording(end_ms, screen);
}

void GifRecorder::end_recording(std::uint64_t end_ms, const Framebuffer& last) {
  if (!started_) origin_ms_ = end_ms;
  if (has_pending_) end_pending_frame(end_ms);
  write_frame(last, kLastFrameCs);
  close(true);
}

void GifRecorder::begin_frame(std::uint64_t at_ms, const Framebuffer& screen) {
  *pending_ = screen;
  pending_start_ms_ = at_ms;
  seen_revision_ = screen.revision();
  has_pending_ = true;
}

void GifRecorder::end_pending_frame(std::uint64_t end_ms) {
  // Delays are rounded on the running total, so that they add up to the time that passed.
  const double elapsed_cs = static_cast<double>(end_ms - origin_ms_) / options_.speed / 10.0;
  const auto end_cs = static_cast<std::int64_t>(std::llround(elapsed_cs));
  const std::int64_t delay_cs = end_cs - written_cs_;
  has_pending_ = false;
  if (delay_cs <= 0) return;  // stood for no time: the next frame carries its change
  written_cs_ = end_cs;
  write_frame(*pending_, static_cast<std::uint64_t>(delay_cs));
}

void GifRecorder::write_frame(const Framebuffer& picture, std::uint64_t delay_cs) {
  if (gif_ == nullptr || failed_) return;
  Rect changed = difference(picture, *shown_);
  if (changed.empty()) changed = {0, 0, 0, 0};  // unchanged: one pixel carries the delay
  // A delay longer than a GIF holds continues in unchanged one-pixel frames.
  write_delay(static_cast<std::uint16_t>(std::min(delay_cs, kLongestDelayCs)));
  write_rectangle(picture, changed);
  *shown_ = picture;
  for (delay_cs -= std::min(delay_cs, kLongestDelayCs); delay_cs > 0;
       delay_cs -= std::min(delay_cs, kLongestDelayCs)) {
    write_delay(static_cast<std::uint16_t>(std::min(delay_cs, kLongestDelayCs)));
    write_rectangle(picture, {0, 0, 0, 0});
  }
}

void GifRecorder::write_delay(std::uint16_t delay_cs) {
  // Graphics control: leave the frame in place, then the delay, no transparency.
  const GifByteType control[4] = {0x04, static_cast<GifByteType>(delay_cs & 0xFF),
                                  static_cast<GifByteType>(delay_cs >> 8), 0};
  failed_ |= EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, control) != GIF_OK;
}

// Writes the rectangle, each pixel a scale x scale square.
void GifRecorder::write_rectangle(const Framebuffer& picture, const Rect& area) {
  const int scale = options_.scale;
  const int width = area.width();
  failed_ |= EGifPutImageDesc(gif_, area.left * scale, area.top * scale, width * scale,
                              area.height() * scale, false, nullptr) != GIF_OK;
  for (int y = area.top; y <= area.bottom && !failed_; ++y) {
    const std::uint8_t* in = picture.row(y) + area.left;
    for (int x = 0; x < width * scale; ++x)
      scaled_row_[static_cast<std::size_t>(x)] = in[x / scale];
    for (int copy = 0; copy < scale && !failed_; ++copy)
      failed_ |= EGifPutLine(gif_, scaled_row_.data(), width * scale) != GIF_OK;
  }
}

void GifRecorder::close(bool complete) {
  if (gif_ == nullptr) return;
  const int encoding_error = gif_->Error;
  int close_error = 0;
  failed_ |= EGifCloseFile(gif_, &close_error) != GIF_OK;
  gif_ = nullptr;
  if (!complete) return;  // the file goes with the recorder, the target as it was
  if (!failed_) {
    if (const int error_number = file_->commit()) {
      failed_ = true;
      interrupted_ = interrupted_by_end_signal(error_number);
      error_ = error_text(error_number);
    }
    return;
  }
  // A write that failed is the cause of what giflib reports after it.
  interrupted_ = interrupted_by_end_signal(file_->error());
  error_ = file_->error() != 0 ? error_text(file_->error())
                               : GifErrorString(encoding_error != 0 ? encoding_error : close_error);
  file_.reset();
}

}  // namespace platform
