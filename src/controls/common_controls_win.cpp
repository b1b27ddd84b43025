#include "controls/common_controls_win.h"

#include <commctrl.h>

namespace ui {
namespace {

// Registers every common control class, once per process, as start-up used to.
bool LoadCommonControls() {
  static const bool loaded = [] {
    HMODULE library = LoadLibraryW(L"comctl32.dll");
    if (!library) return false;
    using Init = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    const auto init =
        reinterpret_cast<Init>(reinterpret_cast<void*>(GetProcAddress(library, "InitCommonControlsEx")));
    if (!init) return false;
    INITCOMMONCONTROLSEX classes;
    classes.dwSize = 8;
    classes.dwICC = 0xFF;
    return init(&classes) != FALSE;
  }();
  return loaded;
}

}  // namespace

HWND CreateTooltipWindow(HWND owner) {
  if (!LoadCommonControls()) return nullptr;
  return CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

bool ToolTip::Create(HWND control) {
  Forget();
  m_tip = CreateTooltipWindow(control);
  if (!m_tip) return false;
  m_control = control;
  TOOLINFOW tool = {};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_SUBCLASS;
  tool.hwnd = control;
  tool.uId = 1;
  GetClientRect(control, &tool.rect);
  tool.lpszText = const_cast<wchar_t*>(L"");
  SendMessageW(m_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  Activate(false);
  return true;
}

void ToolTip::Forget() {
  if (m_tip && IsWindow(m_tip)) DestroyWindow(m_tip);
  m_tip = nullptr;
  m_control = nullptr;
}

void ToolTip::SetText(const std::u16string& text) {
  if (!m_tip) return;
  std::wstring wide(text.begin(), text.end());
  TOOLINFOW tool = {};
  tool.cbSize = sizeof tool;
  tool.hwnd = m_control;
  tool.uId = 1;
  tool.lpszText = &wide[0];
  SendMessageW(m_tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void ToolTip::Activate(bool on) {
  if (m_tip) SendMessageW(m_tip, TTM_ACTIVATE, on ? TRUE : FALSE, 0);
}

void ToolTip::Pop() {
  if (m_tip) SendMessageW(m_tip, TTM_POP, 0, 0);
}

}  // namespace ui
