// The skinned button: push button, check box or radio button drawn from skin pictures over the
// part of its parent's background it covers. A click reaches the parent as WM_COMMAND with
// BN_CLICKED, the control identifier and the button's window, like any system button; the parent
// hands it to the click handler the button was given (ui::WindowBase::RunClickOf).
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "controls/common_controls_win.h"
#include "controls/gdi_win.h"
#include "controls/png_btn.h"
#include "controls/skin_image_win.h"
#include "controls/window_base_win.h"

class CPngBtn : public ui::WindowBase {
 public:
  CPngBtn() = default;
  ~CPngBtn() override;

  // The three state pictures, by their names in the skin folder.
  struct Pictures {
    const char16_t* normal = nullptr;
    const char16_t* hover = nullptr;
    const char16_t* down = nullptr;
  };
  // What a button is made with; a call site sets what differs from the defaults by name.
  struct CreateArgs {
    HWND parent = nullptr;
    // The parent's picture: the button's background is the part of it under the button.
    const ui::SkinImage* parentBackground = nullptr;
    Pictures pictures;
    POINT at{0, 0};
    // Zero: the normal picture's size.
    SIZE size{0, 0};
    UINT controlId = 0;
    bool checkBox = false;
    std::u16string caption;
    // The tool-tip switch (the BtnTips setting): off, SetTooltip does nothing.
    bool tooltips = false;
    std::function<void()> onClick;

    // Where most buttons start: these pictures at `at` on `parent`, over its picture.
    static CreateArgs On(HWND parent, const ui::SkinImage* parentBackground, const Pictures& pictures,
                         POINT at, UINT controlId = 0) {
      CreateArgs args;
      args.parent = parent;
      args.parentBackground = parentBackground;
      args.pictures = pictures;
      args.at = at;
      args.controlId = controlId;
      return args;
    }
  };

  // Loads the pictures and creates the button as a visible child of the parent. It draws its
  // caption in the skin's dialog font (SetFont gives it another) in the settings' colours. False, with
  // nothing created, when a name is missing or the window cannot be made.
  bool CreatePngBtn(const CreateArgs& args);

  // Every state picture becomes the part `part` of the given sources (null leaves that state
  // without a picture).
  void SetImages(const RECT& part, const ui::SkinImage* normal, const ui::SkinImage* hover,
                 const ui::SkinImage* down);
  // An icon from the skin folder drawn at `left`, centred vertically; false when it cannot load.
  bool SetIcon(const char16_t* name, int left);

  void SetChecked(bool checked);
  bool IsChecked() const { return m_model.Checked(); }
  void SetAutoToggle(bool on) { m_model.autoToggle = on; }
  void SetPushOffset(bool on);
  void SetForcedDown(bool down);

  // Caption, its left offset, and optionally its own rectangle and format (0 for the default).
  void SetCaption(const std::u16string& text, int textLeft = 0, const RECT* textRect = nullptr,
                  UINT format = 0);
  const std::u16string& Caption() const { return m_model.caption; }
  void SetTextColors(COLORREF normal, COLORREF hover, COLORREF down);
  // A font the caller keeps alive, used instead of the skin's dialog font (null goes back to it).
  void SetFont(HFONT font);
  // The button takes the region and draws only inside it.
  void SetClipRegion(HRGN region);

  // Tool-tip text (empty: no tip); does nothing when the button was created with tool tips off.
  void SetTooltip(const std::u16string& text);
  // Takes a shown tip away (a menu opening over the button must not lie under it).
  void HideTooltip();

  const ui::PngBtnModel& Model() const { return m_model; }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void ReleasePictures() override {
    ui::ReleaseImages({&m_normal, &m_hover, &m_down, &m_disabled, &m_icon, &m_background});
    m_buffer.Free();
  }
  void RestorePictures() override {
    ui::RestoreImages({&m_normal, &m_hover, &m_down, &m_disabled, &m_icon, &m_background});
  }

 private:
  void OnPaint();
  // Draws into a context the caller gives (the system's or a test's capture of the window).
  void OnPrintClient(HDC dc);
  void Draw(HDC dc, const RECT& client);
  void OnMouseMove(LPARAM lParam);
  void OnButtonDown();
  void OnButtonUp(LPARAM lParam);
  // Repaints, asks for a leave notice and tells the parent of a click, as the model says.
  void Apply(const ui::BtnMouseEffect& effect);
  bool Inside(LPARAM lParam) const;
  void Repaint();
  const ui::SkinImage& ImageFor(ui::BtnImage image) const;

  ui::PngBtnModel m_model;
  ui::SkinImage m_normal;
  ui::SkinImage m_hover;
  ui::SkinImage m_down;
  ui::SkinImage m_disabled;
  ui::SkinImage m_icon;
  // The parent's background under the button, and where it starts inside the button (the button
  // may stick out of the picture).
  ui::SkinImage m_background;
  POINT m_backgroundAt{0, 0};
  HFONT m_font = nullptr;
  ui::Region m_clip;
  ui::OffscreenBuffer m_buffer;
  ui::ToolTip m_tooltip;
  bool m_tooltipsOn = false;
};
