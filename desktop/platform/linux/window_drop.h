#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zem::platform {

// The local paths among the URIs of a drop, in order; anything that is not a local file is left out.
std::vector<std::string> DroppedPaths(const std::vector<std::string>& uris);

// A drop and its drag's data reach the window in either order (the view may ask for the data only once
// dropped). Pairs each drop with the data of its own drag, named by an opaque key: a drop whose data never
// came is forgotten when another drag's data or drop arrives, rather than delivered with that drag's files.
class DropPairing {
 public:
  struct Drop {
    int x = 0;
    int y = 0;
    std::vector<std::string> uris;
  };

  // The drag's data; the drop to deliver when that drag's drop came first.
  std::optional<Drop> Data(const void* drag, std::vector<std::string> uris);
  // A drop at (x, y); the drop to deliver when its drag's data came first.
  std::optional<Drop> Dropped(const void* drag, int x, int y);

 private:
  const void* data_drag_ = nullptr;
  std::vector<std::string> uris_;
  const void* drop_drag_ = nullptr;
  int x_ = 0;
  int y_ = 0;
};

}  // namespace zem::platform
