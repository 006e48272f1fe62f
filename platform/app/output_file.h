#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace platform {

// Where an output named on the command line goes.
struct OutputTarget {
  enum class Kind {
    kStandardOutput,  // "-"
    kFile,            // a regular file or a new name: replaced whole through a temporary file
    kDirect,          // a device or a FIFO: written as it is
  };
  Kind kind = Kind::kFile;
  // The real directory and the name in it, symbolic links followed to the file they name (one
  // that does not exist yet included); "-" as given.
  std::string path;
  // The file's device and inode when it exists (for "-", what the standard output is open on),
  // so that two names of one file are known as one.
  bool exists = false;
  unsigned long long device = 0;
  unsigned long long inode = 0;

  // Whether two targets are one file: the same resolved name, or the same existing file.
  bool same_file(const OutputTarget& other) const;
};

// Finds where `name` would be written, without writing or creating anything. Returns 0, or the
// errno of why it cannot be written: a missing or unwritable directory (of the file a link
// names too), a name that is a directory, a file or device without write permission.
int resolve_output(const std::string& name, OutputTarget& target);

// How long a pipe, FIFO or device may keep a write waiting once the run is asked to end: a
// reader that still reads gets the end of the output, one that stopped does not hold the run.
inline constexpr int kEndingWaitMs = 1000;
// The environment variable that shortens kEndingWaitMs, for the tests: they end blocked runs
// by the dozen and would otherwise spend most of their time in that wait. A test script reaches
// the program only through its environment, hence a variable; it is no option of the command
// line, because a user has no reason to change the wait.
inline constexpr const char* kEndingWaitVariable = "CANAL_ENDING_WAIT_MS";
// The wait that a value of kEndingWaitVariable asks for: a whole number of milliseconds below
// kEndingWaitMs; kEndingWaitMs for no value or any other (longer, negative, not a number).
int ending_wait_ms_from(const char* text);

// Whether a failure with `error_number` is a blocked open or write (a FIFO nobody opens, a pipe
// nobody reads) that an end signal cut short (end_signals.h). Such an output is dropped without
// a word: the run ends as the signal asks, its other outputs finished.
bool interrupted_by_end_signal(int error_number);

// One output, written whole or not at all. A file is written to a temporary file beside it
// (created exclusively, mode 0666 less the umask) that replaces it only on commit, after
// everything is written and on the disk; a device or a FIFO is written directly; "-" goes to
// the standard output stream given. Writes are buffered and their first failure is kept for
// commit. Nothing is ever removed that this did not create. A device, a FIFO or the standard
// output that blocks gives up when an end signal comes (interrupted_by_end_signal); a file
// never does. Memory that cannot be had is the failure ENOMEM, like any other.
class OutputFile {
 public:
  // Opens `name`; nothing, with `error_number` set, when it cannot be written.
  static std::unique_ptr<OutputFile> open(const std::string& name, std::ostream& standard_output,
                                          int& error_number);
  // An output not committed is dropped: its temporary file goes and the target stays as it was.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(const void* data, std::size_t size);
  // 0 while every write has succeeded, else the errno of the first failure.
  int error() const { return error_; }
  // Completes the output: writes out the buffer, syncs and closes the file, and puts it in place
  // of the target. Returns 0, or the errno of the first failure, the target then as it was.
  int commit();
  // As commit, but only under a name that no file has: EEXIST when one has appeared meanwhile.
  int commit_new();
  const std::string& name() const { return name_; }

 private:
  OutputFile(std::string name, OutputTarget target, std::ostream& standard_output);
  int open_target();
  int create_temporary();
  // Whether a blocked write may give up for an end signal: all but a file's.
  bool interruptible() const { return target_.kind != OutputTarget::Kind::kFile; }
  void flush_buffer();
  void keep_error(int error_number);
  void close_file();
  int finish_writing();
  int complete(bool replace);
  // Puts the temporary file in place of the target; `replace` false refuses an existing file.
  int publish(bool replace);
  void remove_temporary();

  std::string name_;
  OutputTarget target_;
  std::ostream& standard_output_;
  int fd_ = -1;
  std::string temporary_;  // the temporary file this created, until it is renamed or removed
  std::vector<char> buffer_;
  int error_ = 0;
  bool done_ = false;
};

// Passes what a stream writes on to an output file, which keeps the buffer.
class OutputFileBuffer : public std::streambuf {
 public:
  explicit OutputFileBuffer(OutputFile& file) : file_(file) {}

 private:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize size) override;

  OutputFile& file_;
};

// An output file as a text stream, for writers that format with <<.
class OutputFileStream : public std::ostream {
 public:
  explicit OutputFileStream(OutputFile& file) : std::ostream(nullptr), buffer_(file) {
    rdbuf(&buffer_);
  }

 private:
  OutputFileBuffer buffer_;
};

// Writes `bytes` as the whole of output `name`, through open and commit; `only_new` commits as
// commit_new does. Returns 0, or the errno of the first failure, the target then as it was.
int write_output(const std::string& name, const std::vector<std::uint8_t>& bytes,
                 std::ostream& standard_output, bool only_new = false);

// The reason for an errno, as the C library says it.
std::string error_text(int error_number);

// Why `stream` failed: the first error its buffer kept when it is a DescriptorBuffer, else errno
// when set, else EIO.
int stream_error(const std::ostream& stream);

// The process's standard output as a stream buffer on its descriptor: fully buffered, or line by
// line when `line_buffered` (a terminal). Keeps the errno of its first failed write, so that the
// reason survives whoever flushes it first (a stream tied to it among them), and takes nothing
// after it. Writes out what is left when it goes.
class DescriptorBuffer : public std::streambuf {
 public:
  DescriptorBuffer(int fd, bool line_buffered);
  ~DescriptorBuffer() override;
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

  // 0 while every write has succeeded, else the errno of the first failure.
  int error() const { return error_; }

 private:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize size) override;
  int sync() override;
  // Writes out the buffer; false once a write has failed.
  bool write_out();

  int fd_;
  bool line_buffered_;
  std::vector<char> buffer_;
  int error_ = 0;
};

// "cannot write NAME: REASON", the name "-" said as the standard output.
std::string cannot_write(const std::string& name, const std::string& reason);

}  // namespace platform
