/*
 * Drives a slider thumb that is a child window of its track. Mouse messages are turned into
 * positions along the model's axis, in the track's coordinates, and handed to SliderModel. The
 * window then moves to the model's thumb offset, and the model's reports are posted to the track
 * window. Painting draws the track's pixels under the thumb before the image, so the image's
 * transparent parts show the track.
 */
#include "controls/png_slider_win.h"

#include "controls/png_slider_bar_win.h"

namespace {

const wchar_t kThumbClass[] = L"VelkorSliderThumb";

}  // namespace

bool CPngSlider::Create(CPngSliderBar* bar, int32_t id, const std::u16string& image) {
  m_bar = bar;
  if (!image.empty()) m_image.LoadSkin(image);
  m_model.SetId(id);
  // The window is exactly the size of the loaded image.
  RECT rect = {0, 0, m_image.width(), m_image.height()};
  return WindowBase::Create(kThumbClass, WS_CHILD | WS_VISIBLE, 0, rect, bar->hwnd(), L"",
                            static_cast<UINT_PTR>(id));
}

void CPngSlider::Place() {
  if (!hwnd() || !m_bar) return;
  RECT track;
  GetClientRect(m_bar->hwnd(), &track);
  int x, y;
  if (m_model.Vertical()) {
    // The thumb is centred across the track and placed along it by the model; for example, a
    // 20-pixel track and an 8-pixel image give x = 6.
    x = (track.right - m_image.width()) / 2;
    y = m_model.ThumbOffset();
  } else {
    x = m_model.ThumbOffset();
    y = (track.bottom - m_image.height()) / 2;
  }
  RECT now;
  GetWindowRect(hwnd(), &now);
  MapWindowPoints(nullptr, m_bar->hwnd(), reinterpret_cast<POINT*>(&now), 2);
  // Skipping an unchanged position avoids a move and two forced repaints on every mouse message
  // that leaves the offset as it was.
  if (now.left == x && now.top == y) return;
  // The track repaints the strip the thumb leaves and the thumb paints itself, both from their
  // off-screen buffers and before anything else is drawn, so a drag never shows a gap.
  SetWindowPos(hwnd(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
  UpdateWindow(m_bar->hwnd());
  UpdateWindow(hwnd());
}

int32_t CPngSlider::TrackCoordinate(LPARAM lParam) const {
  // The signed casts keep points left of or above the window negative, which can happen while the
  // capture delivers them outside it.
  POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  MapWindowPoints(hwnd(), m_bar->hwnd(), &pt, 1);
  return m_model.Vertical() ? pt.y : pt.x;
}

void CPngSlider::Post(const SliderReport& report) const {
  if (report && m_bar)
    PostMessageW(m_bar->hwnd(), report.message, static_cast<WPARAM>(report.value), report.id);
}

void CPngSlider::OnPaint() {
  ui::PaintBuffered(hwnd(), m_buffer, [this](HDC dc, const RECT&) {
    POINT origin = {0, 0};
    // This is the thumb's origin in track coordinates; drawing the track shifted by its negation
    // paints just the strip beneath the thumb.
    MapWindowPoints(hwnd(), m_bar->hwnd(), &origin, 1);
    m_bar->DrawUnder(dc, -origin.x, -origin.y);
    m_image.Draw(dc, 0, 0);
  });
}

void CPngSlider::OnButtonDown(LPARAM lParam) {
  if (m_model.Press(TrackCoordinate(lParam))) SetCapture(hwnd());
}

void CPngSlider::OnMouseMove(LPARAM lParam) {
  if (!m_model.Dragging()) return;
  bool moved = false;
  SliderReport report = m_model.Drag(TrackCoordinate(lParam), &moved);
  // The report is handed on whether or not the thumb moved; Post sends it only when it tests true
  // and a track is set.
  if (moved) Place();
  Post(report);
}

void CPngSlider::OnButtonUp(LPARAM lParam) {
  if (!m_model.Dragging()) return;
  SliderReport report = m_model.Release(TrackCoordinate(lParam));
  // The drag is over before the capture goes, so losing it changes nothing.
  ReleaseCapture();
  Place();
  Post(report);
}

void CPngSlider::OnCaptureChanged() {
  // Only a capture lost while the model still drags, such as to another window, gets past this
  // check; the thumb then goes where the model puts it after the cancel.
  if (!m_model.Dragging()) return;
  m_model.CancelDrag();
  Place();
}

LRESULT CPngSlider::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: OnPaint(); return 0;
    // Returning nonzero tells Windows the background is handled, because OnPaint covers the whole
    // window and an erase would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: OnButtonDown(lParam); return 0;
    case WM_MOUSEMOVE: OnMouseMove(lParam); return 0;
    case WM_LBUTTONUP: OnButtonUp(lParam); return 0;
    case WM_CAPTURECHANGED: OnCaptureChanged(); return 0;
    default: return Default(msg, wParam, lParam);
  }
}
