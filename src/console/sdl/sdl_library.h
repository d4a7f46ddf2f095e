// SDL2, loaded when a window opens or the first tone is due rather than at start, so
// that a run in a terminal with no tones never loads a display or audio library.
// The one loader for the window and the speaker, which alone include this folder.
#pragma once

#include <string>

#include <SDL.h>

namespace dnasaver {

// The functions of SDL2 the window and the speaker call.
#define DNASAVER_SDL_FUNCTIONS(X) \
  X(SetHint)                      \
  X(InitSubSystem)                \
  X(QuitSubSystem)                \
  X(WasInit)                      \
  X(GetError)                     \
  X(ClearError)                   \
  X(GetCurrentVideoDriver)        \
  X(GetWindowSizeInPixels)        \
  X(GetWindowSize)                \
  X(GetWindowID)                  \
  X(GetKeyboardFocus)             \
  X(GetNumVideoDisplays)          \
  X(GetDisplayBounds)             \
  X(GetWindowDisplayIndex)        \
  X(CreateRenderer)               \
  X(DestroyRenderer)              \
  X(GetRendererOutputSize)        \
  X(CreateTexture)                \
  X(DestroyTexture)               \
  X(UpdateTexture)                \
  X(RenderCopy)                   \
  X(RenderPresent)                \
  X(LogSetOutputFunction)         \
  X(CreateWindow)                 \
  X(CreateWindowFrom)             \
  X(SetWindowIcon)                \
  X(CreateRGBSurfaceWithFormatFrom) \
  X(FreeSurface)                  \
  X(ShowSimpleMessageBox)         \
  X(DestroyWindow)                \
  X(GetWindowFlags)               \
  X(SetWindowFullscreen)          \
  X(GetWindowDisplayMode)         \
  X(GetDisplayUsableBounds)       \
  X(ShowCursor)                   \
  X(GetWindowSurface)             \
  X(UpdateWindowSurface)          \
  X(UpdateWindowSurfaceRects)     \
  X(MapRGB)                       \
  X(ConvertPixels)                \
  X(PollEvent)                    \
  X(PumpEvents)                   \
  X(PeepEvents)                   \
  X(WaitEventTimeout)             \
  X(PushEvent)                    \
  X(EventState)                   \
  X(OpenAudioDevice)              \
  X(CloseAudioDevice)             \
  X(PauseAudioDevice)             \
  X(LockAudioDevice)              \
  X(UnlockAudioDevice)

struct SdlLibrary {
#define DNASAVER_SDL_POINTER(name) decltype(&SDL_##name) name = nullptr;
  DNASAVER_SDL_FUNCTIONS(DNASAVER_SDL_POINTER)
#undef DNASAVER_SDL_POINTER
};

// SDL2's functions, loaded on the first call, with SDL's own log silenced: its
// messages would land on the terminal. Null when the library or any of the
// functions is missing. The library stays loaded until the program ends.
const SdlLibrary* LoadSdl();
// Why LoadSdl gives null: the loader's reason, or the function the library lacks.
const std::string& SdlLoadError();
// The same once LoadSdl has loaded it, or null: never loads it.
const SdlLibrary* LoadedSdl();

}  // namespace dnasaver
