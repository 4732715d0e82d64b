/*
 * Joins a directory and a name with one "/" and splits a path at its last "/", working on strings
 * alone; JoinPath builds a fresh string through JoinPathInto, and SplitPath finds its cut with
 * LastSlash.
 */
#include "core/text/path.h"

#include <cstring>

namespace sonavex {

std::string JoinPath(std::string_view directory, std::string_view name) {
  std::string path;
  JoinPathInto(path, directory, name);
  return path;
}

void JoinPathInto(std::string& path, std::string_view directory, std::string_view name) {
  path.clear();
  // Directory, slash and name are reserved at once, so a reused `path` needs one allocation at
  // most.
  path.reserve(directory.size() + 1 + name.size());
  path.append(directory);
  // An empty directory also gets the slash: "" and "a" give "/a".
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name);
}

std::size_t LastSlash(std::string_view path) {
  const void* slash = memrchr(path.data(), '/', path.size());
  return slash == nullptr ? std::string_view::npos
                          : static_cast<std::size_t>(static_cast<const char*>(slash) - path.data());
}

PathParts SplitPath(std::string_view path) {
  const std::size_t slash = LastSlash(path);
  if (slash == std::string_view::npos) return {".", std::string(path)};
  // A slash at 0, as in "/a", leaves "/" as the directory rather than an empty one.
  return {std::string(path.substr(0, slash == 0 ? 1 : slash)),
          std::string(path.substr(slash + 1))};
}

}  // namespace sonavex
