/*
 * Implements the scroll bar arithmetic. Geometry and range are stored, and the track, the thumb
 * length and the thumb start are derived from them on each call. The press state (the part held,
 * the grab offset and the dragged thumb start) carries a drag or a held button from one call to
 * the next. SetRange and MoveTo keep the position between 0 and MaxPosition, and MoveTo reports
 * only real changes, so callers repaint and notify only then.
 */
#include "controls/scroll_bar.h"

#include <algorithm>

namespace {

// a * b / c rounded to the nearest, without overflow for any bar or list a person can make.
int32_t Scale(int32_t a, int32_t b, int32_t c) {
  // A zero range or zero track maps everything to its start, which also keeps the division below
  // defined.
  if (c <= 0) return 0;
  const int64_t product = static_cast<int64_t>(a) * b;
  // Adding half of c rounds to the nearest: Scale(10, 1, 4) = (10 + 2) / 4 = 3.
  return static_cast<int32_t>((product + c / 2) / c);
}

}  // namespace

void ScrollBarModel::SetGeometry(int32_t length, int32_t arrowLength) {
  m_length = std::max<int32_t>(0, length);
  // For example, a 20-pixel bar asked for 12-pixel arrows gets arrows of 10 and an empty track.
  m_arrow = std::max<int32_t>(0, std::min(arrowLength, m_length / 2));
  // A thumb being dragged is held inside the track again after the track or the thumb changed
  // length.
  if (Dragging()) m_dragStart = std::max(TrackStart(), std::min(m_dragStart, TrackStart() + ThumbTravel()));
}

void ScrollBarModel::SetRange(int32_t count, int32_t page, int32_t position) {
  m_count = std::max<int32_t>(0, count);
  m_page = std::max<int32_t>(0, page);
  m_position = std::max<int32_t>(0, std::min(position, MaxPosition()));
  if (Dragging()) m_dragStart = std::max(TrackStart(), std::min(m_dragStart, TrackStart() + ThumbTravel()));
}

int32_t ScrollBarModel::MaxPosition() const {
  // This is the last first row that still fills a page; a page of 0 counts as 1, so 10 rows with
  // page 0 allow position 9.
  return std::max<int32_t>(0, m_count - std::max<int32_t>(1, m_page));
}

int32_t ScrollBarModel::TrackLength() const { return std::max<int32_t>(0, m_length - 2 * m_arrow); }

int32_t ScrollBarModel::ThumbLength() const {
  const int32_t track = TrackLength();
  if (!Scrollable()) return track;
  // For example, track 100, page 10 and count 100 give 10 pixels, which is raised to the 16-pixel
  // minimum.
  const int32_t proportional = Scale(track, m_page, m_count);
  return std::min(track, std::max(proportional, std::min(kScrollMinThumb, track)));
}

int32_t ScrollBarModel::ThumbStartFor(int32_t position) const {
  // Position 0 puts the thumb at the track's start and MaxPosition at its end; with MaxPosition 0,
  // Scale gives 0.
  return TrackStart() + Scale(ThumbTravel(), position, MaxPosition());
}

int32_t ScrollBarModel::ThumbStart() const { return Dragging() ? m_dragStart : ThumbStartFor(m_position); }

ScrollPart ScrollBarModel::HitTest(int32_t at) const {
  // Arrows are tested before Scrollable, so they are hit even when there is nothing to scroll;
  // MoveTo then reports no change.
  if (at < 0 || at >= m_length) return ScrollPart::kNone;
  if (at < m_arrow) return ScrollPart::kLineUp;
  if (at >= m_length - m_arrow) return ScrollPart::kLineDown;
  if (!Scrollable()) return ScrollPart::kNone;
  const int32_t thumb = ThumbStart();
  if (at < thumb) return ScrollPart::kPageUp;
  if (at < thumb + ThumbLength()) return ScrollPart::kThumb;
  return ScrollPart::kPageDown;
}

int32_t ScrollBarModel::PageStep() const { return std::max<int32_t>(1, m_page - 1); }

bool ScrollBarModel::MoveTo(int32_t position) {
  const int32_t clamped = std::max<int32_t>(0, std::min(position, MaxPosition()));
  if (clamped == m_position) return false;
  m_position = clamped;
  return true;
}

bool ScrollBarModel::Press(int32_t at) {
  m_pressed = HitTest(at);
  switch (m_pressed) {
    case ScrollPart::kThumb:
      m_dragStart = ThumbStartFor(m_position);
      // The offset is kept so the same point of the thumb stays under the pointer through the
      // drag.
      m_grab = at - m_dragStart;
      return false;
    case ScrollPart::kNone: return false;
    default: return Repeat(at);
  }
}

bool ScrollBarModel::Repeat(int32_t at) {
  // A held track part stops once the thumb reaches the pointer, because HitTest then gives kThumb
  // instead of the page part held.
  if (m_pressed == ScrollPart::kNone || m_pressed == ScrollPart::kThumb || HitTest(at) != m_pressed)
    return false;
  switch (m_pressed) {
    case ScrollPart::kLineUp: return MoveTo(m_position - 1);
    case ScrollPart::kLineDown: return MoveTo(m_position + 1);
    case ScrollPart::kPageUp: return MoveTo(m_position - PageStep());
    case ScrollPart::kPageDown: return MoveTo(m_position + PageStep());
    default: return false;
  }
}

bool ScrollBarModel::Drag(int32_t at) {
  if (!Dragging()) return false;
  if (ThumbTravel() <= 0) return false;  // the thumb fills the track: nowhere to drag it
  // For example, track start 12, travel 50, grab 5, pointer at 42 and MaxPosition 90 give thumb
  // start 37 and position Scale(25, 90, 50) = 45.
  m_dragStart = std::max(TrackStart(), std::min(at - m_grab, TrackStart() + ThumbTravel()));
  return MoveTo(Scale(m_dragStart - TrackStart(), MaxPosition(), ThumbTravel()));
}

void ScrollBarModel::Release() { m_pressed = ScrollPart::kNone; }

bool ScrollBarModel::SetHover(ScrollPart part) {
  if (part == m_hover) return false;
  m_hover = part;
  return true;
}

bool ScrollBarModel::Key(ScrollKey key) {
  switch (key) {
    case ScrollKey::kLineUp: return MoveTo(m_position - 1);
    case ScrollKey::kLineDown: return MoveTo(m_position + 1);
    case ScrollKey::kPageUp: return MoveTo(m_position - PageStep());
    case ScrollKey::kPageDown: return MoveTo(m_position + PageStep());
    case ScrollKey::kHome: return MoveTo(0);
    case ScrollKey::kEnd: return MoveTo(MaxPosition());
  }
  // This is reached only for a value outside the enum.
  return false;
}
