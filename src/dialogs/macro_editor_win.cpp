/*
 * Runs the macro editor as a skinned modal popup that passes every click, key, list click and menu
 * pick to MacroEditor and then redraws from the editor's state through Refresh. Build loads the
 * background, centres the window and creates the buttons, the loop-count field and the two tree
 * lists. It then opens the editor, whose library scan later posts kScanLanded back to this window.
 * While it works, the editor calls back into the MacroUi methods at the end to ask the user for
 * text, numbers, keys, files and folders. Destroying the window closes the editor, and only after
 * that does DoModal return.
 */
#include "dialogs/macro_editor_win.h"

#include <shlobj.h>
#include <windowsx.h>

#include <algorithm>
#include <string>

#include "config/folders.h"
#include "config/settings.h"
#include "config/text_table.h"
#include "controls/file_dialog_win.h"
#include "controls/menu_library.h"
#include "controls/msg_box_win.h"
#include "log/log.h"
#include "macro/macro_event_list.h"

namespace {

// Control ids sent with WM_COMMAND and tree notifications; the ids from kIdRecord on count up by
// one, so kIdDelay is 301 and kIdExit is 306.
enum : UINT {
  kIdLibrary = 261,
  kIdEvents = 262,
  kIdLoopField = 263,
  kIdRecord = 300,
  kIdDelay,
  kIdMode2,
  kIdMode0,
  kIdInsert,
  kIdSave,
  kIdExit,
};

// Fixed tops of the controls in the option column, whose left edge comes from the Macro_Opt_X
// setting; the save button sits kSaveLeftOffset to the right of that column.
constexpr int kRecordTop = 74;
constexpr int kDelayTop = 129;
constexpr int kMode2Top = 156;
constexpr int kMode0Top = 184;
constexpr int kInsertTop = 269;
constexpr int kSaveLeftOffset = 80;
constexpr int kSaveTop = 309;
constexpr int kRecordTextIdle = 30;
constexpr int kRecordTextRecording = 40;
constexpr int kLibraryMenuWidth = 150;
constexpr int kInsertMenuWidth = 124;
constexpr COLORREF kFieldText = 0xC8C8C8;
constexpr COLORREF kFieldBack = 0x141414;
constexpr COLORREF kListFrame = 0x646464;
constexpr uint32_t kListAlpha = 0xC8;
constexpr UINT kLabelFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
// Posted by the library's scan once the files it had to read are read.
constexpr UINT kScanLanded = WM_APP + 0x32;

// Converts one unit at a time, so each UTF-16 unit stays one wchar_t unit, which has the same
// width on Windows.
std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }
// Copies a null-terminated wide string unit by unit; the pointer must not be null.
std::u16string Narrow(const wchar_t* text) {
  std::u16string out;
  for (; *text; ++text) out.push_back(static_cast<char16_t>(*text));
  return out;
}

RECT ToRect(const RECT32& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// A settings colour (0x00BBGGRR) as a list fill (0xAARRGGBB).
uint32_t ListFill(uint32_t colour) {
  // Swaps the red and blue bytes and puts kListAlpha on top: 0x00112233 becomes 0xC8332211.
  return (kListAlpha << 24) | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

bool IsKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

// Read once, when the dialog is built: a nonzero MacroDir turns foldersFlag on, and MacroHasMsKey
// is passed unchanged as the mouse mask.
MacroEditorConfig EditorConfig() {
  MacroEditorConfig config;
  config.appDataFolder = g_AppDataFolder;
  config.foldersFlag = g_Settings.MacroDir != 0;
  config.mouseMask = static_cast<uint32_t>(g_Settings.MacroHasMsKey);
  return config;
}

// Returns the control's window rectangle in the parent's client coordinates; a null parent leaves
// it in screen coordinates, which OnButton uses to place the insert menu.
RECT ControlRect(HWND control, HWND parent) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace

// m_library is declared before m_editor, so it is built before the editor takes a reference to it;
// the dialog passes itself as the editor's MacroUi.
CMacroDlg::CMacroDlg() : m_editor(m_library, *this, EditorConfig()) {}

CMacroDlg::~CMacroDlg() { Destroy(); }

// Destroy runs on both paths, so a half-built window is torn down too; 0 means the window never
// showed, otherwise the result is whatever RunModal returns.
int CMacroDlg::DoModal(HWND owner) {
  if (!Build(owner)) {
    Destroy();
    return 0;
  }
  const int result = RunModal(owner);
  Destroy();
  return result;
}

bool CMacroDlg::Build(HWND owner) {
  if (!m_background.LoadSkin(u"macro_nr.png")) {
    LogPrint(u"CMacroDlg: macro_nr.png not loaded");
    return false;
  }
  // The window takes the background picture's size and is centred over the owner when the owner is
  // visible, else over the primary screen: a 600 by 400 picture on a 1920 by 1080 screen lands at
  // 660, 340.
  const int width = m_background.width();
  const int height = m_background.height();
  RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (owner && IsWindowVisible(owner)) GetWindowRect(owner, &around);
  const int left = around.left + ((around.right - around.left) - width) / 2;
  const int top = around.top + ((around.bottom - around.top) - height) / 2;

  // One font serves the button captions, the loop field and the drawn labels; the brush fills the
  // loop field's background in OnFieldColour.
  m_font.Reset(CreateFontW(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Shell Dlg"));
  m_fieldBrush.Reset(CreateSolidBrush(kFieldBack));
  // Never the main window's title: a second copy finds the main window by it.
  const std::wstring title = Wide(g_Texts.tc_page2.empty() ? std::u16string(u"Macros") : g_Texts.tc_page2);
  // WS_CLIPCHILDREN keeps the background painting off the child controls, and WS_EX_TOOLWINDOW
  // keeps the popup off the taskbar.
  if (!Create(kMacroDlgClass, WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW,
              RECT{left, top, left + width, top + height}, owner, title.c_str()))
    return false;
  // The buttons and lists must exist before the editor opens, because the batch below wraps
  // changes made to the library tree while the editor opens.
  CreateButtons();
  CreateLists();
  {
    // Thousands of items: the tree repaints once, after the last.
    TreeModel::Batch batch(m_libraryTree.Model());
    // The callback captures the window handle by value and only posts kScanLanded, so the end of
    // the scan is handled on this window's thread in HandleMessage.
    m_editor.Open([window = hwnd()] { PostMessageW(window, kScanLanded, 0, 0); });
  }
  // Tells in the log whether opening the editor read any macro twice.
  LogPrint(u"CMacroDlg: %d library items, %d macros in memory", static_cast<int>(m_library.Count()),
           static_cast<int>(MacroList.GetCount()));
  // Shows the editor's first state once the batch scope above has closed.
  Refresh();
  return true;
}

void CMacroDlg::CreateButtons() {
  const bool tips = g_Settings.BtnTips != 0;
  // Every control in the option column shares this left edge.
  const int x = g_Settings.Macro_Opt_X;
  m_exit.CreatePngBtn(hwnd(), &m_background, u"exit_nr.png", u"exit_ov.png", u"exit_ov.png", nullptr, false,
                      u"", false, m_background.width() - 36, 10, kIdExit);
  m_record.CreatePngBtn(hwnd(), &m_background, u"recbtn_nr.png", u"recbtn_nr.png", u"recbtn_dn.png", nullptr,
                        false, g_Texts.tc_macro_start, tips, x, kRecordTop, kIdRecord);
  m_record.SetCaption(g_Texts.tc_macro_start, kRecordTextIdle);
  m_record.SetTooltip(g_Texts.tc_macro_start);
  m_delayCheck.CreatePngBtn(hwnd(), &m_background, u"check_nr.png", u"check_ov.png", u"check_dn.png", nullptr,
                            true, u"", false, x, kDelayTop, kIdDelay);
  m_mode2.CreatePngBtn(hwnd(), &m_background, u"radio_nr.png", u"radio_ov.png", u"radio_dn.png", nullptr,
                       true, u"", false, x, kMode2Top, kIdMode2);
  m_mode0.CreatePngBtn(hwnd(), &m_background, u"radio_nr.png", u"radio_ov.png", u"radio_dn.png", nullptr,
                       true, u"", false, x, kMode0Top, kIdMode0);
  // The editor decides every check mark; a click only tells it.
  for (CPngBtn* box : {&m_delayCheck, &m_mode2, &m_mode0}) box->SetAutoToggle(false);
  m_insert.CreatePngBtn(hwnd(), &m_background, u"combo_nr.png", u"combo_ov.png", u"combo_nr.png", nullptr,
                        false, g_Texts.tc_macro_loop, false, x, kInsertTop, kIdInsert);
  m_insert.SetCaption(g_Texts.tc_macro_loop, 8);
  m_save.CreatePngBtn(hwnd(), &m_background, u"btn_ov.png", u"btn_nr.png", u"btn_nr.png", nullptr, false,
                      g_Texts.tc_macro_msg19, false, x + kSaveLeftOffset, kSaveTop, kIdSave);
  // Only the buttons with captions get the dialog font.
  for (CPngBtn* button : {&m_record, &m_insert, &m_save}) button->SetFont(m_font.get());

  // The loop field sits 8 pixels right of and 5 below the second radio button, so m_mode0 must
  // already exist. ES_NUMBER accepts digits only, and the limit below caps the field at five
  // characters, which fits the 16-unit buffers that read it back.
  const RECT radio = ControlRect(m_mode0.hwnd(), hwnd());
  m_loopField = CreateWindowExW(
      0, L"EDIT", L"", WS_CHILD | WS_BORDER | ES_NUMBER | ES_CENTER | ES_AUTOHSCROLL, radio.right + 8,
      radio.bottom + 5, 80, 22, hwnd(), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kIdLoopField)),
      GetModuleHandleW(nullptr), nullptr);
  SendMessageW(m_loopField, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.get()), FALSE);
  SendMessageW(m_loopField, EM_SETLIMITTEXT, 5, 0);
}

void CMacroDlg::CreateLists() {
  // With ListTrans set, both lists get the background picture to draw over; otherwise they get
  // null.
  const ui::SkinImage* under = g_Settings.ListTrans ? &m_background : nullptr;
  // Colours are set on both lists before they are created; the two fills go through ListFill,
  // while the text colours pass as stored.
  for (CTreeCtrlEx* list : {&m_libraryTree, &m_eventList})
    list->SetColours(ListFill(g_Settings.LstBox_bkg_clr), ListFill(g_Settings.LstBox_item_clr),
                     g_Settings.LstBox_txt_clr_dn, g_Settings.LstBox_txt_clr_nr, kListFrame);
  m_libraryTree.CreateSkinned(hwnd(), kIdLibrary, under, u"open.png", u"close.png",
                              ToRect(g_Settings.rcMacroList));
  m_eventList.CreateSkinned(hwnd(), kIdEvents, under, nullptr, nullptr, ToRect(g_Settings.rcKeyList));
  // Icons are indexed by event kind, in the release, press, delay order that RefillEvents relies
  // on; a picture that loads with no width is dropped, so those events show no icon.
  const char16_t* icons[3] = {u"UP_N.png", u"DN_N.png", u"TM_N.png"};
  for (int i = 0; i < 3; ++i) {
    m_eventIcons[i] = LoadTreeItemImage(g_ProgramFolder + u"skins\\" + icons[i]);
    if (m_eventIcons[i] && m_eventIcons[i]->Width() <= 0) m_eventIcons[i].reset();
  }
  // The mirror is made last: its constructor empties the library tree's model, copies the whole
  // library into it, and from then on follows the library's changes.
  m_mirror.reset(new MacroTreeMirror(m_library, m_libraryTree.Model()));
}

void CMacroDlg::Refresh() {
  // Events are rebuilt only when the editor's revision has moved, so a refresh without event
  // changes does not clear and refill the list; a negative or out-of-range selection clears the
  // list's selection.
  if (m_editor.EventsRevision() != m_shownRevision) RefillEvents();
  const int selected = m_editor.SelectedEvent();
  const TreeItemId item = selected >= 0 && selected < static_cast<int>(m_eventItems.size())
                              ? m_eventItems[selected]
                              : kTreeNoItem;
  if (m_eventList.Model().Selected() != item) m_eventList.Model().Select(item);

  m_delayCheck.SetChecked(m_editor.DelayChecked());
  m_mode0.SetChecked(m_editor.Mode0Checked());
  m_mode2.SetChecked(m_editor.Mode2Checked());
  ShowWindow(m_save.hwnd(), m_editor.SaveVisible() ? SW_SHOWNA : SW_HIDE);

  // The field is written only when its text differs, with m_settingField raised so the EN_CHANGE
  // this causes is not fed back to the editor as the user's input.
  wchar_t shown[16] = {};
  GetWindowTextW(m_loopField, shown, 16);
  const std::wstring wanted = Wide(m_editor.LoopText());
  if (wanted != shown) {
    m_settingField = true;
    SetWindowTextW(m_loopField, wanted.c_str());
    m_settingField = false;
  }
  ShowWindow(m_loopField, m_editor.LoopFieldVisible() ? SW_SHOWNA : SW_HIDE);

  // While recording, mouse clicks in both lists are turned off; the record button's caption,
  // pressed look and tooltip change only when the recording state changes.
  const bool recording = m_editor.IsRecording();
  m_libraryTree.Model().SetMouseEnabled(!recording);
  m_eventList.Model().SetMouseEnabled(!recording);
  if (recording != m_recordingShown) {
    m_recordingShown = recording;
    const std::u16string& caption = recording ? g_Texts.tc_macro_stop : g_Texts.tc_macro_start;
    m_record.SetForcedDown(recording);
    m_record.SetCaption(caption, kRecordTextRecording);
    m_record.SetTooltip(caption);
    // Keys go to the dialog, which hands them to the recording.
    if (recording) SetFocus(hwnd());
  }
}

void CMacroDlg::RefillEvents() {
  // The revision is stored first, so the next Refresh sees the list as current; m_eventItems is
  // rebuilt in step, so its index matches the editor's event index.
  m_shownRevision = m_editor.EventsRevision();
  TreeModel& list = m_eventList.Model();
  list.ClearAll();
  m_eventItems.clear();
  for (const MacroEventItem& event : m_editor.Events()) {
    MACROITEM record;
    record.value = event.value;
    record.subType = event.kind;
    record.kind = kTreeKindLeaf;
    // Kinds past kEventDelay have no slot in m_eventIcons and are shown without an icon.
    if (event.kind <= kEventDelay) record.image = m_eventIcons[event.kind];
    m_eventItems.push_back(list.AppendRootLeaf(MacroEventText(event), record));
  }
  // A recording grows at the bottom: keep its newest event in sight.
  if (m_editor.IsRecording()) list.ScrollTo(list.MaxTopRow());
}

void CMacroDlg::Draw(HDC dc, const RECT& client) {
  m_background.Draw(dc, client);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, g_Settings.Txt_clr);
  ui::Selected font(dc, m_font.get());
  auto text = [dc](const std::u16string& s, RECT r) {
    const std::wstring wide = Wide(s);
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r, kLabelFormat);
  };
  const RECT32& lib = g_Settings.rcMacroList;
  const RECT32& keys = g_Settings.rcKeyList;
  text(g_Texts.tc_macro_list, RECT{lib.left + 2, lib.top - 20, lib.left + 140, lib.top});
  text(g_Texts.tc_macro_key_list, RECT{keys.left + 2, keys.top - 20, keys.left + 140, keys.top});
  text(g_Texts.tc_macro_msg9, RECT{lib.left, lib.bottom + 10, lib.left + 400, lib.bottom + 30});
  const std::pair<const CPngBtn*, const std::u16string*> labels[] = {{&m_delayCheck, &g_Texts.tc_macro_auto},
                                                                     {&m_mode2, &g_Texts.tc_macro_loop2},
                                                                     {&m_mode0, &g_Texts.tc_macro_loop1}};
  for (const auto& label : labels) {
    const RECT r = ControlRect(label.first->hwnd(), hwnd());
    text(*label.second, RECT{r.right + 8, r.top, r.right + 270, r.bottom});
  }
}

// Loop field notifications are told apart by id, and only an EN_CHANGE caused by the user reaches
// the editor; other commands need a sending control, so those without one are ignored.
void CMacroDlg::OnCommand(WPARAM wParam, HWND from) {
  if (LOWORD(wParam) == kIdLoopField) {
    if (HIWORD(wParam) == EN_CHANGE && !m_settingField) OnLoopText();
    return;
  }
  if (from) OnButton(from);
}

void CMacroDlg::OnButton(HWND from) {
  // Any button click first closes an open skinned menu. The exit and record buttons always reach
  // the editor; the others do only when the editor allows buttons. A disallowed or unknown click
  // still refreshes, so the check marks snap back to the editor's state.
  controls::CloseSkinnedMenu(hwnd());
  if (from == m_exit.hwnd()) {
    // When the editor refuses to exit, the window stays open and shows the editor's current state.
    if (m_editor.OnExitButton()) EndModal(1);
    else Refresh();
    return;
  }
  if (from == m_record.hwnd()) {
    m_editor.OnRecordButton();
    Refresh();
    return;
  }
  const bool known = from == m_delayCheck.hwnd() || from == m_mode0.hwnd() || from == m_mode2.hwnd() ||
                     from == m_save.hwnd() || from == m_insert.hwnd();
  if (!known || !m_editor.ButtonAllowed()) {
    Refresh();
    return;
  }
  if (from == m_delayCheck.hwnd()) m_editor.OnDelayCheck();
  else if (from == m_mode0.hwnd()) m_editor.OnMode0();
  else if (from == m_mode2.hwnd()) m_editor.OnMode2();
  else if (from == m_save.hwnd()) m_editor.OnSave();
  else if (from == m_insert.hwnd()) {
    // The insert menu opens just under the button, in screen coordinates, and kMenuInsert comes
    // back with the pick as the menu number.
    const std::vector<MacroMenuItem> items = m_editor.OnInsertButton();
    const RECT r = ControlRect(m_insert.hwnd(), nullptr);
    OpenMenu(items, kMenuInsert, r.left, r.bottom, kInsertMenuWidth);
  }
  Refresh();
}

void CMacroDlg::OnTreeClick(WPARAM control, LPARAM item, bool right) {
  const TreeItemId id = static_cast<TreeItemId>(item);
  uint32_t flags = 0;
  // A left click first copies the tree's selection into the library, so the editor sees the node
  // just picked; item 0 stands for no node.
  if (control == kIdLibrary) {
    controls::CloseSkinnedMenu(hwnd());
    if (!right) m_mirror->SelectionFromView();
    MacroNode* node = id ? m_mirror->NodeOf(id) : nullptr;
    if (right) flags = m_editor.OnLibraryRightClick(node);
    else m_editor.OnLibraryClick(node);
  } else if (control == kIdEvents) {
    // An event's index is its position in m_eventItems; an unknown item, or item 0, gives -1.
    auto at = std::find(m_eventItems.begin(), m_eventItems.end(), id);
    const int index = id && at != m_eventItems.end() ? static_cast<int>(at - m_eventItems.begin()) : -1;
    if (right) flags = m_editor.OnEventRightClick(index);
    else m_editor.OnEventClick(index);
  } else {
    return;
  }
  // Refresh runs before any menu opens, so the menu appears over the updated view. The flags from
  // a right click serve both as the menu's contents and as its number, and zero flags means no
  // menu.
  Refresh();
  if (right && flags != 0) {
    POINT cursor{};
    GetCursorPos(&cursor);
    OpenMenu(MacroEditor::MenuItems(flags), flags, cursor.x + 2, cursor.y, kLibraryMenuWidth);
  }
}

void CMacroDlg::OpenMenu(const std::vector<MacroMenuItem>& items, uint32_t menuNumber, int x, int y,
                         int width) {
  // An empty list opens nothing. Each entry becomes a skinned menu item with its value and
  // caption, and the pick is handled in HandleMessage under WM_MENU_PICKED.
  if (items.empty()) return;
  std::vector<VorlaxItem> menu;
  menu.reserve(items.size());
  for (const MacroMenuItem& item : items) menu.push_back(controls::MenuItem(item.value, *item.caption));
  controls::OpenSkinnedMenu(hwnd(), x, y, width, menuNumber, menu.data(), static_cast<int32_t>(menu.size()));
}

void CMacroDlg::OnLoopText() {
  // Reads at most 15 characters plus the terminator, more than the field's five-character limit.
  wchar_t text[16] = {};
  GetWindowTextW(m_loopField, text, 16);
  m_editor.OnLoopTextChanged(Narrow(text));
  Refresh();
}

void CMacroDlg::OnLeftDown(LPARAM lParam) {
  // Pressing the background closes any open menu and lets the user drag the popup, which has no
  // title bar.
  controls::CloseSkinnedMenu(hwnd());
  ui::DragByBackground(hwnd(), lParam);
}

// Gives the field light text on a dark fill; the returned brush paints the rest of the edit
// control's background and stays owned by the dialog.
LRESULT CMacroDlg::OnFieldColour(HDC dc) {
  SetTextColor(dc, kFieldText);
  SetBkColor(dc, kFieldBack);
  return reinterpret_cast<LRESULT>(m_fieldBrush.get());
}

bool CMacroDlg::PreTranslateMessage(MSG& msg) {
  // Only key messages reach the editor. Recording is read before the key is handled, so a key that
  // stops recording still refreshes the view, while a key that starts recording does not refresh
  // here.
  if (!IsKeyMessage(msg.message)) return false;
  const bool up = msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
  const bool recording = m_editor.IsRecording();
  // The key's own time, not the time it is handled: a busy moment on this thread must not
  // lengthen the delay recorded before it.
  const bool swallow = m_editor.PreTranslateKey(up, static_cast<uint32_t>(msg.wParam),
                                                static_cast<uint32_t>(msg.lParam), msg.time);
  if (recording) Refresh();
  return swallow;
}

LRESULT CMacroDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Paint messages are drawn off screen through m_buffer by Draw and end here with the helper's
  // result.
  LRESULT painted = 0;
  if (ui::HandlePaintMessage(hwnd(), m_buffer, msg, wParam, painted,
                             [this](HDC dc, const RECT& client) { Draw(dc, client); }))
    return painted;
  switch (msg) {
    case WM_CTLCOLOREDIT:
      // Only the loop field gets the custom colours; any other edit control keeps default
      // handling.
      if (reinterpret_cast<HWND>(lParam) == m_loopField) return OnFieldColour(reinterpret_cast<HDC>(wParam));
      return Default(msg, wParam, lParam);
    case WM_COMMAND: OnCommand(wParam, reinterpret_cast<HWND>(lParam)); return 0;
    case WM_TREE_CLICK: OnTreeClick(wParam, lParam, false); return 0;
    case WM_TREE_RCLICK: OnTreeClick(wParam, lParam, true); return 0;
    case WM_MENU_PICKED:
      controls::CloseSkinnedMenu(hwnd());
      m_editor.OnMenuPicked(static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam));
      Refresh();
      return 0;
    case kScanLanded: {
      // The scan's files change the library inside one batch so the tree repaints once; the counts
      // are logged again only when OnScanLanded returns true.
      TreeModel::Batch batch(m_libraryTree.Model());
      if (m_editor.OnScanLanded())
        LogPrint(u"CMacroDlg: %d library items, %d macros in memory", static_cast<int>(m_library.Count()),
                 static_cast<int>(MacroList.GetCount()));
      return 0;
    }
    case WM_MACRO_KEY:
      // The flag comes from the 0x80 bit of lParam, and the time is the message's own, as in
      // PreTranslateMessage.
      m_editor.OnMacroKey(static_cast<uint32_t>(wParam), (lParam & 0x80) != 0, GetMessageTime());
      Refresh();
      return 0;
    case WM_LBUTTONDOWN: OnLeftDown(lParam); return 0;
    // Closing the window ends the modal run with 1, the same value as the exit button, but without
    // asking the editor first.
    case WM_CLOSE: EndModal(1); return 0;
    case WM_DESTROY:
      // A menu must not outlive its owner; changed macros are written however the window goes.
      controls::CloseSkinnedMenu(hwnd());
      m_editor.Close();
      return Default(msg, wParam, lParam);
    case WM_ACTIVATE:
      // Each activation gives focus back to the dialog itself rather than to a child control.
      if (LOWORD(wParam) != WA_INACTIVE) SetFocus(hwnd());
      return 0;
    default: return Default(msg, wParam, lParam);
  }
}

// --- What the editor asks of the user ------------------------------------------------------

void CMacroDlg::ShowMessage(const std::u16string& text) { ShowNotice(hwnd(), text); }

// Each question runs a nested modal box over this window.
bool CMacroDlg::Confirm(const std::u16string& text) { return ShowConfirm(hwnd(), text); }

bool CMacroDlg::AskText(const std::u16string& prompt, std::u16string* text) {
  CMsgDlg box;
  box.SetType(2);
  box.SetMessage(prompt);
  // Anything but OK leaves *text unchanged and returns false.
  if (box.DoModal(hwnd()) != ui::kMsgOk) return false;
  *text = box.Text();
  return true;
}

bool CMacroDlg::AskNumber(const std::u16string& prompt, uint32_t* value) {
  CMsgDlg box;
  box.SetType(3);
  box.SetMessage(prompt);
  if (box.DoModal(hwnd()) != ui::kMsgOk) return false;
  *value = static_cast<uint32_t>(std::max<int32_t>(box.Number(), 0));
  return true;
}

bool CMacroDlg::AskKey(const std::u16string& prompt, CapturedKey* key) {
  CMsgDlg box;
  box.SetType(4);
  // Captures one key press together with its modifiers.
  box.SetSingleKey(true);
  box.SetMessage(prompt);
  if (box.DoModal(hwnd()) != ui::kMsgOk) return false;
  key->vk = box.Key1();
  key->modifiers = box.Modifiers();
  return true;
}

namespace {

// Both file dialogs show only .mck files and use mck as the default extension; the open dialog
// proposes no name.
bool RunFileDialog(HWND owner, bool save, const std::u16string& proposed, std::u16string* path) {
  FileDialogRequest request;
  request.save = save;
  request.filter = FileFilter(u"mck(*.mck)", L"*.mck");
  request.defaultExtension = L"mck";
  request.proposedName = proposed;
  return AskFilePath(owner, request, path);
}

}  // namespace

bool CMacroDlg::AskSavePath(const std::u16string& fileName, std::u16string* path) {
  return RunFileDialog(hwnd(), true, fileName, path);
}

bool CMacroDlg::AskOpenPath(std::u16string* path) { return RunFileDialog(hwnd(), false, u"", path); }

bool CMacroDlg::ChooseFolder(std::u16string* path) {
  BROWSEINFOW info{};
  info.hwndOwner = hwnd();
  // The edit box lets a user type or paste a path instead of walking the whole tree to it.
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
  // A null result means the user cancelled. The shell's item list is freed whether or not a path
  // came out, and a folder with no file-system path counts as a cancel.
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (!chosen) return false;
  wchar_t buffer[MAX_PATH] = {};
  const BOOL ok = SHGetPathFromIDListW(chosen, buffer);
  CoTaskMemFree(chosen);
  if (!ok || !buffer[0]) return false;
  *path = Narrow(buffer);
  return true;
}

// Remembers the cursor that the wait cursor replaces, and on the way back restores it, falling
// back to the arrow when there was none.
void CMacroDlg::SetBusy(bool busy) {
  // The thread handles no messages meanwhile, so the cursor set here stays until it is put back.
  if (busy) m_cursorBeforeBusy = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  else SetCursor(m_cursorBeforeBusy ? m_cursorBeforeBusy : LoadCursorW(nullptr, IDC_ARROW));
}

// Builds, runs and tears down a dialog on the stack for each call.
int RunMacroDlg(HWND owner) {
  CMacroDlg dialog;
  return dialog.DoModal(owner);
}
