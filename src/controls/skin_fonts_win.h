// The skin's fonts: one font per height and weight for the whole program, made when first asked
// for. Every dialog and button draws in the same few fonts, and a font a window made for itself
// was one more GDI object per button.
#pragma once

#include <windows.h>

#include <mutex>
#include <vector>

#include "controls/gdi_win.h"

namespace ui {

// The skin's typeface at a height as LOGFONT gives it: negative for the character height,
// positive for the cell height, which draws smaller.
constexpr int kDialogFontHeight = -14;

class FontCache {
 public:
  FontCache() = default;
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // The cache keeps the font until it goes itself; null when the system cannot make one (asked
  // again next time).
  HFONT Get(int height, int weight);
  size_t Count() const;

 private:
  struct Entry {
    int height;
    int weight;
    Font font;
  };
  mutable std::mutex m_lock;
  std::vector<Entry> m_fonts;
};

// The program's cache. It lives as long as the process and frees its fonts at exit, after the
// last window is gone; a caller never deletes what it hands out.
FontCache& SkinFonts();
inline HFONT SkinFont(int height = kDialogFontHeight, int weight = FW_NORMAL) {
  return SkinFonts().Get(height, weight);
}

}  // namespace ui
