#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <vector>

namespace platform {

// Key codes waiting to be read, oldest first. A key without a character is two codes, 0 and
// then its scan code, pushed together.
class KeyQueue {
 public:
  void push(std::uint8_t code) { codes_.push_back(code); }
  void push(std::initializer_list<std::uint8_t> codes) {
    codes_.insert(codes_.end(), codes.begin(), codes.end());
  }
  bool empty() const { return codes_.empty(); }
  std::size_t size() const { return codes_.size(); }
  // The codes waiting, oldest first, and the queue made of such codes again.
  std::vector<std::uint8_t> codes() const { return {codes_.begin(), codes_.end()}; }
  explicit KeyQueue(const std::vector<std::uint8_t>& codes = {}) {
    for (const std::uint8_t code : codes)
      codes_.push_back(code);
  }
  // Precondition: !empty().
  std::uint8_t pop() {
    const std::uint8_t code = codes_.front();
    codes_.pop_front();
    return code;
  }

 private:
  std::deque<std::uint8_t> codes_;
};

}  // namespace platform
