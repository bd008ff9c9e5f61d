// A fuzz target's input read as the operations it describes: bytes, little-endian 16-bit words and
// runs of bytes, each 0 or shorter once the input is used up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"

class FuzzInput {
 public:
  FUZZ_ORACLE FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  FUZZ_ORACLE bool Empty() const { return size_ == 0; }
  FUZZ_ORACLE unsigned Byte() {
    if (size_ == 0)
      return 0;
    --size_;
    return *data_++;
  }
  FUZZ_ORACLE std::size_t Word() { return Byte() | Byte() << 8; }
  FUZZ_ORACLE std::string Bytes(std::size_t count) {
    count = count < size_ ? count : size_;
    std::string bytes(reinterpret_cast<const char*>(data_), count);
    data_ += count;
    size_ -= count;
    return bytes;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};
