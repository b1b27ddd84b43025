/*
 * Carries out the StartupHost duties on Windows. It starts and stops GDI+, decodes the main
 * window's start-up pictures in the background, reads the OS version and turns on DPI awareness.
 * It also makes the named mutex that detects another running copy, and tells that copy's window to
 * open. StopGdiplus stops the prefetch before GdiplusShutdown, so the skin prefetch is already
 * halted when GDI+ is released.
 */
#include "app/startup_win.h"

#include <objidl.h>
#include <gdiplus.h>

#include "app/velkor_dlg_win.h"
#include "config/text_table.h"

namespace {
// Valid only where wchar_t is 16 bits, as on Windows; the pointer lasts only as long as s.
const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
}  // namespace

bool CStartupHostWin::StartGdiplus() {
  Gdiplus::GdiplusStartupInput input;
  return Gdiplus::GdiplusStartup(&gdiplusToken_, &input, nullptr) == Gdiplus::Ok;
}

void CStartupHostWin::StopGdiplus() {
  prefetch_.Stop();
  Gdiplus::GdiplusShutdown(gdiplusToken_);
}

void CStartupHostWin::PrefetchSkin() {
  // Decodes the StartupPictures list and also builds the window shape through PrepareStartupShape,
  // ahead of the main window.
  prefetch_.Start(CVelkorDlg::StartupPictures(), ui::SkinPrefetch::Urgency::kNeededSoon,
                  &CVelkorDlg::PrepareStartupShape);
}

OsVersion CStartupHostWin::GetOsVersion() {
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof info;
  OsVersion v;
#if defined(_MSC_VER)
#pragma warning(suppress : 4996)
#endif
  // If the call fails, v keeps its default-constructed values.
  if (GetVersionExW(&info)) {
    v.platformId = info.dwPlatformId;
    v.major = info.dwMajorVersion;
    v.minor = info.dwMinorVersion;
  }
  return v;
}

void CStartupHostWin::MakeDpiAware() {
  // Looking SetProcessDPIAware up at run time lets start-up go on where User32 does not export it.
  HMODULE user32 = LoadLibraryW(L"User32.dll");
  if (!user32) return;
  using SetAware = BOOL(WINAPI*)();
  if (auto fn =
          reinterpret_cast<SetAware>(reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDPIAware"))))
    fn();
  FreeLibrary(user32);
}

void* CStartupHostWin::CreateInstanceMutex(const std::u16string& name, bool& alreadyExisted) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, W(name));
  // ERROR_ALREADY_EXISTS means another process made this name first; the handle is returned even
  // then, and the caller closes it.
  alreadyExisted = GetLastError() == ERROR_ALREADY_EXISTS;
  return mutex;
}

void CStartupHostWin::CloseInstanceMutex(void* mutex) { CloseHandle(static_cast<HANDLE>(mutex)); }

bool CStartupHostWin::SignalRunningCopy(const std::u16string& title) {
  HWND first = FindWindowW(nullptr, W(title));
  if (!first) return false;
  // Returns false when no window has this title or the post fails.
  return PostMessageW(first, WM_TRAY_NOTIFY, 0, kTrayOpenNotify) != FALSE;
}

void CStartupHostWin::RunMainWindow() {
  // Run creates the window, runs its modal loop and tears it down, so this returns only after the
  // window closes.
  CVelkorDlg window;
  window.Run();
}
