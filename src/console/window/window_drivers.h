// What the window does differently for some of SDL's video drivers.
#pragma once

namespace dnasaver {

// Whether the window's pixels go to the display through a texture of its own
// (window_texture.h) rather than as SDL's window pixels. SDL 2.26's Wayland driver has
// no window pixels of its own: SDL would make them through a GL texture at the
// window's size in points, which an output scaled by 2 then stretches, losing none
// of the blur and some of the picture's rows. The window's own texture has its size
// in the output's pixels.
bool DrawsThroughTexture(const char* driver);

// Whether the driver gives the characters of keys as text events. SDL 2.26's Wayland
// driver, where the compositor offers a text-input protocol, sends them only from an
// input method, and with none running there are none: the keys' own symbols serve.
bool TextFromKeys(const char* driver);

}  // namespace dnasaver
