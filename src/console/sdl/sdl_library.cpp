/*
 * Binds SDL2 at run time: dlopen finds the library, dlsym fills one pointer for each name in the
 * header's list, and the outcome, good or bad, is kept. LoadSdl does this on its first call and
 * SdlLoadError goes through it, while LoadedSdl only reads the pointer that LoadSdl published.
 */
#include "console/sdl/sdl_library.h"

#include <dlfcn.h>

#include <atomic>
#include <optional>
#include <string>

namespace dnasaver {

namespace {

void QuietSdlLog(void*, int, SDL_LogPriority, const char*) {}

std::string g_load_error;

std::optional<SdlLibrary> Load() {
  void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    g_load_error = why != nullptr ? why : "libSDL2-2.0.so.0 could not be loaded";
    return std::nullopt;
  }
  SdlLibrary sdl;
  std::string missing;
#define DNASAVER_SDL_FIND(name)                                                  \
  sdl.name = reinterpret_cast<decltype(sdl.name)>(dlsym(library, "SDL_" #name)); \
  if (sdl.name == nullptr && missing.empty()) missing = "SDL_" #name;
  DNASAVER_SDL_FUNCTIONS(DNASAVER_SDL_FIND)
#undef DNASAVER_SDL_FIND
  if (!missing.empty()) {
    g_load_error = "libSDL2-2.0.so.0 has no " + missing + ": an older SDL2 than this program needs";
    return std::nullopt;
  }
  sdl.LogSetOutputFunction(&QuietSdlLog, nullptr);
  return sdl;
}

}  // namespace

namespace {
// Set only after a complete load; atomic, so that another thread reads either null or the finished
// table.
std::atomic<const SdlLibrary*> g_loaded{nullptr};
}  // namespace

const SdlLibrary* LoadSdl() {
  // Loaded once, whichever of the window and the speaker asks first.
  static const std::optional<SdlLibrary> sdl = Load();
  if (sdl) g_loaded = &*sdl;
  return sdl ? &*sdl : nullptr;
}

const std::string& SdlLoadError() {
  LoadSdl();
  return g_load_error;
}

const SdlLibrary* LoadedSdl() { return g_loaded; }

}  // namespace dnasaver
