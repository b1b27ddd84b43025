// The skinned button under real mouse input: the picture it draws follows hover and press, a
// release on it reaches the parent as a click, and missing pictures leave the background showing.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>

#include "controls/png_btn_win.h"
#include "skin_fixture_win.h"

namespace {

// Four distinct colours, so that the colour of one drawn pixel tells which picture the button
// drew, or that it drew the parent's background.
constexpr uint32_t kBackground = 0x404040, kNormal = 0xC00000, kHover = 0x00C000, kDown = 0x0000C0;

class Parent : public ui::WindowBase {
 public:
  int clicks = 0;
  HWND clickedFrom = nullptr;
  WORD clickedId = 0;

 protected:
  // Only BN_CLICKED commands are recorded: the control id from the low word and the sender's
  // handle from lParam. Everything else goes on to Default.
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
      ++clicks;
      clickedId = LOWORD(wParam);
      clickedFrom = reinterpret_cast<HWND>(lParam);
      return 0;
    }
    return Default(msg, wParam, lParam);
  }
};

class PngBtnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.Picture(L"bk.bmp", 300, 200, kBackground);
    folder.Picture(L"nr.bmp", 60, 30, kNormal);
    folder.Picture(L"ov.bmp", 60, 30, kHover);
    folder.Picture(L"dn.bmp", 60, 30, kDown);
    // The buttons draw this loaded background behind themselves where no state picture covers
    // them.
    ASSERT_TRUE(background.LoadSkin(u"bk.bmp"));
    ASSERT_TRUE(parent.Create(L"VelkorTestBtnParent", WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 300, 200}, nullptr,
                              L"parent"));
  }
  // Puts the cursor at (250, 150) in the parent, away from the buttons, so that a test starts with
  // no hover.
  void MoveAway() { skintest::MouseTo(parent.hwnd(), 250, 150); }

  skintest::Gdiplus gdiplus;
  skintest::ProgramFolder folder;
  ui::SkinImage background;
  Parent parent;
};

TEST_F(PngBtnTest, ThePictureFollowsHoverAndPressAndAReleaseOnTheButtonClicks) {
  MoveAway();
  CPngBtn button;
  ASSERT_TRUE(button.CreatePngBtn(parent.hwnd(), &background, u"nr.bmp", u"ov.bmp", u"dn.bmp", nullptr, false,
                                  u"OK", false, 20, 40, 1001));
  RECT r;
  GetClientRect(button.hwnd(), &r);
  // No size rectangle was passed, so the button takes the normal picture's 60 by 30.
  EXPECT_EQ(r.right, 60);
  EXPECT_EQ(r.bottom, 30);
  wchar_t text[16] = {};
  GetWindowTextW(button.hwnd(), text, 16);
  EXPECT_STREQ(text, L"OK");
  // Point (3, 3) lies inside every picture, so its colour names the state that was drawn.
  EXPECT_EQ(skintest::DrawnPixel(button.hwnd(), 3, 3), kNormal);

  skintest::MouseTo(button.hwnd(), 30, 15);
  // Mouse input arrives through the queue, so messages are pumped until the model sees the hover,
  // and only then is the pixel read.
  ASSERT_TRUE(skintest::PumpUntil([&] { return button.Model().Hovering(); }));
  EXPECT_EQ(skintest::DrawnPixel(button.hwnd(), 3, 3), kHover);

  skintest::MouseButton(true);
  ASSERT_TRUE(skintest::PumpUntil([&] { return button.Model().Pressed(); }));
  EXPECT_EQ(skintest::DrawnPixel(button.hwnd(), 3, 3), kDown);
  EXPECT_EQ(parent.clicks, 0);

  skintest::MouseButton(false);
  ASSERT_TRUE(skintest::PumpUntil([&] { return parent.clicks == 1; }));
  EXPECT_EQ(parent.clickedFrom, button.hwnd());
  EXPECT_EQ(parent.clickedId, 1001);
  // The cursor is still over the button after the release, so it goes back to the hover picture
  // rather than the normal one.
  EXPECT_EQ(skintest::DrawnPixel(button.hwnd(), 3, 3), kHover);

  MoveAway();
  ASSERT_TRUE(skintest::PumpUntil([&] { return !button.Model().Hovering(); }));
  EXPECT_EQ(skintest::DrawnPixel(button.hwnd(), 3, 3), kNormal);
}

TEST_F(PngBtnTest, ReleasingAfterSlidingOffIsNoClick) {
  MoveAway();
  CPngBtn button;
  ASSERT_TRUE(button.CreatePngBtn(parent.hwnd(), &background, u"nr.bmp", u"ov.bmp", u"dn.bmp", nullptr, false,
                                  u"", false, 20, 40));
  skintest::MouseTo(button.hwnd(), 30, 15);
  ASSERT_TRUE(skintest::PumpUntil([&] { return button.Model().Hovering(); }));
  skintest::MouseButton(true);
  ASSERT_TRUE(skintest::PumpUntil([&] { return button.Model().Pressed(); }));
  MoveAway();
  // Leaving the button while the mouse button is held drops the pressed state before the release.
  ASSERT_TRUE(skintest::PumpUntil([&] { return !button.Model().Pressed(); }));
  skintest::MouseButton(false);
  // The 200 ms of pumping gives a late click time to arrive before the count is checked.
  skintest::PumpUntil([] { return false; }, 200);
  EXPECT_EQ(parent.clicks, 0);
}

TEST_F(PngBtnTest, MissingStatePicturesLeaveTheParentsBackgroundShowing) {
  MoveAway();
  CPngBtn button;
  ASSERT_TRUE(button.CreatePngBtn(parent.hwnd(), &background, u"nr.bmp", u"none_ov.bmp", u"none_dn.bmp",
                                  nullptr, false, u"", false, 20, 40));
  skintest::MouseTo(button.hwnd(), 30, 15);
  ASSERT_TRUE(skintest::PumpUntil([&] { return button.Model().Hovering(); }));
  // The hover picture's file does not exist, yet creation succeeds and the hover state shows the
  // background.
  EXPECT_EQ(skintest::DrawnPixel(button.hwnd(), 3, 3), kBackground);

  CPngBtn unnamed;
  // An empty name for a state picture, unlike a missing file, makes creation fail and leaves no
  // window.
  EXPECT_FALSE(unnamed.CreatePngBtn(parent.hwnd(), &background, u"nr.bmp", u"", u"dn.bmp", nullptr, false,
                                    u"", false, 0, 0));
  EXPECT_EQ(unnamed.hwnd(), nullptr);
}

TEST_F(PngBtnTest, ACheckBoxWithAutoToggleFlipsBeforeTheParentHearsOfTheClick) {
  CPngBtn box;
  RECT size{0, 0, 80, 24};
  // The size rectangle overrides the picture's size, which the 80 by 24 window rectangle confirms.
  ASSERT_TRUE(box.CreatePngBtn(parent.hwnd(), &background, u"nr.bmp", u"ov.bmp", u"dn.bmp", &size, true, u"",
                               false, 100, 10));
  RECT r;
  GetWindowRect(box.hwnd(), &r);
  EXPECT_EQ(r.right - r.left, 80);
  EXPECT_EQ(r.bottom - r.top, 24);
  box.SetAutoToggle(true);
  // BM_CLICK is sent, so by the time it returns the parent has counted the click and the check
  // state has flipped.
  SendMessageW(box.hwnd(), BM_CLICK, 0, 0);
  EXPECT_EQ(parent.clicks, 1);
  EXPECT_EQ(SendMessageW(box.hwnd(), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(skintest::DrawnPixel(box.hwnd(), 3, 3), kDown);
  EnableWindow(box.hwnd(), FALSE);
  // Once disabled, the checked box draws the normal-coloured picture instead of the down one.
  EXPECT_EQ(skintest::DrawnPixel(box.hwnd(), 3, 3), kNormal) << "checked and disabled: the disabled picture";
}

// The thread's tool-tip window; the system makes its owner the button's top-level window.
HWND ThreadTooltip() { return ui::FindThreadWindow(TOOLTIPS_CLASSW); }

// The common controls are no longer loaded at start-up: the first tip brings them, and shows its
// text as given, '&' included.
TEST_F(PngBtnTest, ATipIsMadeWithItsFirstTextAndShowsItAsGiven) {
  CPngBtn button;
  ASSERT_TRUE(button.CreatePngBtn(parent.hwnd(), &background, u"nr.bmp", u"ov.bmp", u"dn.bmp", nullptr, false,
                                  u"", true, 20, 40, 1001));
  button.SetTooltip(u"");
  // An empty text makes no tip window, and so loads nothing.
  EXPECT_EQ(ThreadTooltip(), nullptr);  // no text, no tip window
  button.SetTooltip(u"Switches to this profile while R&D.exe runs");
  HWND tip = ThreadTooltip();
  ASSERT_NE(tip, nullptr);
  wchar_t text[80] = {};
  TOOLINFOW tool = {};
  tool.cbSize = sizeof tool;
  tool.hwnd = button.hwnd();
  // The query names the tool by the button's window and id 1, and the expectations that follow
  // show that this matches the button's tool.
  tool.uId = 1;
  tool.lpszText = text;
  // wParam gives the buffer size in characters, so text longer than 79 characters would come back
  // cut.
  SendMessageW(tip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&tool));
  EXPECT_STREQ(text, L"Switches to this profile while R&D.exe runs");
  // One tool only: the button registered its tip once.
  EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
}

// The tip goes with the button's window, and a tip its top-level owner took along is not
// destroyed again by the button object (the handle may name another window by then).
TEST_F(PngBtnTest, TheTipGoesWithTheButtonOrItsOwnerButOnlyOnce) {
  {
    CPngBtn button;
    ASSERT_TRUE(button.CreatePngBtn(parent.hwnd(), &background, u"nr.bmp", u"ov.bmp", u"dn.bmp", nullptr,
                                    false, u"", true, 20, 40, 1001));
    button.SetTooltip(u"tip");
    ASSERT_NE(ThreadTooltip(), nullptr);
    // Destroying the button's window takes the tip window with it.
    button.Destroy();
    EXPECT_EQ(ThreadTooltip(), nullptr);
  }
  // The button is kept on the heap so that the object can outlive its window, which is destroyed
  // along with the parent.
  auto button = std::make_unique<CPngBtn>();
  ASSERT_TRUE(button->CreatePngBtn(parent.hwnd(), &background, u"nr.bmp", u"ov.bmp", u"dn.bmp", nullptr,
                                   false, u"", true, 20, 40, 1001));
  button->SetTooltip(u"tip");
  // Destroying the parent ends the button's window and the tip that belongs to the top-level
  // window.
  parent.Destroy();
  EXPECT_EQ(ThreadTooltip(), nullptr);
  // If the destructor tried to destroy the tip's stale handle, it would leave
  // ERROR_INVALID_WINDOW_HANDLE behind. Clearing the error first makes that visible.
  SetLastError(0);
  button.reset();
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

}  // namespace
