/*
 * Maps each output option to two functions: one reads the option's value into an OutputRequest,
 * the other opens an Output from that request. Reading only parses text, so a bad value is
 * reported before an output is opened. Opening for recordings and traces goes through one helper
 * that turns an errno into text, and the opened file then passes to the encoder or writer, which
 * owns it. Callers get views of one constant table, valid for the whole run.
 */
#include "platform/app/output_list.h"

#include "platform/app/frame_recorder.h"
#include "platform/app/gif_encoder.h"
#include "platform/app/output_file.h"
#include "platform/app/snapshot_writer.h"
#include "platform/app/trace_writer.h"

namespace platform {
namespace {

std::optional<std::string> read_path(std::string_view value, OutputRequest& request) {
  request.path = std::string(value);
  return std::nullopt;
}

// MS:FILE or end:FILE.
std::optional<std::string> read_snapshot(std::string_view value, OutputRequest& request) {
  // The first colon splits the value, so a path may hold more of them: "1500:a:b.png" gives 1500
  // ms and the path "a:b.png".
  const std::size_t colon = value.find(':');
  if (colon == std::string_view::npos || colon + 1 == value.size()) {
    return "--snapshot needs MS:FILE.png or end:FILE.png";
  }
  request.path = std::string(value.substr(colon + 1));
  const std::string_view when = value.substr(0, colon);
  // Leaves at_ms as it came, so the request must arrive without a time for "end" to mean one.
  if (when == "end") return std::nullopt;
  request.at_ms = parse_whole_number(when);
  if (!request.at_ms) return "--snapshot: bad time '" + std::string(when) + "'";
  return std::nullopt;
}

std::unique_ptr<OutputFile> open_file(const OutputRequest& request, const OutputContext& context,
                                      std::string& error) {
  int error_number = 0;
  auto file = OutputFile::open(request.path, context.standard_output, error_number);
  // An empty text can go with a null file, so callers must test the pointer, not `error`.
  if (!file) error = interrupted_by_end_signal(error_number) ? "" : error_text(error_number);
  return file;
}

std::unique_ptr<Output> open_snapshot(const OutputRequest& request, const OutputContext& context,
                                      std::string& /*error*/) {
  // The picture's file is opened when it is written.
  return std::make_unique<SnapshotWriter>(request.at_ms, request.path, context.command.image_scale,
                                          context.standard_output, context.pictures);
}

// A recording of the run's frames, each timed as it stood, in the format of `Encoder`.
template <class Encoder>
std::unique_ptr<Output> open_recording(const OutputRequest& request, const OutputContext& context,
                                       std::string& error) {
  const CommandLine& command = context.command;
  auto file = open_file(request, context, error);
  // When the file did not open, the encoder is skipped and `error` keeps open_file's reason.
  auto encoder = file ? Encoder::open(std::move(file), command.image_scale, error) : nullptr;
  if (!encoder) return nullptr;
  const RecordingOptions options{command.speed, command.record_from_ms, command.record_to_ms,
                                 command.image_scale};
  return std::make_unique<FrameRecorder>(std::move(encoder), options);
}

std::unique_ptr<Output> open_trace(const OutputRequest& request, const OutputContext& context,
                                   std::string& error) {
  auto file = open_file(request, context, error);
  if (!file) return nullptr;
  return std::make_unique<TraceFile>(std::move(file));
}

// Traits left out of a row are false.
constexpr OutputKind kOutputKinds[] = {
    {"--snapshot", read_snapshot, open_snapshot, {.repeatable = true, .headless_only = true}},
    {"--record", read_path, open_recording<GifEncoder>, {.recording = true}},
    {"--trace", read_path, open_trace, {}},
};

}  // namespace

std::span<const OutputKind> output_kinds() {
  return kOutputKinds;
}

const OutputKind* output_kind(std::string_view option) {
  for (const OutputKind& kind : kOutputKinds) {
    if (kind.option == option) return &kind;
  }
  return nullptr;
}

}  // namespace platform
