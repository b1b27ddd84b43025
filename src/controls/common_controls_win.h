// Tool tips, the one common control we use. The system library behind them is loaded when the
// first tool tip is made rather than at start-up: under Wine it registers two dozen window classes
// and loads the theme engine as it starts, which cost start-up more than anything else it loaded.
#pragma once

#include <windows.h>

#include <string>

namespace ui {

// A tool-tip window owned by `owner` that always shows (even over an inactive window) and shows
// '&' as itself, since a tip may name a file; null when the system cannot make one.
HWND CreateTooltipWindow(HWND owner);

// The tool tip of one control: one tip over the control's whole client area, which watches the
// control's mouse messages itself, whichever loop dispatches them. The tip window is owned by the
// control's top-level window and goes with it, before the control does: the control calls Forget
// on its WM_DESTROY, since the system may give the handle to another window after that.
class ToolTip {
 public:
  ToolTip() = default;
  ~ToolTip() { Forget(); }
  ToolTip(const ToolTip&) = delete;
  ToolTip& operator=(const ToolTip&) = delete;

  // Makes the tip, without text and switched off. False when the system cannot make one.
  bool Create(HWND control);
  // Forget destroys the tip window first when it is still there.
  void Forget();
  HWND hwnd() const { return m_tip; }
  explicit operator bool() const { return m_tip != nullptr; }

  void SetText(const std::u16string& text);
  void Activate(bool on);
  // Takes a shown tip away.
  void Pop();

 private:
  HWND m_tip = nullptr;
  HWND m_control = nullptr;
};

}  // namespace ui
