/*
 * Maps a whole regular file read-only into memory; the object owns the mapping, and opening
 * another file first releases the previous one.
 */
#include "os/atMap.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

bool MappedFile::open(const std::string& name) {
  close();
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // Stays MAP_FAILED if fstat fails or the file is empty or not regular, so those cases also
  // return false, leaving the object closed.
  void* p = MAP_FAILED;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);  // the mapping keeps the file
  if (p == MAP_FAILED) return false;
  // read once, in order
  ::madvise(p, static_cast<std::size_t>(st.st_size), MADV_SEQUENTIAL);
  data_ = static_cast<const char*>(p);
  size_ = static_cast<std::size_t>(st.st_size);
  return true;
}

void MappedFile::close() {
  if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace os
