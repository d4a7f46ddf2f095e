/*
 * Reads and writes the two settings as separate registry values under the current user's key, so
 * on loading, a missing or unfit value leaves just its own default in place.
 */
#include "console/win32/saver_settings.h"

#include <windows.h>

namespace dnasaver {

// "Show" holds the letter (REG_SZ), "Tones" 0 or 1 (REG_DWORD).
SaverSettings LoadSaverSettings(const wchar_t* key) {
  SaverSettings settings;
  wchar_t show[8] = {};
  DWORD size = sizeof show;
  if (RegGetValueW(HKEY_CURRENT_USER, key, L"Show", RRF_RT_REG_SZ, nullptr, show, &size) ==
      ERROR_SUCCESS) {
    // Clearing bit 0x20 folds case: 'f' (0x66) becomes 'F' (0x46).
    const wchar_t letter = show[0] & ~0x20;
    if (letter >= L'A' && letter <= L'F' && show[1] == 0) settings.show = static_cast<char>(letter);
  }
  DWORD tones = 0;
  // The call above may have changed size, so it is set again for the DWORD.
  size = sizeof tones;
  if (RegGetValueW(HKEY_CURRENT_USER, key, L"Tones", RRF_RT_REG_DWORD, nullptr, &tones, &size) ==
          ERROR_SUCCESS &&
      tones <= 1) {
    settings.tones = tones == 1;
  }
  return settings;
}

bool SaveSaverSettings(const SaverSettings& settings, const wchar_t* key) {
  HKEY opened = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const wchar_t show[2] = {static_cast<wchar_t>(settings.show), 0};
  const DWORD tones = settings.tones ? 1 : 0;
  // If Show fails, Tones is not tried; if Tones fails, the new Show stays written.
  const bool saved =
      RegSetValueExW(opened, L"Show", 0, REG_SZ, reinterpret_cast<const BYTE*>(show), sizeof show) ==
          ERROR_SUCCESS &&
      RegSetValueExW(opened, L"Tones", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&tones),
                     sizeof tones) == ERROR_SUCCESS;
  RegCloseKey(opened);
  return saved;
}

}  // namespace dnasaver
