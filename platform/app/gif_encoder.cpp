#include "platform/app/gif_encoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <string>

#include "platform/app/pixel_scale.h"
#include "platform/core/palette.h"

namespace platform {
namespace {

constexpr std::uint64_t kLongestDelayCs = 0xFFFF;
// The longest recording written: some million frames of the longest delay, 23 MB. A longer one
// (a key script that waits for ages) fails with a message rather than fill the disk.
constexpr int kLongestRecordingYears = 20;
constexpr std::uint64_t kLongestRecordingCs =
    std::uint64_t{kLongestRecordingYears} * 36525 * 24 * 60 * 60;  // 365.25 days, in hundredths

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
bool write_header(GifFileType* gif, int scale, int panels) {
  EGifSetGifVersion(gif, true);
  ColorMapObject* palette = make_palette();
  const bool ok =
      palette != nullptr && EGifPutScreenDesc(gif, kScreenWidth * panels * scale,
                                              kScreenHeight * scale, 4, 0, palette) == GIF_OK;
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
                                             std::string& error, int panels) {
  // The encoder's own memory comes first, so that the GIF is never left open: it closes when the
  // encoder goes.
  std::unique_ptr<GifEncoder> encoder(new GifEncoder(std::move(file), scale, panels));
  int gif_error = 0;
  encoder->gif_ = EGifOpen(encoder->file_.get(), write_to_file, &gif_error);
  if (encoder->gif_ == nullptr) {
    error = GifErrorString(gif_error);
    return nullptr;
  }
  if (!write_header(encoder->gif_, scale, panels)) {
    const int file_error = encoder->file_->error();
    error = file_error != 0 ? error_text(file_error) : GifErrorString(encoder->gif_->Error);
    return nullptr;
  }
  return encoder;
}

GifEncoder::GifEncoder(std::unique_ptr<OutputFile> file, int scale, int panels)
    : file_(std::move(file)),
      scale_(scale),
      row_(panels > 1 ? static_cast<std::size_t>(kScreenWidth * panels) : 0),
      scaled_row_(static_cast<std::size_t>(kScreenWidth * panels * scale)),
      shown_(static_cast<std::size_t>(panels)) {}

GifEncoder::~GifEncoder() {
  close(false);
}

void GifEncoder::add_frame(const Framebuffer& picture, std::uint64_t delay_cs) {
  const Framebuffer* const one[] = {&picture};
  add_panels(one, delay_cs);
}

void GifEncoder::add_panels(Panels picture, std::uint64_t delay_cs) {
  if (gif_ == nullptr || failed_) return;
  if (delay_cs > kLongestRecordingCs - recorded_cs_) {
    failed_ = true;
    error_ =
        "the recording would last more than " + std::to_string(kLongestRecordingYears) + " years";
    return;
  }
  recorded_cs_ += delay_cs;
  Rect changed = changed_area(picture);
  if (changed.empty()) changed = {0, 0, 0, 0};  // unchanged: one pixel carries the delay
  // A delay longer than a GIF holds continues in unchanged one-pixel frames.
  write_delay(static_cast<std::uint16_t>(std::min(delay_cs, kLongestDelayCs)));
  write_rectangle(picture, changed);
  shown_.assign(picture);
  for (delay_cs -= std::min(delay_cs, kLongestDelayCs); delay_cs > 0 && !failed_;
       delay_cs -= std::min(delay_cs, kLongestDelayCs)) {
    write_delay(static_cast<std::uint16_t>(std::min(delay_cs, kLongestDelayCs)));
    write_rectangle(picture, {0, 0, 0, 0});
  }
}

bool GifEncoder::finish(std::string& error) {
  close(true);
  if (failed_ && !interrupted_) error = error_;
  return !failed_ || interrupted_;
}

void GifEncoder::write_delay(std::uint16_t delay_cs) {
  // Graphics control: leave the frame in place, then the delay, no transparency.
  const GifByteType control[4] = {0x04, static_cast<GifByteType>(delay_cs & 0xFF),
                                  static_cast<GifByteType>(delay_cs >> 8), 0};
  failed_ |= EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, control) != GIF_OK;
}

Rect GifEncoder::changed_area(Panels pictures) const {
  Rect changed;
  for (std::size_t panel = 0; panel < pictures.size(); ++panel) {
    const Rect part = difference(*pictures[panel], shown_[panel]);
    if (part.empty()) continue;
    const int left = static_cast<int>(panel) * kScreenWidth;
    changed.add(part.top, left + part.left, left + part.right);
    changed.add(part.bottom, left + part.left, left + part.right);
  }
  return changed;
}

// Writes the rectangle, each pixel a scale x scale square.
void GifEncoder::write_rectangle(Panels pictures, const Rect& area) {
  const int width = area.width();
  failed_ |= EGifPutImageDesc(gif_, area.left * scale_, area.top * scale_, width * scale_,
                              area.height() * scale_, false, nullptr) != GIF_OK;
  for (int y = area.top; y <= area.bottom && !failed_; ++y) {
    const std::uint8_t* row = pictures.front()->row(y);
    if (pictures.size() > 1) {
      for (std::size_t panel = 0; panel < pictures.size(); ++panel) {
        std::copy_n(pictures[panel]->row(y), kScreenWidth,
                    row_.begin() + static_cast<std::ptrdiff_t>(panel * kScreenWidth));
      }
      row = row_.data();
    }
    enlarge_row(row + area.left, width, scale_, scaled_row_.data());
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
      interrupted_ = interrupted_by_end_signal(error_number);
      error_ = error_text(error_number);
    }
    return;
  }
  // A write that failed is the cause of what giflib reports after it.
  interrupted_ = interrupted_by_end_signal(file_->error());
  if (error_.empty()) {  // else the encoder's own reason
    error_ = file_->error() != 0
                 ? error_text(file_->error())
                 : GifErrorString(encoding_error != 0 ? encoding_error : close_error);
  }
  file_.reset();
}

}  // namespace platform
