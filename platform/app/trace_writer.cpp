/*
 * Turns narrations into JSON lines as they arrive and finishes with an end line. The status is not
 * known yet when on_end() runs, so that only stores the time; TraceFile::close() later passes the
 * status to write_end(), which uses both.
 */
#include "platform/app/trace_writer.h"

#include <ostream>

#include "platform/run/captions.h"

namespace platform {
void TraceWriter::on_advance(std::uint64_t, std::uint64_t, const Framebuffer&) {}

void TraceWriter::begin_line(std::uint64_t at_ms) {
  out_ << "{\"ms\":" << at_ms;
  if (run_ != 0) out_ << ",\"run\":" << run_;
}

void TraceWriter::on_narration(std::uint64_t at_ms, const Narration& n) {
  begin_line(at_ms);
  out_ << ",\"event\":\"" << name_of(n.kind) << '"';
  switch (n.kind) {
    case Narration::Kind::kDemonstration:
      out_ << ",\"q\":" << q_text(n.q) << ",\"class\":\"" << name_of(n.flow) << '"';
      break;
    case Narration::Kind::kPass:
      out_ << ",\"n\":" << n.pass;
      break;
    case Narration::Kind::kStep:
      out_ << ",\"step\":\"" << name_of(n.step) << '"';
      // A gate of 0 stands for no gate, and the reach is written instead.
      if (n.gate != 0) {
        out_ << ",\"gate\":" << n.gate;
      } else {
        out_ << ",\"reach\":\"" << name_of(n.reach) << '"';
      }
      break;
    default:
      break;
  }
  out_ << "}\n";
}

void TraceWriter::on_end(std::uint64_t end_ms, const Framebuffer&) {
  end_ms_ = end_ms;
}

void TraceWriter::write_end(int status) {
  if (ended_) return;
  ended_ = true;
  begin_line(end_ms_);
  out_ << ",\"event\":\"end\",\"status\":" << status << "}\n";
  out_.flush();
}

bool TraceFile::close(int status, std::string& error) {
  // The end line has to be written before the commit to be part of the file.
  writer_.write_end(status);
  const int error_number = file_->commit();
  // After an end signal the error stays untouched and the close counts as a success, so RunOutputs
  // reports nothing.
  if (error_number == 0 || interrupted_by_end_signal(error_number)) return true;
  error = error_text(error_number);
  return false;
}

}  // namespace platform
