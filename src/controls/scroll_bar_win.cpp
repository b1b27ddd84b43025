/*
 * Wraps ScrollBarModel in a child window. Mouse and key messages become model calls, and Moved
 * repaints and tells the owner's callback when the position changed. A press on an arrow or the
 * track starts a timer that first waits, then repeats at a steady pace, asking the model to repeat
 * at the cursor. Every press takes the capture. OnButtonUp ends the press, the timer and the
 * capture together, and it also runs when the capture goes to another window. Painting goes
 * through an off-screen buffer and draws the track, both arrows and the thumb as solid fills.
 */
#include "controls/scroll_bar_win.h"

#include <windowsx.h>

namespace {

const wchar_t kScrollBarClass[] = L"VelkorScrollBar";
constexpr UINT_PTR kRepeatTimer = 1;
// As the system's own bar: a pause before a held button repeats, then a steady pace.
constexpr UINT kRepeatDelayMs = 350;
constexpr UINT kRepeatPeriodMs = 50;
// This is the gap between the thumb and the bar's sides.
constexpr int kThumbInset = 2;
// The arrow glyph is a triangle 8 pixels wide and 4 high.
constexpr int kGlyphHalfWidth = 4;
constexpr int kGlyphHeight = 4;

// The skin's colours: the panel's dark, its lines, and the accent on whatever is held down.
constexpr COLORREF kTrack = RGB(0x13, 0x16, 0x1B);
constexpr COLORREF kEdge = RGB(0x26, 0x2A, 0x33);
constexpr COLORREF kThumb = RGB(0x3B, 0x41, 0x4D);
constexpr COLORREF kThumbHover = RGB(0x58, 0x60, 0x70);
constexpr COLORREF kAccent = RGB(0x00, 0xAA, 0xFF);
constexpr COLORREF kGlyph = RGB(0x7A, 0x80, 0x8C);
constexpr COLORREF kGlyphHover = RGB(0xD9, 0xDC, 0xE3);
constexpr COLORREF kGlyphIdle = RGB(0x33, 0x38, 0x42);  // at the end it points to

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  // The stock DC brush takes its colour from SetDCBrushColor, so no brush object is created or
  // deleted per fill.
  SetDCBrushColor(dc, colour);
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

}  // namespace

CSkinScrollBar::~CSkinScrollBar() { Destroy(); }

bool CSkinScrollBar::Create(HWND parent, ScrollCallback onScroll) {
  m_onScroll = std::move(onScroll);
  // The bar is created without WS_VISIBLE and with zero height; Place sizes and shows it.
  return WindowBase::Create(kScrollBarClass, WS_CHILD | WS_CLIPSIBLINGS, 0,
                            RECT{0, 0, kSkinScrollBarWidth, 0}, parent);
}

void CSkinScrollBar::Place(const RECT& rect, bool shown) {
  if (!hwnd()) return;
  // The bar is also hidden when nothing scrolls, so a list that fits shows no bar.
  const bool visible = shown && m_model.Scrollable();
  RECT now{};
  GetWindowRect(hwnd(), &now);
  // The window's rect is converted to the parent's client coordinates so it can be compared with
  // `rect`, and the bar is moved only when they differ.
  MapWindowPoints(nullptr, GetParent(hwnd()), reinterpret_cast<POINT*>(&now), 2);
  if (!EqualRect(&now, &rect))
    SetWindowPos(hwnd(), nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  const bool wasVisible = (GetWindowLongW(hwnd(), GWL_STYLE) & WS_VISIBLE) != 0;
  // SW_SHOWNA shows the bar without activating it.
  if (visible != wasVisible) ShowWindow(hwnd(), visible ? SW_SHOWNA : SW_HIDE);
}

void CSkinScrollBar::SetRange(int32_t count, int32_t page, int32_t position) {
  // An unchanged range needs no repaint.
  if (count == m_model.Count() && page == m_model.Page() && position == m_model.Position()) return;
  m_model.SetRange(count, page, position);
  // Before Create there is no window, but the model still takes the range.
  if (hwnd()) InvalidateRect(hwnd(), nullptr, FALSE);
}

void CSkinScrollBar::Moved(bool positionChanged) {
  InvalidateRect(hwnd(), nullptr, FALSE);
  if (positionChanged && m_onScroll) m_onScroll(m_model.Position());
}

void CSkinScrollBar::UpdateHover(int32_t at) {
  // The bar repaints only when the hovered part changed.
  if (m_model.SetHover(m_model.HitTest(at))) InvalidateRect(hwnd(), nullptr, FALSE);
}

void CSkinScrollBar::OnButtonDown(LPARAM lParam) {
  const int32_t at = GET_Y_LPARAM(lParam);
  // The keys scroll this list from now on, as they would a system bar's.
  SetFocus(hwnd());
  SetCapture(hwnd());
  const bool moved = m_model.Press(at);
  // Only arrows and the track repeat. The first tick comes after kRepeatDelayMs, and clearing
  // m_repeating makes OnTimer switch to the steady period.
  if (m_model.Pressed() != ScrollPart::kNone && !m_model.Dragging()) {
    m_repeating = false;
    SetTimer(hwnd(), kRepeatTimer, kRepeatDelayMs, nullptr);
  }
  Moved(moved);
}

void CSkinScrollBar::OnMouseMove(LPARAM lParam) {
  // WM_MOUSELEAVE clears this flag, so the first move after the pointer returns asks for the next
  // leave notification.
  if (!m_tracking) {
    ui::TrackMouseLeave(hwnd());
    m_tracking = true;
  }
  const int32_t at = GET_Y_LPARAM(lParam);
  // While dragging, the hover is not updated; Draw colours the thumb by the drag alone.
  if (m_model.Dragging()) {
    Moved(m_model.Drag(at));
    return;
  }
  UpdateHover(at);
}

void CSkinScrollBar::OnButtonUp() {
  KillTimer(hwnd(), kRepeatTimer);
  // This is also reached from the WM_CAPTURECHANGED that the ReleaseCapture below sends. The model
  // was released first, so that second call returns here.
  if (m_model.Pressed() == ScrollPart::kNone) return;
  m_model.Release();
  if (GetCapture() == hwnd()) ReleaseCapture();
  InvalidateRect(hwnd(), nullptr, FALSE);
}

void CSkinScrollBar::OnTimer() {
  if (!m_repeating) {
    m_repeating = true;
    // Setting the same timer id again replaces its period: the first tick after the delay switches
    // to the steady pace.
    SetTimer(hwnd(), kRepeatTimer, kRepeatPeriodMs, nullptr);
  }
  POINT cursor{};
  GetCursorPos(&cursor);
  // The cursor is read anew on each tick, so a pointer that left the pressed part stops the
  // stepping without a mouse message.
  ScreenToClient(hwnd(), &cursor);
  if (m_model.Repeat(cursor.y)) Moved(true);
}

bool CSkinScrollBar::OnKey(WPARAM key) {
  ScrollKey scroll;
  switch (key) {
    case VK_UP: scroll = ScrollKey::kLineUp; break;
    case VK_DOWN: scroll = ScrollKey::kLineDown; break;
    case VK_PRIOR: scroll = ScrollKey::kPageUp; break;
    case VK_NEXT: scroll = ScrollKey::kPageDown; break;
    case VK_HOME: scroll = ScrollKey::kHome; break;
    case VK_END: scroll = ScrollKey::kEnd; break;
    default: return false;
  }
  if (m_model.Key(scroll)) Moved(true);
  // A recognised key counts as handled even at the end of the range, so it is not passed to the
  // default handling.
  return true;
}

void CSkinScrollBar::DrawArrow(HDC dc, const RECT& box, bool up) const {
  const ScrollPart part = up ? ScrollPart::kLineUp : ScrollPart::kLineDown;
  const bool held = m_model.Pressed() == part;
  const bool hover = m_model.Hover() == part;
  if (hover || held) Fill(dc, box, kEdge);
  // The glyph is dimmed when the position already sits at the end this arrow points to.
  const bool atEnd = up ? m_model.Position() == 0 : m_model.Position() >= m_model.MaxPosition();
  const COLORREF glyph = held ? kAccent : atEnd ? kGlyphIdle : hover ? kGlyphHover : kGlyph;
  const int cx = (box.left + box.right) / 2;
  // This centres the 4-pixel-high triangle vertically in its box.
  const int top = (box.top + box.bottom - kGlyphHeight) / 2;
  POINT points[3];
  if (up) {
    points[0] = POINT{cx - kGlyphHalfWidth, top + kGlyphHeight};
    points[1] = POINT{cx + kGlyphHalfWidth, top + kGlyphHeight};
    points[2] = POINT{cx, top};
  } else {
    points[0] = POINT{cx - kGlyphHalfWidth, top};
    points[1] = POINT{cx + kGlyphHalfWidth, top};
    points[2] = POINT{cx, top + kGlyphHeight};
  }
  SetDCBrushColor(dc, glyph);
  SetDCPenColor(dc, glyph);
  ui::Selected brush(dc, GetStockObject(DC_BRUSH));
  ui::Selected pen(dc, GetStockObject(DC_PEN));
  Polygon(dc, points, 3);
}

void CSkinScrollBar::Draw(HDC dc, const RECT& client) const {
  Fill(dc, client, kTrack);
  // A one-pixel line runs along the left edge; the arrows and the thumb start one pixel to its
  // right.
  Fill(dc, RECT{client.left, client.top, client.left + 1, client.bottom}, kEdge);
  const int arrow = m_model.ArrowLength();
  DrawArrow(dc, RECT{client.left + 1, client.top, client.right, client.top + arrow}, true);
  DrawArrow(dc, RECT{client.left + 1, client.bottom - arrow, client.right, client.bottom}, false);
  // A zero-length track, with the arrows filling the bar, leaves no thumb to draw.
  if (m_model.ThumbLength() <= 0) return;
  const ScrollPart thumb = ScrollPart::kThumb;
  const COLORREF colour = m_model.Dragging() ? kAccent : m_model.Hover() == thumb ? kThumbHover : kThumb;
  const int top = client.top + m_model.ThumbStart();
  Fill(dc, RECT{client.left + kThumbInset + 1, top, client.right - kThumbInset, top + m_model.ThumbLength()},
       colour);
}

LRESULT CSkinScrollBar::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT painted = 0;
  // Paint messages go to the buffered helper first, and `painted` holds the value to return for
  // them.
  if (ui::HandlePaintMessage(hwnd(), m_buffer, msg, wParam, painted,
                             [this](HDC dc, const RECT& client) { Draw(dc, client); }))
    return painted;
  switch (msg) {
    case WM_SIZE:
      // WM_SIZE carries the width in the low word and the height in the high word, so a
      // 12-pixel-wide bar gets 12-pixel arrows.
      m_model.SetGeometry(HIWORD(lParam), LOWORD(lParam));  // square arrows, as wide as the bar
      InvalidateRect(hwnd(), nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN: OnButtonDown(lParam); return 0;
    case WM_MOUSEMOVE: OnMouseMove(lParam); return 0;
    case WM_LBUTTONUP: OnButtonUp(); return 0;
    case WM_CAPTURECHANGED:
      // lParam names the window gaining the capture. When that is another window or none, the
      // press, the timer and the capture are dropped as on a button up.
      if (reinterpret_cast<HWND>(lParam) != hwnd()) OnButtonUp();
      return 0;
    case WM_MOUSELEAVE:
      m_tracking = false;
      if (m_model.SetHover(ScrollPart::kNone)) InvalidateRect(hwnd(), nullptr, FALSE);
      return 0;
    case WM_TIMER:
      if (wParam == kRepeatTimer) OnTimer();
      return 0;
    case WM_KEYDOWN:
      if (OnKey(wParam)) return 0;
      return Default(msg, wParam, lParam);
    // This asks a dialog to deliver the arrow keys here rather than use them to move between
    // controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: return Default(msg, wParam, lParam);
  }
}
