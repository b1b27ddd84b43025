/*
 * Tests MsgBoxModel, the window-free logic of the message box: button and field layout for each
 * box type, centring of icon and message, key handling and hotkey capture, and reading the field
 * when OK is pressed. Box builds a model of one type. Keys replays key events through OnKey with
 * no extended flag and scan code 0. ParseFieldNumber and CentreOver are tested on their own.
 */
#include "controls/msg_box.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using ui::MsgBoxModel;
using ui::MsgEdit;
using ui::MsgKeyAction;

MsgBoxModel Box(int type) {
  MsgBoxModel box;
  box.type = type;
  return box;
}

// Key-down (+vk) and key-up (-vk) events as plain key messages.
void Keys(MsgBoxModel& box, std::initializer_list<int> events) {
  for (int e : events) box.OnKey(static_cast<uint8_t>(e < 0 ? -e : e), e < 0, false, 0);
}

TEST(MsgBoxModel, EachTypePlacesItsButtonsAndField) {
  struct Case {
    int type;
    bool cancelShown;
    int okX;
    MsgEdit edit;
  } cases[] = {
      {1, false, 413, MsgEdit::None},   {2, true, 336, MsgEdit::Text}, {3, true, 336, MsgEdit::Digits},
      {4, true, 336, MsgEdit::Capture}, {5, true, 336, MsgEdit::None}, {-1, true, 336, MsgEdit::None},
  };
  // In a 500 by 200 box, exit sits at (464,10) and cancel at (413,155) for every type. Only type 1
  // hides cancel and moves OK into its place; the others put OK at 336. Types 2 to 4 add a field
  // from x 50 to 450 and y 100 to 124, and type -1 lays out like type 5.
  for (const Case& c : cases) {
    ui::MsgBoxLayout l = Box(c.type).Layout(500, 200, 0, 0);
    EXPECT_EQ(l.exit.x, 464) << c.type;
    EXPECT_EQ(l.exit.y, 10) << c.type;
    EXPECT_EQ(l.cancel.x, 413) << c.type;
    EXPECT_EQ(l.cancel.y, 155) << c.type;
    EXPECT_EQ(l.ok.x, c.okX) << c.type;
    EXPECT_EQ(l.ok.y, 155) << c.type;
    EXPECT_EQ(l.cancelShown, c.cancelShown) << c.type;
    EXPECT_EQ(l.edit, c.edit) << c.type;
    if (c.edit != MsgEdit::None) {
      EXPECT_EQ(l.editRect.left, 50) << c.type;
      EXPECT_EQ(l.editRect.right, 450) << c.type;
      EXPECT_EQ(l.editRect.top, 100) << c.type;
      EXPECT_EQ(l.editRect.bottom, 124) << c.type;
      EXPECT_LE(l.messageRect.bottom, 100) << "the message stays above the field";
    }
  }
}

TEST(MsgBoxModel, TheMessageMakesRoomForTheIcon) {
  ui::MsgBoxLayout plain = Box(5).Layout(500, 200, 0, 0);
  // A 48 by 48 icon sits to the left of the message, which shifts right to clear it and stays
  // above the buttons.
  ui::MsgBoxLayout withIcon = Box(5).Layout(500, 200, 48, 48);
  EXPECT_GT(withIcon.messageRect.left, withIcon.iconRect.right);
  EXPECT_EQ(withIcon.iconRect.right - withIcon.iconRect.left, 48);
  EXPECT_LT(plain.messageRect.left, withIcon.messageRect.left);
  EXPECT_LE(plain.messageRect.bottom, plain.ok.y);
}

TEST(MsgBoxModel, IconAndMessageShareOneMiddleLineAndALongMessageStartsAtTheTop) {
  ui::MsgBoxLayout l = Box(5).Layout(460, 190, 32, 32);
  const RECT32 space = l.messageRect;
  // With a text height of 16, the message top is the space's middle minus 8 and the 32-high icon's
  // top is the middle minus 16, so both share one centre line.
  ui::MsgBoxModel::CentreBody(l, 16);
  const int middle = (space.top + space.bottom) / 2;
  EXPECT_EQ(l.messageRect.top, middle - 8);
  EXPECT_EQ(l.iconRect.top, middle - 16);
  EXPECT_EQ(l.iconRect.bottom - l.iconRect.top, 32);

  ui::MsgBoxLayout tall = Box(2).Layout(460, 190, 32, 32);
  const RECT32 fieldSpace = tall.messageRect;
  // Text 200 high does not fit above the field, so the message starts at the top of the space
  // instead and still ends by y 100.
  ui::MsgBoxModel::CentreBody(tall, 200);
  EXPECT_EQ(tall.messageRect.top, fieldSpace.top);
  EXPECT_GE(tall.iconRect.top, fieldSpace.top);
  EXPECT_LE(tall.messageRect.bottom, 100);
}

TEST(MsgBoxModel, CaptureTakesAModifierAndTwoKeysAndIgnoresAThird) {
  MsgBoxModel box = Box(4);
  // 17 sets modifier bit 0x01, A and B fill key1 and key2, and C finds both taken and is dropped.
  Keys(box, {17, 'A', 'B', 'C'});
  EXPECT_EQ(box.capture.modifiers, 0x01);
  EXPECT_EQ(box.capture.key1, 'A');
  EXPECT_EQ(box.capture.key2, 'B');
  EXPECT_EQ(box.CaptureText(), u"L-Ctrl + A + B");
}

TEST(MsgBoxModel, CaptureOfTheSameKeyTwiceLeavesTheSecondKeyFree) {
  MsgBoxModel box = Box(4);
  // A key already held in key1 is not stored again as key2, even after it is released and pressed
  // twice.
  Keys(box, {'A', -'A', 'A', 'A', -'A'});
  EXPECT_EQ(box.capture.key1, 'A');
  EXPECT_EQ(box.capture.key2, 0);
}

TEST(MsgBoxModel, RightHandModifiersAreToldApartByTheKeyMessageFlags) {
  struct Case {
    uint8_t vk;
    bool extended;
    uint8_t scan;
    uint8_t bit;
  } cases[] = {
      {17, false, 0x1D, 0x01}, {17, true, 0x1D, 0x10}, {16, false, 0x2A, 0x02}, {16, false, 0x36, 0x20},
      {18, false, 0x38, 0x04}, {18, true, 0x38, 0x40}, {91, true, 0x5B, 0x08},  {92, true, 0x5C, 0x80},
  };
  // Each modifier pressed alone sets its own bit, and the extended flag or scan code tells left
  // from right: Ctrl gives 0x01 plain and 0x10 extended, and Shift gives 0x02 or 0x20 by scan
  // code.
  for (const Case& c : cases) {
    MsgBoxModel box = Box(4);
    EXPECT_EQ(box.OnKey(c.vk, false, c.extended, c.scan), MsgKeyAction::Capture);
    EXPECT_EQ(box.capture.modifiers, c.bit) << int(c.vk) << " ext " << c.extended;
    EXPECT_EQ(box.capture.key1, 0);
  }
}

TEST(MsgBoxModel, SingleKeyModeKeepsOnlyTheLastKeyAndMayIgnoreModifiers) {
  MsgBoxModel box = Box(4);
  box.capture.singleKey = true;
  // In single-key mode each key replaces the last one, and a modifier press clears the key.
  Keys(box, {'A', 'B'});
  EXPECT_EQ(box.capture.key1, 'B');
  EXPECT_EQ(box.capture.key2, 0);
  Keys(box, {16});
  EXPECT_EQ(box.capture.modifiers, 0x02);
  EXPECT_EQ(box.capture.key1, 0);

  box.capture.ignoreModifiers = true;
  Keys(box, {'C', 17});
  EXPECT_TRUE(box.capture.Empty()) << "a modifier clears and is not taken";
}

TEST(MsgBoxModel, TranslatedKeyEventsCaptureOnlyInTheCaptureBox) {
  MsgBoxModel box = Box(4);
  // OnCapturedKey takes codes that are already translated: 165 sets 0x40, the same bit as extended
  // Alt above. Boxes of other types pass these events on.
  box.OnCapturedKey(165, false);
  box.OnCapturedKey('X', false);
  EXPECT_EQ(box.capture.modifiers, 0x40);
  EXPECT_EQ(box.capture.key1, 'X');
  MsgBoxModel notice = Box(1);
  EXPECT_EQ(notice.OnCapturedKey('X', false), MsgKeyAction::Pass);
  EXPECT_TRUE(notice.capture.Empty());
}

TEST(MsgBoxModel, EnterIsOkAndEscapeCancelsExceptInTheCaptureBox) {
  for (int type : {1, 2, 3, 5}) {
    MsgBoxModel box = Box(type);
    // Only the key-down of Enter counts as OK; its key-up and ordinary keys are passed on.
    EXPECT_EQ(box.OnKey(13, false, false, 0x1C), MsgKeyAction::Ok) << type;
    EXPECT_EQ(box.OnKey(13, true, false, 0x1C), MsgKeyAction::Pass) << type;
    EXPECT_EQ(box.OnKey(27, false, false, 0x01), MsgKeyAction::Cancel) << type;
    EXPECT_EQ(box.OnKey('A', false, false, 0x1E), MsgKeyAction::Pass) << type;
  }
  MsgBoxModel capture = Box(4);
  // In the capture box, Enter and Escape are captured like any other key.
  EXPECT_EQ(capture.OnKey(13, false, false, 0x1C), MsgKeyAction::Capture);
  EXPECT_EQ(capture.OnKey(27, false, false, 0x01), MsgKeyAction::Capture);
  EXPECT_EQ(capture.capture.key1, 13);
  EXPECT_EQ(capture.capture.key2, 27);
}

TEST(MsgBoxModel, OkReadsTheFieldAsTheTypeSays) {
  MsgBoxModel text = Box(2);
  // An empty field in a text box ends as cancel, a number box stores the parsed value, and a plain
  // box accepts an empty field.
  EXPECT_EQ(text.AcceptOk(u""), ui::kMsgCancel);
  EXPECT_EQ(text.AcceptOk(u"Macro 1"), ui::kMsgOk);
  EXPECT_EQ(text.text, u"Macro 1");

  MsgBoxModel number = Box(3);
  EXPECT_EQ(number.AcceptOk(u"250"), ui::kMsgOk);
  EXPECT_EQ(number.number, 250);
  EXPECT_EQ(Box(5).AcceptOk(u""), ui::kMsgOk);
}

TEST(MsgBoxModel, AFieldNumberIsItsLeadingDigitsAndSaturates) {
  struct Case {
    const char16_t* text;
    int32_t value;
  } cases[] = {{u"", 0},
               {u"0", 0},
               {u"0042", 42},
               {u"12x3", 12},
               {u"x12", 0},
               {u"2147483647", 2147483647},
               {u"2147483648", 2147483647},
               {u"99999999999999999999", 2147483647}};
  for (const Case& c : cases) EXPECT_EQ(ui::ParseFieldNumber(c.text), c.value);
}

TEST(MsgBoxModel, TheBoxIsCentredOverItsOwnerAndKeptOnTheScreen) {
  const RECT32 screen{0, 0, 1024, 768};
  const RECT32 owner{100, 100, 1100, 700};
  // The box centres on its owner: the centre (600,400), less half of 400 by 200, gives (400,300).
  // A box past the right and bottom edges is pulled back to 1024 - 400 = 624 and 768 - 200 = 568.
  // With no owner it centres on the screen, at 312 and 284.
  ui::MsgPoint p = ui::CentreOver(&owner, screen, 400, 200);
  EXPECT_EQ(p.x, 400);
  EXPECT_EQ(p.y, 300);
  const RECT32 offRight{900, 600, 1300, 900};
  p = ui::CentreOver(&offRight, screen, 400, 200);
  EXPECT_EQ(p.x, 624);
  EXPECT_EQ(p.y, 568);
  p = ui::CentreOver(nullptr, screen, 400, 200);
  EXPECT_EQ(p.x, 312);
  EXPECT_EQ(p.y, 284);
}

}  // namespace
