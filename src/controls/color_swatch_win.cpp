/*
 * Draws one colour swatch and reports clicks on it to its parent. CreateSwatch copies the swatch
 * state, makes the brushes and pen once and creates the child window. The setters change that
 * state and invalidate the window. Every paint then goes through the off-screen buffer into Draw,
 * which lays out the square from the state's Paint result. A press captures the mouse, and the
 * matching release inside the client area posts WM_SWATCH_CLICKED with the parameters the state's
 * Click returns.
 */
#include "controls/color_swatch_win.h"

#include <windowsx.h>

namespace {

const wchar_t kColorBtnClass[] = L"VelkorColorBtn";

RECT ToRect(const PixelRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

}  // namespace

bool CColorBtnDlg::CreateSwatch(HWND parent, const RECT& rect, const ColorSwatch& state) {
  m_state = state;
  MakeBrushes();
  m_nonePen.Reset(CreatePen(PS_SOLID, 1, kSwatchNoneLine));
  // The control identifier is 1000 plus the swatch index, so swatch 3 gets 1003 and the parent can
  // tell swatches apart.
  return Create(kColorBtnClass, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, rect, parent, L"",
                static_cast<UINT_PTR>(1000 + state.index));
}

// Each Reset deletes the brush it held before taking the new one. SetColour remakes only the fill
// brush.
void CColorBtnDlg::MakeBrushes() {
  m_background.Reset(CreateSolidBrush(kSwatchBackground));
  m_fill.Reset(CreateSolidBrush(m_state.colour));
  m_selectedBorder.Reset(CreateSolidBrush(m_state.selectedBorder));
  m_normalBorder.Reset(CreateSolidBrush(m_state.normalBorder));
}

void CColorBtnDlg::SetSelected(bool selected) {
  // Compares as booleans, so any nonzero stored flag counts as selected and a repeated call does
  // not repaint.
  if ((m_state.selected != 0) == selected) return;
  m_state.selected = selected ? 1 : 0;
  Repaint();
}

void CColorBtnDlg::SetColour(uint32_t colour) {
  if (m_state.colour == colour) return;
  m_state.colour = colour;
  m_fill.Reset(CreateSolidBrush(colour));
  Repaint();
}

void CColorBtnDlg::Repaint() {
  // Before the window exists there is nothing to invalidate; the new state shows at the first
  // paint. FALSE skips the erase, since Draw covers the whole client area.
  if (hwnd()) InvalidateRect(hwnd(), nullptr, FALSE);
}

void CColorBtnDlg::Draw(HDC dc, const RECT& client) {
  const SwatchPaint paint = m_state.Paint(client.right, client.bottom);
  RECT window = ToRect(paint.window);
  FillRect(dc, &window, m_background.get());
  // The crossed line comes before the fill and the frame comes last, so the border is never
  // painted over.
  if (paint.crossed) {
    ui::Selected pen(dc, m_nonePen.get());
    MoveToEx(dc, paint.lineFromX, paint.lineFromY, nullptr);
    LineTo(dc, paint.lineToX, paint.lineToY);
  }
  if (paint.filled) {
    RECT fill = ToRect(paint.fill);
    FillRect(dc, &fill, m_fill.get());
  }
  FrameRect(dc, &window, m_state.selected ? m_selectedBorder.get() : m_normalBorder.get());
}

void CColorBtnDlg::OnLeftUp(LPARAM lParam) {
  RECT client;
  GetClientRect(hwnd(), &client);
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  // With the mouse captured, the release can arrive outside the swatch. Signed coordinates make a
  // point to the left or above negative, so it fails this test and nothing is posted.
  if (!PtInRect(&client, at)) return;
  const SwatchClick click = m_state.Click();
  // Posted rather than sent, so the parent acts on the click after this handler returns.
  PostMessageW(GetParent(hwnd()), WM_SWATCH_CLICKED, click.wParam, click.lParam);
}

LRESULT CColorBtnDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT painted = 0;
  if (ui::HandlePaintMessage(hwnd(), m_buffer, msg, wParam, painted,
                             [this](HDC dc, const RECT& client) { Draw(dc, client); }))
    return painted;
  switch (msg) {
    // Capture makes sure the release comes back to this window even if it happens elsewhere.
    case WM_LBUTTONDOWN: SetCapture(hwnd()); return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == hwnd()) ReleaseCapture();
      OnLeftUp(lParam);
      return 0;
    // The second press of a double click takes no capture, but its release still reaches OnLeftUp
    // and counts as a click.
    case WM_LBUTTONDBLCLK: return 0;
    default: return Default(msg, wParam, lParam);
  }
}
