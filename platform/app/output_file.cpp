#include "platform/app/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>

#include "platform/run/end_signals.h"

namespace platform {
namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;
constexpr int kMostTemporaryTries = 100;
// Keeps the temporary file's name within the file system's limit of 255 bytes.
constexpr std::size_t kMostNameBytesInTemporary = 200;
// As many links as the kernel follows in one path before it says ELOOP.
constexpr int kMostLinks = 40;

// How often an open of a FIFO looks for a reader.
constexpr int kReaderLookMs = 10;

// The wait for room after an end signal: kEndingWaitMs, or shorter where the tests ask.
int ending_wait_ms() {
  return ending_wait_ms_from(std::getenv(kEndingWaitVariable));
}

// Waits until `fd` takes PIPE_BUF bytes without blocking, which a pipe with room does. Until
// the run is asked to end that is as long as it takes; then ending_wait_ms() at most, and another
// signal in that time is one more request to end. Returns 0, or EINTR when it gave up.
int await_room(int fd) {
  while (requested_end_signal() == 0) {
    if (wait_unless_ending(fd, POLLOUT, -1) > 0) return 0;
    if (errno != EINTR) return errno;
  }
  pollfd wanted{fd, POLLOUT, 0};
  return ::poll(&wanted, 1, ending_wait_ms()) > 0 ? 0 : EINTR;
}

// Writes all of `data`. A signal that interrupts the write is retried, unless the target may
// block for ever (`interruptible`: a pipe, a FIFO, a device) and the signal asks the run to end.
// Such a target is written in pieces of PIPE_BUF bytes, each once it has room (await_room), so
// that no write blocks after the run is asked to end, however late the signal came.
int write_all(int fd, const char* data, std::size_t size, bool interruptible) {
  while (size > 0) {
    std::size_t piece = size;
    if (interruptible) {
      if (const int error_number = await_room(fd)) return error_number;
      piece = std::min<std::size_t>(size, PIPE_BUF);
    }
    const ssize_t written = ::write(fd, data, piece);
    if (written < 0) {
      if (errno == EINTR && !(interruptible && requested_end_signal() != 0)) continue;
      return errno;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

bool is_fifo(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// Opens a FIFO or a device for writing. The open itself never blocks: a FIFO with no reader is
// looked at again every kReaderLookMs, until it has one or the run is asked to end (EINTR).
int open_direct(const std::string& path, int& fd) {
  constexpr int kFlags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  const bool fifo = is_fifo(path);
  while ((fd = ::open(path.c_str(), kFlags)) < 0) {
    if (errno == EINTR && requested_end_signal() == 0) continue;
    if (!(fifo && errno == ENXIO)) return errno;
    if (wait_unless_ending(-1, 0, kReaderLookMs) < 0 && requested_end_signal() != 0) return EINTR;
  }
  // The description is this output's own: its writes wait again, as write_all expects.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return 0;
}

std::string real_path(const std::string& path, int& error_number) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) {
    error_number = errno;
    return {};
  }
  std::string result(resolved);
  std::free(resolved);
  error_number = 0;
  return result;
}

// Splits at the last slash into the directory ("." when none) and the name.
void split(const std::string& path, std::string& directory, std::string& base) {
  const std::size_t slash = path.rfind('/');
  directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  base = slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path a name stands for: a symbolic link is followed to the file it names, so that the
// link stays and that file is replaced. A link to a file that does not exist yet is followed by
// hand to the name of the file to create. Returns 0, or the errno of why the link cannot be
// followed.
int follow_links(const std::string& name, std::string& path) {
  path = name;
  struct stat info {};
  if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return 0;
  if (::stat(name.c_str(), &info) == 0) {
    int error_number = 0;
    const std::string resolved = real_path(name, error_number);
    // The kernel's own links to what has no path (/dev/stdout on a pipe) stay as they are.
    if (error_number == 0) path = resolved;
    return 0;
  }
  if (errno != ENOENT) return errno;
  for (int links = 0; ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode); ++links) {
    if (links == kMostLinks) return ELOOP;
    char target[PATH_MAX];
    const ssize_t size = ::readlink(path.c_str(), target, sizeof target);
    if (size < 0) return errno;
    if (static_cast<std::size_t>(size) == sizeof target) return ENAMETOOLONG;
    if (size == 0) return ENOENT;
    std::string directory;
    std::string base;
    split(path, directory, base);
    const std::string named(target, static_cast<std::size_t>(size));
    path = named.front() == '/' ? named : directory + "/" + named;
  }
  return 0;
}

int check_access(const std::string& path, int mode) {
  return ::access(path.c_str(), mode) == 0 ? 0 : errno;
}

// Classifies the resolved path and checks that it can be written.
int classify(const std::string& directory, OutputTarget& target) {
  struct stat info {};
  if (::stat(target.path.c_str(), &info) != 0) {
    if (errno != ENOENT) return errno;
    target.kind = OutputTarget::Kind::kFile;
    return check_access(directory, W_OK | X_OK);
  }
  if (S_ISDIR(info.st_mode)) return EISDIR;
  target.exists = true;
  target.device = info.st_dev;
  target.inode = info.st_ino;
  if (!S_ISREG(info.st_mode)) {
    target.kind = OutputTarget::Kind::kDirect;
    return check_access(target.path, W_OK);
  }
  target.kind = OutputTarget::Kind::kFile;
  if (const int error_number = check_access(target.path, W_OK)) return error_number;
  return check_access(directory, W_OK | X_OK);
}

// What the standard output is open on, so that another name of it is known as the same file.
void describe_standard_output(OutputTarget& target) {
  struct stat info {};
  if (::fstat(STDOUT_FILENO, &info) != 0) return;
  target.exists = true;
  target.device = info.st_dev;
  target.inode = info.st_ino;
}

}  // namespace

bool OutputTarget::same_file(const OutputTarget& other) const {
  if (path == other.path) return true;
  return exists && other.exists && device == other.device && inode == other.inode;
}

int resolve_output(const std::string& name, OutputTarget& target) {
  target = OutputTarget{};
  if (name == "-") {
    target.kind = OutputTarget::Kind::kStandardOutput;
    target.path = name;
    describe_standard_output(target);
    return 0;
  }
  if (name.empty()) return ENOENT;
  std::string path;
  if (const int error_number = follow_links(name, path)) return error_number;
  std::string directory;
  std::string base;
  split(path, directory, base);
  if (base.empty() || base == "." || base == "..") return EISDIR;
  int error_number = 0;
  const std::string real_directory = real_path(directory, error_number);
  if (error_number != 0) return error_number;
  target.path = real_directory + (real_directory.back() == '/' ? "" : "/") + base;
  return classify(real_directory, target);
}

OutputFileBuffer::int_type OutputFileBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  file_.write(&byte, 1);
  return file_.error() == 0 ? c : traits_type::eof();
}

std::streamsize OutputFileBuffer::xsputn(const char* text, std::streamsize size) {
  file_.write(text, static_cast<std::size_t>(size));
  return file_.error() == 0 ? size : 0;
}

int write_output(const std::string& name, const std::vector<std::uint8_t>& bytes,
                 std::ostream& standard_output, bool only_new) {
  int error_number = 0;
  const auto file = OutputFile::open(name, standard_output, error_number);
  if (!file) return error_number;
  file->write(bytes.data(), bytes.size());
  return only_new ? file->commit_new() : file->commit();
}

int ending_wait_ms_from(const char* text) {
  if (text == nullptr || *text == '\0') return kEndingWaitMs;
  char* end = nullptr;
  errno = 0;
  const long asked = std::strtol(text, &end, 10);
  const bool whole_number = errno == 0 && *end == '\0';
  return whole_number && asked >= 0 && asked < kEndingWaitMs ? static_cast<int>(asked)
                                                             : kEndingWaitMs;
}

bool interrupted_by_end_signal(int error_number) {
  return error_number == EINTR && requested_end_signal() != 0;
}

std::string error_text(int error_number) {
  return std::strerror(error_number);
}

int stream_error(const std::ostream& stream) {
  const auto* buffer = dynamic_cast<const DescriptorBuffer*>(stream.rdbuf());
  if (buffer != nullptr && buffer->error() != 0) return buffer->error();
  return errno != 0 ? errno : EIO;
}

std::string cannot_write(const std::string& name, const std::string& reason) {
  return "cannot write " + (name == "-" ? std::string("standard output") : name) + ": " + reason;
}

std::unique_ptr<OutputFile> OutputFile::open(const std::string& name, std::ostream& standard_output,
                                             int& error_number) {
  try {
    OutputTarget target;
    error_number = resolve_output(name, target);
    if (error_number != 0) return nullptr;
    std::unique_ptr<OutputFile> file(new OutputFile(name, std::move(target), standard_output));
    error_number = file->open_target();
    if (error_number != 0) return nullptr;
    return file;
  } catch (const std::bad_alloc&) {
    error_number = ENOMEM;
    return nullptr;
  }
}

OutputFile::OutputFile(std::string name, OutputTarget target, std::ostream& standard_output)
    : name_(std::move(name)), target_(std::move(target)), standard_output_(standard_output) {}

OutputFile::~OutputFile() {
  close_file();
  remove_temporary();
}

int OutputFile::open_target() {
  if (target_.kind == OutputTarget::Kind::kStandardOutput) return 0;
  buffer_.reserve(kBufferBytes);  // so that no write needs memory
  if (target_.kind == OutputTarget::Kind::kFile) return create_temporary();
  return open_direct(target_.path, fd_);
}

int OutputFile::create_temporary() {
  std::string directory;
  std::string base;
  split(target_.path, directory, base);
  const std::string stem = directory + (directory.back() == '/' ? "." : "/.") +
                           base.substr(0, kMostNameBytesInTemporary) + "." +
                           std::to_string(::getpid()) + "-";
  static int next_number = 0;
  for (int tries = 0; tries < kMostTemporaryTries; ++tries) {
    std::string candidate = stem + std::to_string(next_number++) + ".tmp";
    fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      temporary_ = std::move(candidate);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

void OutputFile::write(const void* data, std::size_t size) {
  if (error_ != 0 || done_ || size == 0) return;
  const auto* bytes = static_cast<const char*>(data);
  if (target_.kind == OutputTarget::Kind::kStandardOutput) {
    errno = 0;
    standard_output_.write(bytes, static_cast<std::streamsize>(size));
    if (!standard_output_) keep_error(stream_error(standard_output_));
    return;
  }
  if (buffer_.size() + size > kBufferBytes) flush_buffer();
  if (size >= kBufferBytes) {
    keep_error(write_all(fd_, bytes, size, interruptible()));
  } else {
    buffer_.insert(buffer_.end(), bytes, bytes + size);
  }
}

void OutputFile::flush_buffer() {
  if (buffer_.empty() || error_ != 0) return;
  keep_error(write_all(fd_, buffer_.data(), buffer_.size(), interruptible()));
  buffer_.clear();
}

void OutputFile::keep_error(int error_number) {
  if (error_ == 0) error_ = error_number;
}

void OutputFile::close_file() {
  if (fd_ < 0) return;
  // Linux releases the descriptor even when close fails, so it is never closed twice.
  if (::close(fd_) != 0 && errno != EINTR) keep_error(errno);
  fd_ = -1;
}

int OutputFile::finish_writing() {
  flush_buffer();
  if (target_.kind == OutputTarget::Kind::kStandardOutput) {
    errno = 0;
    standard_output_.flush();
    if (!standard_output_) keep_error(stream_error(standard_output_));
    return error_;
  }
  if (error_ == 0 && ::fsync(fd_) != 0) {
    // Devices and pipes have nothing to sync.
    const bool unsyncable = errno == EINVAL || errno == EROFS || errno == ENOTSUP;
    if (!(target_.kind == OutputTarget::Kind::kDirect && unsyncable)) keep_error(errno);
  }
  close_file();
  return error_;
}

int OutputFile::commit() {
  return complete(true);
}

int OutputFile::commit_new() {
  return complete(false);
}

int OutputFile::complete(bool replace) {
  if (done_) return error_;
  done_ = true;
  if (finish_writing() == 0 && target_.kind == OutputTarget::Kind::kFile) {
    keep_error(publish(replace));
  }
  if (error_ != 0) remove_temporary();
  return error_;
}

int OutputFile::publish(bool replace) {
  const char* target = target_.path.c_str();
  if (!replace) {
    // Claims the name first: rename would replace a file that appeared since the name was free.
    const int claim = ::open(target, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (claim < 0) return errno;
    ::close(claim);
  }
  if (::rename(temporary_.c_str(), target) != 0) {
    const int error_number = errno;
    if (!replace) ::unlink(target);  // the empty claim this made
    return error_number;
  }
  temporary_.clear();
  return 0;
}

void OutputFile::remove_temporary() {
  if (temporary_.empty()) return;
  ::unlink(temporary_.c_str());
  temporary_.clear();
}

DescriptorBuffer::DescriptorBuffer(int fd, bool line_buffered)
    : fd_(fd), line_buffered_(line_buffered), buffer_(kBufferBytes) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DescriptorBuffer::~DescriptorBuffer() {
  write_out();
}

bool DescriptorBuffer::write_out() {
  if (error_ == 0 && pptr() > pbase()) {
    error_ = write_all(fd_, pbase(), static_cast<std::size_t>(pptr() - pbase()), true);
  }
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return error_ == 0;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
  if (!write_out()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  if (line_buffered_ && traits_type::to_char_type(c) == '\n' && !write_out()) {
    return traits_type::eof();
  }
  return c;
}

std::streamsize DescriptorBuffer::xsputn(const char* text, std::streamsize size) {
  if (error_ != 0) return 0;
  const std::streamsize put = std::streambuf::xsputn(text, size);
  const bool line_ended =
      line_buffered_ && std::memchr(text, '\n', static_cast<std::size_t>(put)) != nullptr;
  if (line_ended && !write_out()) return 0;
  return error_ == 0 ? put : 0;
}

int DescriptorBuffer::sync() {
  return write_out() ? 0 : -1;
}

}  // namespace platform
