/*
 * Runs the picker as a skinned popup window. DoModal opens the picker with the request, then Build
 * loads the background picture, centres the window, creates the tabs, buttons and swatches, and
 * gives the picker a callback that posts kScanLanded back here. The window implements
 * KeyFunPickView, so the picker drives page changes, captions, message boxes and closing through
 * it. HandleMessage and PreTranslateMessage turn Windows messages into picker calls. Page controls
 * are made the first time ShowPage needs them, and painting draws the background and then every
 * text the picker lists.
 */
#include "dialogs/key_fun_pick_win.h"

#include <windowsx.h>

#include <string>
#include <utility>

#include "config/settings.h"
#include "config/text_table.h"
#include "controls/msg_box_win.h"
#include "log/log.h"

namespace {

const wchar_t kPickerClass[] = L"VelkorKeyFunPick";
// Tabs take 200 to 202; OnCommand matches them by window handle, mapping tab i to page i + 1.
enum : UINT { kIdTab1 = 200, kIdOk = 210, kIdCancel = 211, kIdCombo = 212, kIdMedia = 213, kIdTree = 214 };
// Matches the 22 pixel square of picker_layout::kFirstSwatch.
constexpr int kSwatchSide = 22;
// DT_NOPREFIX keeps an ampersand in a text as a literal character.
constexpr UINT kTextFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
constexpr COLORREF kTreeSelectedText = 0x000000;
constexpr COLORREF kTreeNormalText = 0xDCDCDC;
constexpr COLORREF kTreeFrame = 0x646464;
constexpr uint32_t kTreeFill = 0xFF000000;
constexpr uint32_t kTreeSelectionFill = 0x96FFFFFF;
// Posted by the macro page's scan once the files it had to read are read.
constexpr UINT kScanLanded = WM_APP + 0x31;

// Copies each UTF-16 unit into a 16-bit wchar_t, so surrogate pairs pass through unchanged.
std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

RECT ToRect(const PixelRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// System key messages are included, so Alt combinations reach the picker on the combination page.
bool IsKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

}  // namespace

// The picker only stores the view reference here; it calls it once the window exists.
CKeyFunPickDlg::CKeyFunPickDlg() : m_picker(*this, m_tree.Model()) {}

// Also covers DoModal's early return when Build fails, which skips the Destroy there.
CKeyFunPickDlg::~CKeyFunPickDlg() { Destroy(); }

KeyPickOutcome CKeyFunPickDlg::DoModal(HWND parent, const KeyPickRequest& request) {
  // Open must come before Build, which reads the title and HasColourRow from the picker.
  m_picker.Open(request);
  if (!Build(parent)) return m_picker.Outcome(kPickCancel);
  const int result = RunModal(parent);
  Destroy();
  // Any result other than kPickOk, such as a window ended another way, is reported as a cancel.
  return m_picker.Outcome(result == kPickOk ? kPickOk : kPickCancel);
}

bool CKeyFunPickDlg::Build(HWND parent) {
  // Without the background picture the dialog is not shown, and the caller gets a cancel with the
  // entry as it came.
  if (!m_background.LoadSkin(u"pickfundlg.png")) {
    LogPrint(u"CKeyFunPickDlg: pickfundlg.png not loaded");
    return false;
  }
  const int width = m_background.width();
  const int height = m_background.height();
  RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (parent) GetWindowRect(parent, &around);
  // Centring example: a parent from 100 to 900 and a 500 pixel picture give left = 100 + (800 -
  // 500) / 2 = 250.
  const int left = around.left + ((around.right - around.left) - width) / 2;
  const int top = around.top + ((around.bottom - around.top) - height) / 2;

  // A negative height asks GDI for a character height of 14 pixels.
  m_font.Reset(CreateFontW(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Shell Dlg"));
  const std::wstring title = Wide(m_picker.Texts()[0].text);
  // WS_CLIPCHILDREN keeps the background paint off the child controls.
  if (!Create(kPickerClass, WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW,
              RECT{left, top, left + width, top + height}, parent, title.c_str()))
    return false;
  if (m_picker.HasColourRow()) CreateSwatches();
  CreateControls();
  // The callback runs on the scan's thread, so it only posts a message. The handle is taken after
  // Create, when it is valid.
  m_picker.SetScanLanded([window = hwnd()] { PostMessageW(window, kScanLanded, 0, 0); });
  return true;
}

void CKeyFunPickDlg::CreateSwatches() {
  using namespace picker_layout;
  const SwatchRow& row = m_picker.Swatches();
  for (int i = 0; i < row.Count(); ++i) {
    auto swatch = std::make_unique<CColorBtnDlg>();
    const PixelRect place = SwatchRow::Place(kFirstSwatch, kSwatchGap, i);
    swatch->CreateSwatch(
        hwnd(), RECT{place.left, place.top, place.left + kSwatchSide, place.top + kSwatchSide}, *row.At(i));
    m_swatches.push_back(std::move(swatch));
  }
}

void CKeyFunPickDlg::CreateControls() {
  using namespace picker_layout;
  const bool tips = false;
  const std::u16string* tabTexts[3] = {&g_Texts.tc_page1, &g_Texts.tc_page2, &g_Texts.tc_page3};
  for (int i = 0; i < 3; ++i) {
    m_tabs[i].CreatePngBtn(hwnd(), &m_background, u"btn2_nr.png", u"btn2_ov.png", u"btn2_dn.png", nullptr,
                           false, *tabTexts[i], tips, kTabLeft, kTabTops[i], kIdTab1 + i);
    m_tabs[i].SetFont(m_font.get());
  }
  m_ok.CreatePngBtn(hwnd(), &m_background, u"btn_nr.png", u"btn_ov.png", u"btn_nr.png", nullptr, false,
                    g_Texts.tc_ok, tips, kOkLeft, kButtonTop, kIdOk);
  m_cancel.CreatePngBtn(hwnd(), &m_background, u"btn_nr.png", u"btn_ov.png", u"btn_nr.png", nullptr, false,
                        g_Texts.tc_cancel, tips, kCancelLeft, kButtonTop, kIdCancel);
  m_ok.SetFont(m_font.get());
  m_cancel.SetFont(m_font.get());
}

// Each page's control is made when its page first shows: a picker opened to change one key
// seldom visits all three, and every child window and its bitmaps add to the wait for the first.
void CKeyFunPickDlg::CreatePageControl(int page) {
  using namespace picker_layout;
  const bool tips = false;
  if (page == kPickPageMedia && !m_media.hwnd()) {
    m_media.CreatePngBtn(hwnd(), &m_background, u"combo_nr.png", u"combo_ov.png", u"combo_ov.png", nullptr,
                         false, u"", tips, kPageControlLeft, kPageControlTop, kIdMedia);
    m_media.SetFont(m_font.get());
    // Each item carries its row value, which SelectedValue later reports to OnMediaPicked.
    for (const MediaRow& row : m_picker.Media()) m_media.AddItem(0, row.value, row.text);
  } else if (page == kPickPageCombo && !m_comboDisplay.hwnd()) {
    m_comboDisplay.CreatePngBtn(hwnd(), &m_background, u"button_nr.png", u"button_nr.png", u"button_nr.png",
                                nullptr, false, u"", tips, kPageControlLeft, kPageControlTop, kIdCombo);
    m_comboDisplay.SetFont(m_font.get());
  } else if (page == kPickPageMacro && !m_tree.hwnd()) {
    // The colours are set before the tree window is created.
    m_tree.SetColours(kTreeFill, kTreeSelectionFill, kTreeSelectedText, kTreeNormalText, kTreeFrame);
    m_tree.CreateSkinned(hwnd(), kIdTree, &m_background, u"open.png", u"close.png", ToRect(kTree));
  }
}

void CKeyFunPickDlg::ShowPage(int page) {
  CreatePageControl(page);
  // Tab i belongs to page i + 1; the others are drawn as not pressed.
  for (int i = 0; i < 3; ++i) m_tabs[i].SetForcedDown(i + 1 == page);
  const std::pair<HWND, int> controls[] = {{m_comboDisplay.hwnd(), kPickPageCombo},
                                           {m_tree.hwnd(), kPickPageMacro},
                                           {m_media.hwnd(), kPickPageMedia}};
  // Controls not created yet have a null handle and are skipped.
  for (const auto& control : controls)
    if (control.first) ShowWindow(control.first, page == control.second ? SW_SHOW : SW_HIDE);
  // Keys go to the dialog itself, never to a control that is hidden now.
  if (page != kPickPageMacro) SetFocus(hwnd());
  const RECT area = ToRect(picker_layout::kPageArea);
  // Only the page area is invalidated, without erasing, because painting goes through the
  // offscreen buffer.
  InvalidateRect(hwnd(), &area, FALSE);
}

void CKeyFunPickDlg::SetComboCaption(const std::u16string& text) { m_comboDisplay.SetCaption(text); }

void CKeyFunPickDlg::SetMediaCaption(const std::u16string& text) { m_media.SetCaption(text, 5); }

// The scope operator calls the free function, not this member of the same name.
void CKeyFunPickDlg::ShowNotice(const std::u16string& text) { ::ShowNotice(hwnd(), text); }

bool CKeyFunPickDlg::Confirm(const std::u16string& text) { return ShowConfirm(hwnd(), text); }

// EndModal makes RunModal return this value to DoModal.
void CKeyFunPickDlg::Close(int modalResult) { EndModal(modalResult); }

void CKeyFunPickDlg::Draw(HDC dc, const RECT& client) {
  m_background.Draw(dc, client);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, picker_layout::kTextColour);
  ui::Selected font(dc, m_font.get());
  // The texts are rebuilt on each paint, so page labels and the empty-library notice follow the
  // picker's current state.
  for (const PickerText& text : m_picker.Texts()) {
    const std::wstring wide = Wide(text.text);
    RECT r = ToRect(text.rect);
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r, kTextFormat);
  }
}

void CKeyFunPickDlg::OnCommand(HWND from) {
  // A command without a control handle, as from a menu or accelerator, is ignored.
  if (!from) return;
  for (int i = 0; i < 3; ++i) {
    if (from == m_tabs[i].hwnd()) m_picker.OnTab(i + 1);
  }
  if (from == m_ok.hwnd()) m_picker.OnOk();
  else if (from == m_cancel.hwnd()) m_picker.OnCancel();
  else if (from == m_media.hwnd()) m_picker.OnMediaPicked(static_cast<uint32_t>(m_media.SelectedValue()));
}

void CKeyFunPickDlg::OnLeftDown(LPARAM lParam) {
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  // The hot spots are in client coordinates; a press anywhere else drags the window.
  if (picker_layout::kCloseHotSpot.Contains(x, y)) m_picker.OnCancel();
  else if (picker_layout::kRestoreHotSpot.Contains(x, y)) m_picker.OnRestoreDefault();
  else ui::DragByBackground(hwnd(), lParam);
}

bool CKeyFunPickDlg::PreTranslateMessage(MSG& msg) {
  if (!IsKeyMessage(msg.message)) return false;
  const bool up = msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
  // This runs before dispatch, so on the combination page no control or default handling sees the
  // key.
  if (m_picker.OnKeyMessage(up, static_cast<uint32_t>(msg.wParam), static_cast<uint32_t>(msg.lParam)))
    return true;
  // Elsewhere the keyboard works as in any dialog: Esc cancels, Enter is OK.
  if (msg.message != WM_KEYDOWN) return false;
  if (msg.wParam == VK_ESCAPE) m_picker.OnCancel();
  else if (msg.wParam == VK_RETURN) m_picker.OnOk();
  else return false;
  return true;
}

LRESULT CKeyFunPickDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT painted = 0;
  // Paint messages are handled first, drawing through m_buffer.
  if (ui::HandlePaintMessage(hwnd(), m_buffer, msg, wParam, painted,
                             [this](HDC dc, const RECT& client) { Draw(dc, client); }))
    return painted;
  switch (msg) {
    case WM_COMMAND: OnCommand(reinterpret_cast<HWND>(lParam)); return 0;
    // lParam carries the index of the swatch clicked.
    case WM_SWATCH_CLICKED: m_picker.OnSwatchClicked(static_cast<int64_t>(lParam)); return 0;
    case kScanLanded:
      // The notice of an empty library may go now that its macros are in.
      if (m_picker.OnScanLanded()) InvalidateRect(hwnd(), nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN: OnLeftDown(lParam); return 0;
    case WM_CLOSE: m_picker.OnCancel(); return 0;
    case WM_ACTIVATE:
      // On activation the dialog takes focus, so key messages reach it rather than a stale
      // control.
      if (LOWORD(wParam) != WA_INACTIVE) SetFocus(hwnd());
      return 0;
    default: return Default(msg, wParam, lParam);
  }
}

KeyPickOutcome RunKeyFunPickDlg(HWND parent, const KeyPickRequest& request) {
  CKeyFunPickDlg dialog;
  return dialog.DoModal(parent, request);
}

std::vector<std::u16string> KeyFunPickPictures() {
  // Every picture name used by Build, CreateControls and CreatePageControl, each listed once.
  return {u"pickfundlg.png", u"btn2_nr.png", u"btn2_ov.png", u"btn2_dn.png",
          u"button_nr.png",  u"btn_nr.png",  u"btn_ov.png",  u"combo_nr.png",
          u"combo_ov.png",   u"open.png",    u"close.png"};
}
