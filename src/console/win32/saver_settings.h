// The saver's settings, per user in the registry: which show /s runs, and whether
// show C plays its tones.
#pragma once

#include <string>

namespace dnasaver {

struct SaverSettings {
  char show = 'F';
  bool tones = true;
  bool operator==(const SaverSettings&) const = default;
};

// Where they are kept, under HKEY_CURRENT_USER.
inline constexpr const wchar_t* kSettingsKey = L"Software\\dnasaver";

// The settings under `key`; the defaults for what is missing or not a setting.
SaverSettings LoadSaverSettings(const wchar_t* key = kSettingsKey);
// Whether they could be written.
bool SaveSaverSettings(const SaverSettings& settings, const wchar_t* key = kSettingsKey);

}  // namespace dnasaver
