// The window's pixels where SDL's driver has none to give (window_drivers.h): the
// picture is drawn into pixels of the program's own, at the window's size in the
// output's pixels, which go to the display through a streaming texture copied one to
// one, so that at an output scale of 2 each pixel drawn is one of the output's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/sdl/sdl_library.h"
#include "console/vga/window_picture.h"

namespace dnasaver {

// The picture's target in SDL's own pixels of a window (where its driver has them), in
// the surface's own format.
PixelTarget SurfaceTarget(const SdlLibrary& sdl, const SDL_Surface& surface);

class WindowTexture {
 public:
  WindowTexture(const SdlLibrary& sdl, SDL_Window* window) : sdl_(sdl), window_(window) {}
  ~WindowTexture();
  WindowTexture(const WindowTexture&) = delete;
  WindowTexture& operator=(const WindowTexture&) = delete;

  // Pixels at the window's size of the moment, for the picture to draw into: new ones
  // (cleared to black) when the size changed, which `resized` then says. False, with
  // SDL's reason in `why`, when no renderer or texture can be had.
  bool Follow(PixelTarget& target, bool& resized, std::string& why);
  // Sends the changed parts (all of it when `whole`) to the texture and shows it.
  void Present(const std::vector<PictureRect>& changes, bool whole);

 private:
  const SdlLibrary& sdl_;
  SDL_Window* window_;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> pixels_;  // ARGB, as the texture takes them
};

}  // namespace dnasaver
