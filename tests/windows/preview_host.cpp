// Stands in for the settings' little preview: a 152x112 window, named "preview host",
// in which dnasaver.scr /p HWND draws, as Windows' own preview does:
//   preview_host.exe DNASAVER_SCR GO_FILE
// Once GO_FILE exists (the test has taken its shots) the window is destroyed, and the
// saver must end within 5 s. Prints the handle it gave and how soon the saver ended;
// exits 0 when it ended in time, 1 when it did not or ended before being asked.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int kWidth = 152, kHeight = 112;
constexpr DWORD kEndWithinMs = 5000;
constexpr ULONGLONG kGoWithinMs = 300000;

// Messages for the window until `process` ends or `ms` have gone by; whether it ended.
bool PumpUntilEnded(HANDLE process, DWORD ms) {
  const ULONGLONG until = GetTickCount64() + ms;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    const ULONGLONG now = GetTickCount64();
    if (now >= until) return WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    const DWORD woke = MsgWaitForMultipleObjects(1, &process, FALSE,
                                                 static_cast<DWORD>(std::min<ULONGLONG>(until - now, 50)),
                                                 QS_ALLINPUT);
    if (woke == WAIT_OBJECT_0) return true;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: preview_host DNASAVER_SCR GO_FILE\n");
    return 2;
  }
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = DefWindowProcA;
  window_class.hInstance = GetModuleHandleA(nullptr);
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  window_class.lpszClassName = "preview_host";
  RegisterClassA(&window_class);
  // No frame: the window is all client area, so a shot of it is the preview alone.
  HWND parent = CreateWindowExA(0, "preview_host", "preview host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                kWidth, kHeight, nullptr, nullptr, window_class.hInstance, nullptr);
  if (parent == nullptr) {
    std::printf("no window could be made\n");
    return 1;
  }
  const unsigned long long handle = reinterpret_cast<std::uintptr_t>(parent);
  char command[MAX_PATH + 40];
  std::snprintf(command, sizeof command, "\"%s\" /p %llu", argv[1], handle);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION saver{};
  if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &saver)) {
    std::printf("cannot start %s (error %lu)\n", argv[1], GetLastError());
    return 1;
  }
  CloseHandle(saver.hThread);
  std::printf("parent %llu, %dx%d\n", handle, kWidth, kHeight);
  std::fflush(stdout);

  DWORD status = 0;
  const ULONGLONG go_by = GetTickCount64() + kGoWithinMs;
  while (GetFileAttributesA(argv[2]) == INVALID_FILE_ATTRIBUTES) {
    if (PumpUntilEnded(saver.hProcess, 100)) {
      GetExitCodeProcess(saver.hProcess, &status);
      std::printf("the saver ended (status %lu) while its parent was still there\n", status);
      return 1;
    }
    if (GetTickCount64() > go_by) {
      std::printf("no word to go came\n");
      TerminateProcess(saver.hProcess, 1);
      return 1;
    }
  }
  // The saver's window: one child, the parent's whole client area, of the saver's process.
  int children = 0;
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    RECT area{};
    GetWindowRect(child, &area);
    DWORD process = 0;
    GetWindowThreadProcessId(child, &process);
    std::printf("child: %ldx%ld+%ld+%ld, %s, of the %s\n", area.right - area.left,
                area.bottom - area.top, area.left, area.top,
                IsWindowVisible(child) ? "visible" : "hidden",
                process == saver.dwProcessId ? "saver" : "another process");
    ++children;
  }
  std::printf("children: %d\n", children);
  // Hidden first: Wine waits up to 2 s for a window manager to take a hidden window
  // away, and with none here that wait is not the saver's.
  ShowWindow(parent, SW_HIDE);
  const ULONGLONG gone_at = GetTickCount64();
  DestroyWindow(parent);
  if (!PumpUntilEnded(saver.hProcess, kEndWithinMs)) {
    std::printf("the saver still ran %lu ms after its parent went\n", kEndWithinMs);
    TerminateProcess(saver.hProcess, 1);
    return 1;
  }
  GetExitCodeProcess(saver.hProcess, &status);
  std::printf("the saver ended %llu ms after its parent went, status %lu\n",
              GetTickCount64() - gone_at, status);
  return 0;
}
