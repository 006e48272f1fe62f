#pragma once

#include <string>

#include "platform/run/screen_observer.h"

namespace platform {

// One output of a run (a picture, a recording, the trace): an observer of the run's timeline
// that writes one output file (output_file.h) and ends as every output ends. One that goes
// without being closed is dropped: its file stays as it was.
class Output : public ScreenObserver {
 public:
  // Completes the output once the run has ended with `status`. False, with `error` saying why,
  // when it could not be written whole; its file is then as it was. One whose blocked write an
  // end signal cut short (interrupted_by_end_signal) is dropped as well, but that is no failure:
  // true, and the run ends as the signal asks.
  virtual bool close(int status, std::string& error) = 0;
};

}  // namespace platform
