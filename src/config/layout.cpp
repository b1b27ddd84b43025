/*
 * Holds the default key layout in three globals and answers which key a point falls in.
 * LoadKeyLayout reads the numbered [KEY] entries through ParseKeyEntry into DefaultKeyTable and
 * sets g_KeyCount, while SetUnRectKey fills g_UnRectKey with one polygon outline. PolygonKeySlot
 * links that polygon to a table slot by matrix index. HitTestLayout then tests the slots in order,
 * using the polygon instead of the rectangle for that one slot. Results depend on whatever is
 * loaded when the test is made, and ClearLayout zeroes all three globals.
 */
#include "config/layout.h"

#include <cstring>

#include "config/settings.h"
#include "log/log.h"
#include "platform/platform.h"
#include "platform/u16.h"

KEYINFO DefaultKeyTable[kKeySlots];
int g_KeyCount = 0;
UNRECTKEY g_UnRectKey;

namespace {

// Only this many comma-separated fields are read; anything after the eighth field is ignored.
constexpr int kEntryFields = 8;
constexpr size_t kEntryUnits = 512;
constexpr uint32_t kKeyboardKeyWord = 0x020000A0;

// A modifier key as a layout default is sent as its modifier bit, not as a key.
uint8_t ModifierBit(uint8_t vk) {
  switch (vk) {
    case 0x11:
    case 0xA2: return 0x01;  // Ctrl, left Ctrl
    case 0x10:
    case 0xA0: return 0x02;  // Shift, left Shift
    case 0x12:
    case 0xA4: return 0x04;  // Alt, left Alt
    case 0x5B: return 0x08;  // left Windows
    case 0xA3: return 0x10;  // right Ctrl
    case 0xA1: return 0x20;  // right Shift
    case 0xA5: return 0x40;  // right Alt
    case 0x5C: return 0x80;  // right Windows
    default: return 0;
  }
}

}  // namespace

const KEYINFO* DefaultKeyEntry(int slot) {
  // Checking both the loaded count and the array size keeps an oversized g_KeyCount from indexing
  // past the table.
  if (slot < 0 || slot >= g_KeyCount || slot >= kKeySlots) return nullptr;
  return &DefaultKeyTable[slot];
}

void ClearLayout() {
  std::memset(DefaultKeyTable, 0, sizeof DefaultKeyTable);
  g_KeyCount = 0;
  std::memset(&g_UnRectKey, 0, sizeof g_UnRectKey);
}

KeyEntryParse ParseKeyEntry(const std::u16string& value, KEYINFO& out) {
  KeyEntryParse result;
  std::memset(&out, 0, sizeof out);
  // Fields missing from a short value stay zero, so the entry still gets filled with zeroed
  // trailing parts.
  int32_t field[kEntryFields] = {};
  size_t i = 0, end = value.size();
  // Runs of commas are skipped before each field, so an empty field does not count: in "1,,2" the
  // 2 becomes field 1, not field 2.
  for (int f = 0; f < kEntryFields; ++f) {
    while (i < end && value[i] == u',') ++i;
    if (i >= end) break;
    size_t comma = value.find(u',', i);
    if (comma == std::u16string::npos) comma = end;
    // Fields 4 to 6 (type, code, modifier) are hexadecimal and the rest decimal, so in
    // "0,0,40,40,2,41,0,5" the type is 2 and the code is 0x41.
    int base = f >= 4 && f <= 6 ? 16 : 10;
    // Parsing stops at the first bad field, so that field and every later one stay zero.
    if (!ParseWholeNumber(value.substr(i, comma - i), base, field[f])) {
      field[f] = 0;
      result.parseError = true;
      break;
    }
    i = comma;
  }

  out.rcKey = RECT32{field[0], field[1], field[2], field[3]};
  uint8_t type = static_cast<uint8_t>(field[4]);
  // Type 2 gets the fixed keyboard code word and keeps vk and modifier as separate bytes. Any
  // other type is packed with the type in the top byte over the low 24 bits of field 5, so type 3
  // with code 123456 gives 0x03123456.
  if (type == 2) {
    SetKeyCodeWord(out, kKeyboardKeyWord);
    out.bVk = static_cast<uint8_t>(field[5]);
    out.bModifier = static_cast<uint8_t>(field[6]);
    // A modifier key turns into a bit with no vk: vk A0 with modifier 01 ends as vk 0 and modifier
    // 0x03.
    if (uint8_t bit = ModifierBit(out.bVk)) {
      out.bVk = 0;
      out.bModifier |= bit;
    }
  } else {
    SetKeyCodeWord(out, (static_cast<uint32_t>(type) << 24) | (static_cast<uint32_t>(field[5]) & 0xFFFFFF));
  }
  // Only the low byte of field 8 is kept, so a matrix index of 300 is stored and checked as 44.
  uint8_t matrix = static_cast<uint8_t>(field[7]);
  out.nMatrix = matrix;
  // A parse error alone does not reject the entry; acceptance depends only on the matrix index.
  result.accepted = matrix < kKeySlots;
  return result;
}

void LoadKeyLayout(const std::u16string& iniPath) { LoadKeyLayout(plat::IniFile(iniPath)); }

void LoadKeyLayout(const plat::IniFile& ini) {
  std::memset(DefaultKeyTable, 0, sizeof DefaultKeyTable);
  int slot = 0;
  // Reading stops at the first missing or empty Kn, so the numbering must run on from K1 without
  // gaps. The number > 0 test stops the loop if the counter wraps.
  for (int number = 1; slot < kKeySlots && number > 0; ++number) {
    std::u16string value = ini.GetString(u"KEY", u16::Format(u"K%d", number), u"", kEntryUnits);
    if (value.empty()) break;
    KEYINFO entry;
    KeyEntryParse parsed = ParseKeyEntry(value, entry);
    if (parsed.parseError) plat::ShowMessageBox(u"Data parse error!", u"Error", plat::kMbOk);
    // A rejected entry takes no slot, so later entries move down and their slots no longer match
    // their Kn numbers.
    if (!parsed.accepted) {
      plat::ShowMessageBox(u"Wrong matrix index value!", u"Warning", plat::kMbOk);
      continue;
    }
    DefaultKeyTable[slot++] = entry;
  }
  g_KeyCount = slot;
}

void SetUnRectKey(const int32_t* numbers, int count) {
  std::memset(&g_UnRectKey, 0, sizeof g_UnRectKey);
  // With fewer than nine numbers the polygon stays cleared, which PolygonKeySlot reports as no
  // polygon key.
  if (count < 9) return;
  g_UnRectKey.nMatrix = numbers[0];
  int n = 0;
  int i = 1;
  // Pairs are read until one starts with x 0, the numbers run out, or the cap is hit, and an
  // unpaired last number is ignored. For example, {5, 1,1, 9,1, 9,9, 1,1, 0} gives four points
  // whose first equals the last.
  for (; i + 1 < count && numbers[i] != 0 && n < kMaxPolygonPoints; i += 2) {
    g_UnRectKey.pt[n] = POINT32{numbers[i], numbers[i + 1]};
    LogPrint(u"EnterPt[%d]=(%d,%d)", n, numbers[i], numbers[i + 1]);
    ++n;
  }
  g_UnRectKey.nPoints = n;
  // This is true only when the cap stopped the loop while another nonzero pair was still waiting.
  if (n == kMaxPolygonPoints && i + 1 < count && numbers[i] != 0)
    LogPrint(u"UnRectKey: only the first %d points are used", kMaxPolygonPoints);
  // With no vertex at all there is no outline to close.
  if (n > 0 &&
      (g_UnRectKey.pt[n - 1].x != g_UnRectKey.pt[0].x || g_UnRectKey.pt[n - 1].y != g_UnRectKey.pt[0].y))
    plat::ShowMessageBox(u"EnterPt[0]!=EnterPt[Last] ", u"Error", plat::kMbOk);
}

int PolygonKeySlot() {
  if (g_UnRectKey.nMatrix == 0 || g_UnRectKey.nPoints < 3) return -1;
  int found = -1;
  // The loop never breaks, so when matrix indices repeat the last matching slot wins.
  for (int slot = 0; slot < g_KeyCount && slot < kKeySlots; ++slot)
    if (DefaultKeyTable[slot].nMatrix == g_UnRectKey.nMatrix) found = slot;
  return found;
}

bool PointInPolygon(const POINT32* pts, int count, int x, int y) {
  bool inside = false;
  // j trails i by one and starts at the last vertex, so each edge, including the closing one, is
  // tested once.
  for (int i = 0, j = count - 1; i < count; j = i++) {
    int64_t yi = pts[i].y, yj = pts[j].y;
    // Using > at both ends skips horizontal edges and counts a vertex lying exactly at y on only
    // one of its two edges.
    if ((yi > y) == (yj > y)) continue;
    // Does the edge cross the horizontal ray to the right of (x, y)? Compare without dividing;
    // double keeps the products of extreme coordinates from overflowing.
    double dy = static_cast<double>(yj - yi);
    double lhs = static_cast<double>(x - int64_t(pts[i].x)) * dy;
    double rhs = static_cast<double>(int64_t(pts[j].x) - pts[i].x) * static_cast<double>(y - yi);
    // This is x < crossing x, multiplied out by dy: (x - xi) * dy < (xj - xi) * (y - yi). The
    // comparison flips when dy is negative because multiplying by a negative number reverses it.
    if (dy > 0 ? lhs < rhs : lhs > rhs) inside = !inside;
  }
  return inside;
}

namespace {
// The hit test over any store of rectangles: `rectOf(slot)` gives a slot's rectangle.
template <typename RectOf>
int HitTestSlots(int count, RectOf rectOf, int shapedSlot, const POINT32* pts, int nPts, int x, int y) {
  // Clamped so neither accessor reads past a store of kKeySlots entries.
  if (count > kKeySlots) count = kKeySlots;
  for (int slot = 0; slot < count; ++slot) {
    // With fewer than three points the shaped slot falls back to its rectangle.
    if (slot == shapedSlot && nPts >= 3) {
      if (PointInPolygon(pts, nPts, x, y)) return slot;
      continue;
    }
    const RECT32& r = rectOf(slot);
    // The first match wins, so where keys overlap the lower slot is returned.
    if (r.left <= x && x < r.right && r.top <= y && y < r.bottom) return slot;
  }
  return -1;
}
}  // namespace

int HitTestKeys(const KEYINFO* keys, int count, int shapedSlot, const POINT32* pts, int nPts, int x, int y) {
  return HitTestSlots(
      count, [keys](int slot) -> const RECT32& { return keys[slot].rcKey; }, shapedSlot, pts, nPts, x, y);
}

int HitTestRects(const RECT32* rects, int count, int shapedSlot, const POINT32* pts, int nPts, int x, int y) {
  return HitTestSlots(
      count, [rects](int slot) -> const RECT32& { return rects[slot]; }, shapedSlot, pts, nPts, x, y);
}

int HitTestLayout(int x, int y) {
  // PolygonKeySlot is recomputed on every call, so a change to the table or the polygon takes
  // effect at once.
  return HitTestKeys(DefaultKeyTable, g_KeyCount, PolygonKeySlot(), g_UnRectKey.pt, g_UnRectKey.nPoints, x,
                     y);
}
