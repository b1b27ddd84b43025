// The skin's fonts: one per height and weight however many windows ask, of the asked size, and
// freed with their cache.
#include <windows.h>
#include <gtest/gtest.h>

#include <memory>

#include "controls/png_btn_win.h"
#include "controls/skin_fonts_win.h"
#include "skin_fixture_win.h"

namespace {

LOGFONTW Described(HFONT font) {
  LOGFONTW described = {};
  EXPECT_EQ(GetObjectW(font, sizeof described, &described), static_cast<int>(sizeof described));
  return described;
}

TEST(FontCacheTest, OneFontPerHeightAndWeightFreedWithTheCache) {
  HFONT dialog = nullptr, cell = nullptr, light = nullptr;
  {
    ui::FontCache cache;
    dialog = cache.Get(-14, FW_NORMAL);
    cell = cache.Get(14, FW_NORMAL);
    light = cache.Get(-14, FW_LIGHT);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(cache.Get(-14, FW_NORMAL), dialog);
    EXPECT_NE(cell, dialog);  // a cell height draws smaller than the same character height
    EXPECT_NE(light, dialog);
    EXPECT_EQ(cache.Count(), 3u);
    const LOGFONTW described = Described(light);
    EXPECT_EQ(described.lfHeight, -14);
    EXPECT_EQ(described.lfWeight, FW_LIGHT);
    EXPECT_STREQ(described.lfFaceName, L"MS Shell Dlg");
    EXPECT_EQ(GetObjectType(dialog), static_cast<DWORD>(OBJ_FONT));
  }
  for (HFONT font : {dialog, cell, light}) EXPECT_EQ(GetObjectType(font), 0u) << "freed with the cache";
}

// Buttons draw in the program's dialog font: making and destroying many adds no font.
TEST(FontCacheTest, ButtonsShareTheDialogFont) {
  skintest::Gdiplus gdiplus;
  skintest::ProgramFolder folder;
  folder.Picture(L"nr.bmp", 20, 10, 0x202020);
  ui::WindowBase parent;
  ASSERT_TRUE(parent.Create(L"VelkorTestFontParent", WS_POPUP, 0, RECT{0, 0, 100, 100}, nullptr, L"parent"));
  CPngBtn::CreateArgs args;
  args.parent = parent.hwnd();
  args.pictures = {u"nr.bmp", u"nr.bmp", u"nr.bmp"};
  const HFONT dialog = ui::SkinFont();
  const size_t fonts = ui::SkinFonts().Count();
  for (int i = 0; i < 20; ++i) {
    auto button = std::make_unique<CPngBtn>();
    ASSERT_TRUE(button->CreatePngBtn(args));
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(button->hwnd(), WM_GETFONT, 0, 0)), dialog);
  }
  EXPECT_EQ(ui::SkinFonts().Count(), fonts);
  EXPECT_EQ(GetObjectType(dialog), static_cast<DWORD>(OBJ_FONT)) << "a button's end leaves the shared font";
}

}  // namespace
