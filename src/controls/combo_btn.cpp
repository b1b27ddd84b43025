/*
 * Keeps the items, lists and selection of a combo button apart from any window. Items live in 24
 * owning lists, and one list is active. Selection by index or by value writes the index, the value
 * and the caption together. BuildMenuItems copies at most 15 items of the active list for the
 * menu, and OnMenuPicked maps a pick back to a selection through SelectByValue. PlaceMenu and
 * PlaceComboMenu compute where that menu opens on the screen.
 */
#include "controls/combo_btn.h"

#include <algorithm>
#include <new>

namespace controls {

namespace {

// Accepts 0 to 23. Every public method that takes a list number checks it here first.
bool ValidList(int list) { return list >= 0 && list < kComboListCount; }

}  // namespace

bool ComboModel::AddItem(int list, uint32_t value, const std::u16string& caption) {
  if (!ValidList(list)) return false;
  // The empty braces zero the caption, so any characters after the copied ones stay terminators.
  ComboItem* item = new (std::nothrow) ComboItem{value, {}};
  if (!item) return false;
  // Copies at most 19 characters, so a 25-character caption keeps its first 19 and szText[19]
  // stays 0.
  caption.copy(item->szText, kComboCaptionChars);
  if (!lists_[list].AddTail(item)) {
    // The list did not take the item, so it is freed here.
    delete item;
    return false;
  }
  return true;
}

void ComboModel::ClearList(int list) {
  if (ValidList(list)) lists_[list].RemoveAll();
}

size_t ComboModel::ItemCount(int list) const { return ValidList(list) ? lists_[list].GetCount() : 0; }

bool ComboModel::SetActiveList(int list) {
  if (!ValidList(list)) return false;
  active_ = list;
  return true;
}

int32_t ComboModel::MenuWidth(int32_t buttonWidth) const {
  // A width of 0 or less falls back to the button: a 120-pixel button gives a 116-pixel menu.
  return menuWidth_ >= 1 ? menuWidth_ : buttonWidth - 4;
}

const ComboItem* ComboModel::ShownItem(int index) const {
  auto pos = lists_[active_].GetHeadPosition();
  // Walks `index` links from the head of the active list and stops early if the list runs out.
  // Unlike the menu, this walk is not limited to 15 items.
  for (int i = 0; pos && i < index; ++i) pos = CMyList<ComboItem>::Next(pos);
  return CMyList<ComboItem>::GetAt(pos);
}

void ComboModel::SelectByIndex(int index) {
  if (index < 0) {
    caption_.clear();
    selectedIndex_ = -1;
    selectedValue_ = kComboNoValue;
    return;
  }
  const ComboItem* item = ShownItem(index);
  if (!item) return;
  caption_.assign(item->szText);
  selectedIndex_ = index;
  selectedValue_ = static_cast<int32_t>(item->dwValue);
}

bool ComboModel::SelectByValue(uint32_t value) {
  auto pos = lists_[active_].GetHeadPosition();
  // Only the first 15 items are searched, the same ones BuildMenuItems puts in the menu. The loop
  // counter then serves as the index handed to SelectByIndex.
  for (int i = 0; pos && i < kComboMenuItems; ++i, pos = CMyList<ComboItem>::Next(pos)) {
    if (CMyList<ComboItem>::GetAt(pos)->dwValue == value) {
      SelectByIndex(i);
      return true;
    }
  }
  return false;
}

int ComboModel::BuildMenuItems(VorlaxItem (&items)[kComboMenuItems]) const {
  int count = 0;
  for (auto pos = lists_[active_].GetHeadPosition(); pos && count < kComboMenuItems;
       pos = CMyList<ComboItem>::Next(pos)) {
    const ComboItem* item = CMyList<ComboItem>::GetAt(pos);
    VorlaxItem& out = items[count++];
    out = VorlaxItem{kVorlaxItemNormal, item->dwValue, {}};
    std::copy(item->szText, item->szText + kComboCaptionChars, out.szText);
  }
  return count;
}

bool ComboModel::OnMenuPicked(uintptr_t value, intptr_t menuNumber) {
  // The value is range-checked before it is narrowed. The menu number is the list that was active
  // when the menu opened.
  if (static_cast<uint64_t>(value) > UINT32_MAX || menuNumber != active_) return false;
  return SelectByValue(static_cast<uint32_t>(value));
}

ScreenPoint PlaceMenu(const RECT32& anchor, int32_t menuHeight, int32_t screenHeight) {
  ScreenPoint at{anchor.left, anchor.bottom};
  // Example: an anchor with top 680 and bottom 700, a 300-pixel menu and a 900-pixel screen give
  // 1000 > 900, so the menu opens at y 380.
  if (anchor.bottom + menuHeight > screenHeight) at.y = anchor.top - menuHeight;
  return at;
}

ScreenPoint PlaceComboMenu(const RECT32& button, int itemCount, int32_t screenHeight) {
  // Five items make a menu 100 pixels tall.
  ScreenPoint at = PlaceMenu(button, kVorlaxItemHeight * itemCount, screenHeight);
  at.x += 2;
  return at;
}

}  // namespace controls
