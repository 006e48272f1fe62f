#include "platform/app/gif_encoder.h"

#include <gif_lib.h>

#include <algorithm>

#include "platform/app/pixel_scale.h"
#include "platform/core/palette.h"

namespace platform {
namespace {

constexpr std::uint32_t kLongestDelayCs = 0xFFFF;

// giflib's output: into the encoder's file, which keeps the first failure. A failed file takes
// nothing more, so that giflib stops with an error too.
int write_to_file(GifFileType* gif, const GifByteType* bytes, int size) {
  auto* file = static_cast<OutputFile*>(gif->UserData);
  file->write(bytes, static_cast<std::size_t>(size));
  return file->error() == 0 ? size : 0;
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

std::unique_ptr<GifEncoder> GifEncoder::open(std::unique_ptr<OutputFile> file, int scale,
                                             std::string& error) {
  int gif_error = 0;
  GifFileType* gif = EGifOpen(file.get(), write_to_file, &gif_error);
  if (gif == nullptr) {
    error = GifErrorString(gif_error);
    return nullptr;
  }
  if (!write_header(gif, scale)) {
    error = file->error() != 0 ? error_text(file->error()) : GifErrorString(gif->Error);
    EGifCloseFile(gif, &gif_error);
    return nullptr;
  }
  return std::unique_ptr<GifEncoder>(new GifEncoder(gif, std::move(file), scale));
}

GifEncoder::GifEncoder(GifFileType* gif, std::unique_ptr<OutputFile> file, int scale)
    : gif_(gif),
      file_(std::move(file)),
      scale_(scale),
      scaled_row_(static_cast<std::size_t>(kScreenWidth * scale)),
      shown_(std::make_unique<Framebuffer>()) {}

GifEncoder::~GifEncoder() {
  close(false);
}

void GifEncoder::add_frame(const Framebuffer& picture, std::uint32_t delay_cs) {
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

bool GifEncoder::finish(std::string& error) {
  close(true);
  if (failed_) error = error_;
  return !failed_;
}

void GifEncoder::write_delay(std::uint16_t delay_cs) {
  // Graphics control: leave the frame in place, then the delay, no transparency.
  const GifByteType control[4] = {0x04, static_cast<GifByteType>(delay_cs & 0xFF),
                                  static_cast<GifByteType>(delay_cs >> 8), 0};
  failed_ |= EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, control) != GIF_OK;
}

// Writes the rectangle, each pixel a scale x scale square.
void GifEncoder::write_rectangle(const Framebuffer& picture, const Rect& area) {
  const int width = area.width();
  failed_ |= EGifPutImageDesc(gif_, area.left * scale_, area.top * scale_, width * scale_,
                              area.height() * scale_, false, nullptr) != GIF_OK;
  for (int y = area.top; y <= area.bottom && !failed_; ++y) {
    enlarge_row(picture.row(y) + area.left, width, scale_, scaled_row_.data());
    for (int copy = 0; copy < scale_ && !failed_; ++copy)
      failed_ |= EGifPutLine(gif_, scaled_row_.data(), width * scale_) != GIF_OK;
  }
}

void GifEncoder::close(bool complete) {
  if (gif_ == nullptr) return;
  const int encoding_error = gif_->Error;
  int close_error = 0;
  failed_ |= EGifCloseFile(gif_, &close_error) != GIF_OK;
  gif_ = nullptr;
  if (!complete) return;  // the file goes with the encoder, the target as it was
  if (!failed_) {
    if (const int error_number = file_->commit()) {
      failed_ = true;
      error_ = error_text(error_number);
    }
    return;
  }
  // A write that failed is the cause of what giflib reports after it.
  error_ = file_->error() != 0 ? error_text(file_->error())
                               : GifErrorString(encoding_error != 0 ? encoding_error : close_error);
  file_.reset();
}

}  // namespace platform
