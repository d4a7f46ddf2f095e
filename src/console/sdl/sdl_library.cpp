/*
 * Resolves SDL2's functions by name into one table, which LoadSdl builds once and publishes
 * through an atomic pointer for LoadedSdl to read.
 */
#include "console/sdl/sdl_library.h"

#include <dlfcn.h>

#include <atomic>
#include <optional>

namespace dnasaver {

namespace {

void QuietSdlLog(void*, int, SDL_LogPriority, const char*) {}

std::optional<SdlLibrary> Load() {
  void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  SdlLibrary sdl;
  bool found = true;
// One missing symbol clears found for good, so a half-filled table never gets out.
#define DNASAVER_SDL_FIND(name)                                                  \
  sdl.name = reinterpret_cast<decltype(sdl.name)>(dlsym(library, "SDL_" #name)); \
  found = found && sdl.name != nullptr;
  DNASAVER_SDL_FUNCTIONS(DNASAVER_SDL_FIND)
#undef DNASAVER_SDL_FIND
  if (!found) return std::nullopt;
  sdl.LogSetOutputFunction(&QuietSdlLog, nullptr);
  return sdl;
}

}  // namespace

namespace {
std::atomic<const SdlLibrary*> g_loaded{nullptr};
}  // namespace

// A failed load is remembered too: the empty optional stays, and later calls return null without
// trying again.
const SdlLibrary* LoadSdl() {
  // Loaded once, whichever of the window and the speaker asks first.
  static const std::optional<SdlLibrary> sdl = Load();
  if (sdl) g_loaded = &*sdl;
  return sdl ? &*sdl : nullptr;
}

const SdlLibrary* LoadedSdl() { return g_loaded; }

}  // namespace dnasaver
