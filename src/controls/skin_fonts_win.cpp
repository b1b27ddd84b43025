/*
 * Hands out fonts from one process-wide cache keyed by height and weight. The cache is searched in
 * order under a lock, so all threads share one font per pair.
 */
#include "controls/skin_fonts_win.h"

namespace ui {

HFONT FontCache::Get(int height, int weight) {
  std::lock_guard<std::mutex> hold(m_lock);
  // The list only grows, so a handle found here stays in it for the cache's life.
  for (const Entry& entry : m_fonts)
    if (entry.height == height && entry.weight == weight) return entry.font.get();
  HFONT made = CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Shell Dlg");
  if (!made) return nullptr;
  m_fonts.push_back(Entry{height, weight, Font(made)});
  return made;
}

size_t FontCache::Count() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_fonts.size();
}

FontCache& SkinFonts() {
  static FontCache fonts;
  return fonts;
}

}  // namespace ui
