/*
 * Gives the picture a pixel buffer to draw into, either an SDL surface's own memory or a buffer
 * kept here and shown through a texture. For the latter, Follow must succeed before Present: it
 * creates the renderer on first use, matches texture and buffer to the output size, and fills in
 * the target. Present then uploads from that same buffer.
 */
#include "console/window/window_texture.h"

#include "console/sdl/sdl_reason.h"
#include "console/vga/vga_palette.h"

namespace dnasaver {

PixelTarget SurfaceTarget(const SdlLibrary& sdl, const SDL_Surface& surface) {
  PixelTarget target;
  // The target borrows the surface's memory, so it is usable only while that surface is.
  target.pixels = static_cast<std::uint8_t*>(surface.pixels);
  target.width = surface.w;
  target.height = surface.h;
  target.pitch = surface.pitch;
  target.bytes_per_pixel = surface.format->BytesPerPixel;
  for (std::size_t i = 0; i < kVgaPalette.size(); ++i) {
    const Rgb& colour = kVgaPalette[i];
    target.palette[i] = sdl.MapRGB(surface.format, colour.red, colour.green, colour.blue);
  }
  target.black = sdl.MapRGB(surface.format, 0, 0, 0);
  return target;
}

WindowTexture::~WindowTexture() {
  // The texture goes first: destroying a renderer also frees its textures, which would leave this
  // pointer dangling.
  if (texture_ != nullptr) sdl_.DestroyTexture(texture_);
  if (renderer_ != nullptr) sdl_.DestroyRenderer(renderer_);
}

bool WindowTexture::Follow(PixelTarget& target, bool& resized, std::string& why) {
  resized = false;
  if (renderer_ == nullptr) {
    // No wait for the display's refresh: the window paces its own frames.
    renderer_ = sdl_.CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) {
      why = SdlReason(sdl_, "making a renderer for the window", sdl_.GetCurrentVideoDriver());
      return false;
    }
  }
  int width = 0, height = 0;
  if (sdl_.GetRendererOutputSize(renderer_, &width, &height) != 0 || width <= 0 || height <= 0) {
    why = SdlReason(sdl_, "reading the window's size in pixels", sdl_.GetCurrentVideoDriver());
    return false;
  }
  if (texture_ == nullptr || width != width_ || height != height_) {
    if (texture_ != nullptr) sdl_.DestroyTexture(texture_);
    texture_ = sdl_.CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  width, height);
    // The old texture is gone and the pointer is null here, so the next call tries again even at
    // an unchanged size.
    if (texture_ == nullptr) {
      why = SdlReason(sdl_, "making the window's texture", sdl_.GetCurrentVideoDriver());
      return false;
    }
    width_ = width;
    height_ = height;
    // May move the buffer, so a target filled by an earlier call must not be drawn into after a
    // resize.
    pixels_.assign(static_cast<std::size_t>(width) * height, 0xFF000000u);
    resized = true;
  }
  target.pixels = reinterpret_cast<std::uint8_t*>(pixels_.data());
  target.width = width_;
  target.height = height_;
  target.pitch = width_ * 4;
  target.bytes_per_pixel = 4;
  for (std::size_t i = 0; i < kVgaPalette.size(); ++i) {
    const Rgb& c = kVgaPalette[i];
    // Packed as opaque ARGB: red 0xAA, green 0x55 and blue 0 give 0xFFAA5500.
    target.palette[i] =
        0xFF000000u | std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
  }
  target.black = 0xFF000000u;
  return true;
}

void WindowTexture::Present(const std::vector<PictureRect>& changes, bool whole) {
  // A new texture's contents are undefined, so the first call after a resize needs `whole`.
  if (whole) {
    sdl_.UpdateTexture(texture_, nullptr, pixels_.data(), width_ * 4);
  } else {
    for (const PictureRect& r : changes) {
      const SDL_Rect rect{r.x, r.y, r.width, r.height};
      // The source starts at the part's first pixel but keeps the full row's pitch: at width 800,
      // x = 10 and y = 2 start at pixel 1610.
      sdl_.UpdateTexture(texture_, &rect,
                         pixels_.data() + static_cast<std::size_t>(r.y) * width_ + r.x, width_ * 4);
    }
  }
  // The whole texture every time: a GL window's back buffer holds no earlier frame.
  sdl_.RenderCopy(renderer_, texture_, nullptr, nullptr);
  sdl_.RenderPresent(renderer_);
}

}  // namespace dnasaver
