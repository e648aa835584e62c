// A file mapped read-only into memory: the readers of large binary files take its bytes where
// they lie instead of copying them.
#pragma once

#include <cstddef>
#include <string>

namespace os {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile() { close(); }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Maps the whole regular file; false when it cannot be opened or mapped or is empty.
  bool open(const std::string& name);
  void close();
  bool is_open() const { return data_ != nullptr; }
  // The bytes of the file (page-aligned) and their number.
  const char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace os
