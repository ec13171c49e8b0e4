#pragma once

#include <cstdint>
#include <string>

// Small generated pictures: avatars and demo images.
namespace zem::devserver {

// A square PNG of `size` pixels: a disc of `rgb` on a light background, shaded by `seed`.
std::string AvatarPng(int size, uint32_t rgb, uint32_t seed);

}  // namespace zem::devserver
