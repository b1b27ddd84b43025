/*
 * Works out a message box's behaviour without touching a window. Layout places the buttons, field,
 * title, icon and message on a background of a given size, and CentreBody then moves the message
 * and icon once the message has been measured. Layout must run first, because CentreBody reads and
 * rewrites the rectangles it filled. OnKey maps keys to an action, except in a capture box, where
 * every key goes to the KeyCapture. AcceptOk stores the field's result.
 */
#include "controls/msg_box.h"

#include <cstdint>

#include "config/key_names.h"

namespace ui {
namespace {

constexpr int kEditWidth = 400;
constexpr int kEditTop = 100;
constexpr int kEditBottom = 124;
constexpr int kMargin = 20;
constexpr int kButtonsTopGap = 55;  // the buttons sit 45 px above the bottom and are ~30 high
constexpr uint8_t kVkReturn = 13;
constexpr uint8_t kVkEscape = 27;

}  // namespace

// Only the text, number and capture types get a field; notice, confirm and any other type,
// including the default -1, get None.
MsgEdit MsgBoxModel::Edit() const {
  switch (type) {
    case kMsgText: return MsgEdit::Text;
    case kMsgNumber: return MsgEdit::Digits;
    case kMsgCapture: return MsgEdit::Capture;
    default: return MsgEdit::None;
  }
}

MsgBoxLayout MsgBoxModel::Layout(int width, int height, int iconWidth, int iconHeight) const {
  MsgBoxLayout l;
  // Buttons are anchored to the right and bottom edges; on a 400x200 picture exit sits at
  // (364,10), Cancel at (313,155) and OK 77 px left of it at (236,155).
  l.exit = {width - 36, 10};
  l.cancel = {width - 87, height - 45};
  l.ok = {l.cancel.x - 77, l.cancel.y};
  if (type == kMsgNotice) {
    l.ok = l.cancel;
    l.cancelShown = false;
  }
  l.edit = Edit();
  if (l.edit != MsgEdit::None) {
    const int left = (width - kEditWidth) / 2;
    l.editRect = RECT32{left, kEditTop, left + kEditWidth, kEditBottom};
  }
  l.titleRect = RECT32{kMargin, 8, width - 44, 34};
  const int bodyTop = 44;
  int textLeft = kMargin;
  if (iconWidth > 0 && iconHeight > 0) {
    l.iconRect = RECT32{kMargin, bodyTop, kMargin + iconWidth, bodyTop + iconHeight};
    textLeft += iconWidth + 12;
  }
  // With a field the message ends 4 px above it, otherwise 55 px above the bottom; a 90 px-tall
  // picture without a field gives 35, raised to 44 so the height is never negative.
  const int bodyBottom = l.edit != MsgEdit::None ? kEditTop - 4 : height - kButtonsTopGap;
  l.messageRect = RECT32{textLeft, bodyTop, width - kMargin, bodyBottom > bodyTop ? bodyBottom : bodyTop};
  return l;
}

void MsgBoxModel::CentreBody(MsgBoxLayout& l, int textHeight) {
  const int top = l.messageRect.top;
  const int bottom = l.messageRect.bottom;
  // A rectangle from 44 to 96 has middle 70: a 20 px message moves its top to 60, while a 60 px
  // one keeps 44.
  const int middle = (top + bottom) / 2;
  // A message taller than its space starts at the top and is cut at the bottom.
  if (textHeight < bottom - top) l.messageRect.top = middle - textHeight / 2;
  // An all-zero iconRect (no icon) is left alone; otherwise the icon is centred on the same line
  // but never above the old top, keeping its height.
  const int iconHeight = l.iconRect.bottom - l.iconRect.top;
  if (iconHeight > 0) {
    l.iconRect.top = middle - iconHeight / 2;
    if (l.iconRect.top < top) l.iconRect.top = top;
    l.iconRect.bottom = l.iconRect.top + iconHeight;
  }
}

MsgKeyAction MsgBoxModel::OnKey(uint8_t vk, bool up, bool extended, uint8_t scanCode) {
  if (type == kMsgCapture) return OnCapturedKey(CapturedKeyCode(vk, extended, scanCode), up);
  // Only key-downs end the box; key-ups of Enter and Esc pass through.
  if (!up && vk == kVkReturn) return MsgKeyAction::Ok;
  if (!up && vk == kVkEscape) return MsgKeyAction::Cancel;
  return MsgKeyAction::Pass;
}

MsgKeyAction MsgBoxModel::OnCapturedKey(uint8_t code, bool up) {
  if (type != kMsgCapture) return MsgKeyAction::Pass;
  capture.OnKey(code, up);
  // Every key belongs to the capture, Esc, Enter and Alt+F4 included: any of them may be the
  // combination the user wants; the buttons end the box.
  return MsgKeyAction::Capture;
}

std::u16string MsgBoxModel::CaptureText() const {
  return LongComboText(capture.modifiers, capture.key1, capture.key2);
}

int MsgBoxModel::AcceptOk(const std::u16string& fieldText) {
  if (type == kMsgNumber) number = ParseFieldNumber(fieldText);
  if (type == kMsgText) {
    // An empty text field turns OK into Cancel and leaves text unchanged; an empty number field
    // stores 0.
    if (fieldText.empty()) return kMsgCancel;
    text = fieldText;
  }
  return kMsgOk;
}

int32_t ParseFieldNumber(const std::u16string& text) {
  int64_t value = 0;
  for (char16_t c : text) {
    // Parsing stops at the first non-digit, so "12a3" gives 12 and "-5" gives 0.
    if (c < u'0' || c > u'9') break;
    value = value * 10 + (c - u'0');
    // The 64-bit sum caps at INT32_MAX as soon as it passes it, so "3000000000" gives 2147483647.
    if (value > INT32_MAX) return INT32_MAX;
  }
  return static_cast<int32_t>(value);
}

MsgPoint CentreOver(const RECT32* owner, const RECT32& screen, int width, int height) {
  const RECT32& area = owner ? *owner : screen;
  int x = area.left + (area.right - area.left - width) / 2;
  int y = area.top + (area.bottom - area.top - height) / 2;
  // Right and bottom clamps come before left and top, so a window larger than the screen ends at
  // the screen's top-left corner.
  if (x + width > screen.right) x = screen.right - width;
  if (y + height > screen.bottom) y = screen.bottom - height;
  if (x < screen.left) x = screen.left;
  if (y < screen.top) y = screen.top;
  return {x, y};
}

}  // namespace ui
