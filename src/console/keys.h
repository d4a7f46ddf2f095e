// Keys as the PC gives them: the key texts, and the keyboard's queue of pressed keys.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace dnasaver {

// What PollKey gives: nothing, one character, or character 0 and a scan code.
class KeyText {
 public:
  constexpr KeyText() = default;
  static constexpr KeyText Char(unsigned char c) { return KeyText(1, c, 0); }
  static constexpr KeyText Extended(unsigned char scan) { return KeyText(2, 0, scan); }

  constexpr bool empty() const { return size_ == 0; }
  constexpr int size() const { return size_; }
  constexpr unsigned char operator[](int i) const { return i == 0 ? first_ : second_; }
  constexpr bool operator==(const KeyText&) const = default;
  std::string str() const {
    std::string bytes;
    if (size_ > 0) bytes += static_cast<char>(first_);
    if (size_ > 1) bytes += static_cast<char>(second_);
    return bytes;
  }

 private:
  constexpr KeyText(std::uint8_t size, std::uint8_t first, std::uint8_t second)
      : size_(size), first_(first), second_(second) {}
  std::uint8_t size_ = 0;
  std::uint8_t first_ = 0;
  std::uint8_t second_ = 0;
};

inline constexpr KeyText kEscape = KeyText::Char(27);

// Keys as pressed, oldest first. Bounded like a keyboard buffer: a key arriving
// when it is full is dropped, so a huge paste cannot grow memory.
class KeyQueue {
 public:
  static constexpr int kCapacity = 32;

  // Counts every key press, kept or dropped: a press ends a sleep either way.
  void Push(KeyText key) {
    ++presses_;
    if (count_ == kCapacity) return;
    keys_[(head_ + count_) % kCapacity] = key;
    ++count_;
  }
  KeyText Take() {
    if (count_ == 0) return KeyText{};
    const KeyText key = keys_[head_];
    head_ = (head_ + 1) % kCapacity;
    --count_;
    return key;
  }
  bool empty() const { return count_ == 0; }
  int size() const { return count_; }
  std::uint64_t presses() const { return presses_; }

 private:
  std::array<KeyText, kCapacity> keys_{};
  int head_ = 0;
  int count_ = 0;
  std::uint64_t presses_ = 0;
};

}  // namespace dnasaver
