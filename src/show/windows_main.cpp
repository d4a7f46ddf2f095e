// dnasaver.scr: the show as a Windows screensaver, and in a window of its own (/w).

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "console/win32/resource.h"
#include "console/win32/saver_arguments.h"
#include "console/win32/saver_settings.h"
#include "console/win32/win32_console.h"
#include "show/intro_menu.h"
#include "show/show_state.h"

namespace {

using dnasaver::SaverArguments;

// Gives the arguments after the program's own name as narrow strings, which is the form
// ParseSaverArguments takes. If Windows cannot split the command line, the list is empty, just as
// when no argument was given.
std::vector<std::string> Arguments() {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) {
    // Only ASCII means anything here; anything else makes the argument unknown.
    std::string narrow;
    for (const wchar_t* c = wide[i]; *c != 0; ++c) narrow += *c < 128 ? static_cast<char>(*c) : '?';
    arguments.push_back(narrow);
  }
  // The array and its strings are one block from CommandLineToArgvW, so this single call frees
  // both, once every argument has been copied.
  LocalFree(wide);
  return arguments;
}

void ErrorBox(HWND owner, const std::string& message) {
  MessageBoxA(owner, message.c_str(), "dnasaver", MB_OK | MB_ICONERROR);
}

// Turns the way a show ends into an exit status. The inner RunShow never returns: a normal end
// arrives as ProgramEnd with its status, and other standard exceptions give 1.
int RunShow(const dnasaver::Win32Options& options, char show_letter) {
  // Declared outside the try so that the handlers can still close it; it is empty there if opening
  // the console itself threw.
  std::optional<dnasaver::Win32Console> console;
  try {
    console.emplace(options);
    dnasaver::ShowState show(*console);
    dnasaver::RunShow(show, show_letter);
  } catch (const dnasaver::ProgramEnd& end) {
    if (console) console->Close();
    return end.status;
  } catch (const std::exception& error) {
    if (console) console->Close();
    // A preview draws inside another program's window, so it fails with the status alone and no
    // box.
    if (options.kind != dnasaver::Win32Options::Kind::kPreview) ErrorBox(nullptr, error.what());
    return 1;
  }
  return 0;
}

// Returns TRUE for the messages it handles; FALSE leaves the rest to the dialog manager.
INT_PTR CALLBACK SettingsProcedure(HWND dialog, UINT message, WPARAM w, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      const dnasaver::SaverSettings settings = dnasaver::LoadSaverSettings();
      HWND shows = GetDlgItem(dialog, IDC_SHOW);
      // Entries go in by table order, A to F, and both the selection below and the OK button rely
      // on list index 0 to 5 matching the letter.
      for (const auto& entry : dnasaver::MenuEntries) {
        const std::string text(entry.text);
        SendMessageA(shows, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      }
      // For example, a saved 'C' gives index 2, "C. Version 3 (sound)".
      SendMessageW(shows, CB_SETCURSEL, static_cast<WPARAM>(settings.show - 'A'), 0);
      CheckDlgButton(dialog, IDC_TONES, settings.tones ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(w)) {
        case IDOK: {
          dnasaver::SaverSettings settings;
          const LRESULT chosen = SendDlgItemMessageW(dialog, IDC_SHOW, CB_GETCURSEL, 0, 0);
          // With nothing selected the index is CB_ERR, which is negative, and the default show
          // stays. Index 4 gives 'E'.
          if (chosen >= 0 && chosen < 6) settings.show = static_cast<char>('A' + chosen);
          settings.tones = IsDlgButtonChecked(dialog, IDC_TONES) == BST_CHECKED;
          // A failed save leaves the dialog open, so the choices are still there to try again or
          // cancel.
          if (!dnasaver::SaveSaverSettings(settings)) {
            ErrorBox(dialog, "The settings could not be saved.");
            return TRUE;
          }
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  const SaverArguments arguments = dnasaver::ParseSaverArguments(Arguments());
  const auto handle = [&] { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(arguments.window)); };
  switch (arguments.mode) {
    case SaverArguments::Mode::kUsage:
      MessageBoxA(nullptr, dnasaver::kSaverUsage, "dnasaver", MB_OK | MB_ICONINFORMATION);
      return 2;
    case SaverArguments::Mode::kIgnored: return 0;
    case SaverArguments::Mode::kSettings: {
      INITCOMMONCONTROLSEX controls{};
      controls.dwSize = sizeof controls;
      controls.dwICC = ICC_STANDARD_CLASSES;
      InitCommonControlsEx(&controls);
      DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_SETTINGS), handle(), SettingsProcedure, 0);
      return 0;
    }
    case SaverArguments::Mode::kWindow: {
      dnasaver::Win32Options options;
      options.kind = dnasaver::Win32Options::Kind::kWindow;
      // Letter 0 presets nothing, so the menu waits for a key; the saved settings are not read
      // here.
      return RunShow(options, 0);
    }
    case SaverArguments::Mode::kSaver:
    case SaverArguments::Mode::kPreview: {
      const dnasaver::SaverSettings settings = dnasaver::LoadSaverSettings();
      dnasaver::Win32Options options;
      options.tones = settings.tones;
      if (arguments.mode == SaverArguments::Mode::kPreview) {
        options.kind = dnasaver::Win32Options::Kind::kPreview;
        options.parent = handle();
        if (!IsWindow(options.parent)) return 1;
        return RunShow(options, settings.show);
      }
      // One saver at a time: Windows may start another while this one runs.
      HANDLE only = CreateMutexW(nullptr, TRUE, L"Local\\dnasaver-saver");
      // The last error must be read before another call can change it. If no mutex could be made
      // at all, the saver runs anyway.
      if (only != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) return 0;
      options.kind = dnasaver::Win32Options::Kind::kSaver;
      const int status = RunShow(options, settings.show);
      // The name exists while a handle is open, so it is held until the show has ended.
      if (only != nullptr) CloseHandle(only);
      return status;
    }
  }
  return 0;
}
