#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/frame_recorder.h"
#include "platform/app/output_file.h"

struct GifFileType;

namespace platform {

// A recording as a looping GIF89a with the 16-colour palette: each frame stores only the
// rectangle that differs from the frame before, each pixel a scale x scale square. A delay
// longer than a GIF holds goes on in unchanged one-pixel frames; a recording of more than 20
// years fails. A recording of `panels` screens side by side is 640 * panels pixels wide.
class GifEncoder : public FrameEncoder {
 public:
  // Encodes into `file`, which takes the recording when it is finished. Returns nothing and sets
  // `error` on failure. Throws std::bad_alloc when memory cannot be had, leaving nothing open.
  static std::unique_ptr<GifEncoder> open(std::unique_ptr<OutputFile> file, int scale,
                                          std::string& error, int panels = 1);
  // A recording that has not been finished is dropped, its file left as it was.
  ~GifEncoder() override;

  void add_frame(const Framebuffer& picture, std::uint64_t delay_cs) override;
  void add_panels(Panels pictures, std::uint64_t delay_cs) override;
  bool finish(std::string& error) override;

 private:
  GifEncoder(std::unique_ptr<OutputFile> file, int scale, int panels);
  void write_delay(std::uint16_t delay_cs);
  // `area` in the coordinates of the panels side by side.
  void write_rectangle(Panels pictures, const Rect& area);
  // What differs between `pictures` and what is shown, in those coordinates.
  Rect changed_area(Panels pictures) const;
  // Ends the GIF stream; `complete` puts the file in place, else it is dropped.
  void close(bool complete);

  GifFileType* gif_ = nullptr;  // open from open() until the recording ends
  std::unique_ptr<OutputFile> file_;
  int scale_;
  std::vector<unsigned char> row_;  // a row of the panels' pixels, for more than one panel
  std::vector<unsigned char> scaled_row_;
  PanelCopies shown_;  // what a viewer sees after the frames written so far
  bool failed_ = false;
  bool interrupted_ = false;       // the failure was a blocked write that an end signal cut short
  std::uint64_t recorded_cs_ = 0;  // the delays written so far
  std::string error_;
};

}  // namespace platform
