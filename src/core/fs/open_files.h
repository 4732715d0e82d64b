#pragma once
// Files kept open from one step of a batch to the next one that changes
// them: the reading of a plan to the step that writes the file, or a tag
// step to the next change of the same tag. On a share every open, close
// and read of a file already read costs a round trip; a file kept open
// costs none of them. Several threads may put and take files at once.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/fs/fs.h"

namespace sonavex {

// The number of a file not kept under a number (see OpenFiles::Keep).
inline constexpr std::uint32_t kNotKept = UINT32_MAX;

class OpenFiles {
 public:
  // Keeps `file` under a number of its own, unless `limit` files are kept
  // already (kNotKept then, and `file` is left as it was). The steps that
  // change the file carry the number, which finds it again without a
  // look-up by path: a batch keeps thousands of files.
  std::uint32_t Keep(FileHandle& file, std::size_t limit = static_cast<std::size_t>(-1));
  // The file kept under `number`, or an invalid handle.
  FileHandle Take(std::uint32_t number);
  // Keeps `file` under `number` again, for the next step that changes it.
  void Put(std::uint32_t number, FileHandle& file);

  // Keeps `file` under `path` unless `limit` files are kept already; false
  // then, and `file` is left as it was.
  bool Put(const std::string& path, FileHandle& file,
           std::size_t limit = static_cast<std::size_t>(-1));
  // The file kept under `path`, or an invalid handle.
  FileHandle Take(const std::string& path);
  // Closes every file no step took.
  void CloseAll();

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, FileHandle> files_;
  std::vector<FileHandle> numbered_;
};

// How many files a batch keeps open at most: the process has its limit of
// open files, of which the reading threads, the steps in flight and the
// journal need their part. On a share (`onShare`) its server holds each
// open too, and fewer are kept.
std::size_t KeptFilesLimit(bool onShare);

}  // namespace sonavex
