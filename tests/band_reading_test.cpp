// Every caption of a demonstration, as the window's band draws it on the screens a lecturer
// meets, read back from the band's pixels: whole, in letters as large as the picture's text.
#ifdef CANAL_HAVE_WINDOW

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/palette.h"
#include "platform/core/picture_fit.h"
#include "platform/host/caption_band.h"
#include "platform/run/captions.h"
#include "platform/run/screen_observer.h"
#include "tests/band_reader.h"
#include "tests/headless_machine.h"

namespace {

using platform::BandText;

// Every caption a run shows, in both languages, with and without a key waiting.
class CaptionCollector : public platform::ScreenObserver {
 public:
  CaptionCollector() { en_.set_language("en"); }
  void on_narration(std::uint64_t at_ms, const platform::Narration& narration) override {
    for (platform::Captions* captions : {&uk_, &en_}) {
      captions->take(narration, at_ms);
      for (const bool key_waiting : {false, true})
        texts.insert(captions->text(key_waiting));
    }
  }
  void on_advance(std::uint64_t, std::uint64_t, const platform::Framebuffer&) override {}
  void on_end(std::uint64_t, const platform::Framebuffer&) override {}

  std::set<std::string> texts;

 private:
  platform::Captions uk_;
  platform::Captions en_;
};

// `text` with every digit a 0: captions that differ only in their digits (a pass's number, a
// time) take the same cells and break into the same lines, so one of them stands for all.
std::string digits_as_zeros(std::string text) {
  for (char& c : text) {
    if (c >= '0' && c <= '9') c = '0';
  }
  return text;
}

// Every caption of two minutes of each flow class, one of each shape.
std::vector<std::string> captions_of_every_flow_class() {
  std::map<std::string, std::string> by_shape;
  for (const char* keys : {"\\r20\\r", "\\r26\\r", "\\r28\\r"}) {
    canal_test::HeadlessMachine run(keys, 120000);
    CaptionCollector collector;
    run.session.add_observer(collector);
    run.run_program();
    for (const std::string& text : collector.texts)
      by_shape.emplace(digits_as_zeros(text), text);
  }
  std::vector<std::string> all;
  for (const auto& [shape, text] : by_shape)
    all.push_back(text);
  return all;
}

// The longest state the band shows under a caption: paused, where and how to go on.
std::vector<std::string> states() {
  std::vector<std::string> out;
  for (const char* language : {"uk"}) {
    platform::Indication paused;
    paused.paused = true;
    paused.where = "Paused at 12.8 s of pass 10";
    out.push_back(platform::band_text(paused, language).state);
  }
  return out;
}

struct Screen {
  const char* name;
  int width;
  int height;
  bool fullscreen;
};

// The band's lines read back in their colours.
std::vector<platform::BandLine> read_back(const canal_test::BandReader& band,
                                          const std::vector<platform::BandLine>& lines) {
  std::vector<platform::BandLine> read;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::uint32_t colour = platform::kPaletteRgb[lines[i].state ? 14 : 15];
    read.push_back({band.line(static_cast<int>(i), static_cast<int>(lines[i].codes.size()), colour),
                    lines[i].state});
  }
  return read;
}

// The band keeps room for the lines a text needs (as the window does: fit, then the lines at
// that fit's letters, then fit again), every letter reads back, and the letters are at least
// the picture's own text size.
TEST(BandReading, EveryCaptionIsDrawnWholeInLettersAsLargeAsThePicturesText) {
  const std::vector<std::string> captions = captions_of_every_flow_class();
  ASSERT_GT(captions.size(), 30u) << "the runs played through their passes";
  const Screen screens[] = {{"1024x768 full screen", 1024, 768, true},
                            {"1366x768 full screen", 1366, 768, true},
                            {"1920x1080 window at scale 2", 1280, 1040, false}};
  for (const Screen& screen : screens) {
    for (const std::string& caption : captions) {
      for (const std::string& state : states()) {
        const BandText text{caption, state};
        int lines = platform::kBandLinesAtLeast;
        platform::PictureFit fit;
        platform::BandLayout layout;
        std::vector<platform::BandLine> wanted;
        for (int round = 0; round < 4; ++round) {
          fit = platform::fit_picture(screen.width, screen.height, platform::PictureFilter::kAuto,
                                      lines);
          layout = platform::band_layout(screen.width, fit.text_scale, screen.fullscreen);
          wanted = platform::band_lines(text, layout.columns);
          if (static_cast<int>(wanted.size()) <= lines) break;
          lines = static_cast<int>(wanted.size());
        }
        SCOPED_TRACE(std::string(screen.name) + ": " + caption + " | " + state);
        ASSERT_LE(static_cast<int>(wanted.size()), lines);
        EXPECT_GE(fit.text_scale * platform::kScreenWidth, fit.picture.width - 1);
        EXPECT_LE(fit.band.top + fit.band.height, screen.height);
        const canal_test::BandReader band(text, layout, screen.width, lines);
        const auto read = read_back(band, wanted);
        for (std::size_t i = 0; i < wanted.size(); ++i)
          EXPECT_EQ(read[i].codes, canal_test::BandReader::look_alikes(wanted[i].codes))
              << "line " << i;
        std::vector<std::uint8_t> all;
        for (const platform::BandLine& line : wanted) {
          if (line.state) break;
          if (!all.empty()) all.push_back(' ');
          all.insert(all.end(), line.codes.begin(), line.codes.end());
        }
        EXPECT_EQ(all, platform::band_codes(caption)) << "the caption's lines hold all of it";
      }
    }
  }
}

}  // namespace

#endif
