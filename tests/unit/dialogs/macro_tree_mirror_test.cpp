/*
 * Tests that MacroTreeMirror keeps a TreeModel view in step with a MacroTreeModel library. Items
 * the library gains, renames, expands and removes show up in the view, and a click read back
 * through SelectionFromView sets the library's selection. The first test builds the mirror before
 * the load, so loaded items arrive through it. The second builds it after a folder exists, so the
 * mirror copies what is already there. The fixture clears the global macro list before and after
 * each test and zeroes g_Settings before it.
 */
#include "dialogs/macro_tree_mirror.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config/settings.h"
#include "macro/macro_library.h"
#include "macro/macro_record.h"
#include "unit/macro_files.h"

namespace {

class MacroTreeMirrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MacroList.RemoveAll();
    std::memset(&g_Settings, 0, sizeof g_Settings);
    // The client size fixes the row geometry the hit tests rely on: y=10 lands on the first
    // visible row, and y=150 falls below the rows when only one shows.
    view.SetClientSize(230, 200);
  }
  void TearDown() override { MacroList.RemoveAll(); }

  TreeItemId Child(TreeItemId parent, const std::u16string& text) {
    return view.FindChildByText(parent, text);
  }

  TempFolder tmp{"velkor-treemirror"};
  MacroTreeModel library;
  TreeModel view;
};

TEST_F(MacroTreeMirrorTest, LoadedLibraryShowsSixFolderLevelsAndNoMore) {
  std::string path = "Mac";
  // Builds Mac/L1/.../L7, one folder level deeper than the six the view is expected to show.
  for (int level = 1; level <= 7; ++level) path += "/L" + std::to_string(level);
  WriteTestMacro(tmp, "Mac/Top.mck", 0x10);
  WriteTestMacro(tmp, "Mac/L1/L2/L3/L4/L5/L6/Six.mck", 0x16);
  // Seven.mck lies under L7, so no item shows for it, but its record still joins the macro list.
  WriteTestMacro(tmp, path + "/Seven.mck", 0x17);
  MacroTreeMirror mirror(library, view);
  ASSERT_TRUE(LoadMacroLibrary(tmp.U16Path() + u"/", &library, true));

  const TreeItemId top = Child(kTreeRoot, u"Top");
  ASSERT_NE(top, kTreeNoItem);
  EXPECT_EQ(view.FindItemRecord(top)->value, 0x10u);
  EXPECT_EQ(view.FindItemRecord(top)->kind, kTreeKindLeaf);
  EXPECT_EQ(view.FindItemRecord(top)->textOffset, 5u);
  TreeItemId folder = kTreeRoot;
  for (int level = 1; level <= 6; ++level) {
    folder = Child(folder, u"L" + std::u16string(1, char16_t(u'0' + level)));
    ASSERT_NE(folder, kTreeNoItem) << level;
    EXPECT_EQ(view.FindItemRecord(folder)->kind, kTreeKindFolder);
  }
  EXPECT_NE(Child(folder, u"SIX"), kTreeNoItem);  // names compare without case
  EXPECT_EQ(Child(folder, u"L7"), kTreeNoItem);
  // Top, the folders L1 to L6 and Six make eight items; L7 and Seven add none.
  EXPECT_EQ(view.Count(), 1u + 6u + 1u);
  ASSERT_NE(FindMacroById(0x17), nullptr);
  // Three records: Top, Six and Seven. The depth limit trims the view, not the list.
  EXPECT_EQ(MacroList.GetCount(), 3u);
}

TEST_F(MacroTreeMirrorTest, LibraryChangesReachTheControlAndClicksReachTheLibrary) {
  MacroNode* games = library.InsertFolder(library.Root(), u"Games", u"", false);
  MacroTreeMirror mirror(library, view);  // copies what is there
  ASSERT_EQ(view.Count(), 1u);

  // Inserted with its last argument true, the new item is expected to be selected and its folder
  // expanded in the view.
  MacroNode* combo = library.InsertMacro(games, u"Combo", 0x42, true);
  const TreeItemId comboItem = mirror.ItemOf(combo);
  EXPECT_EQ(view.Selected(), comboItem);
  EXPECT_EQ(view.FindItemRecord(mirror.ItemOf(games))->expanded, 1u);
  EXPECT_EQ(view.FindItemRecord(comboItem)->value, 0x42u);

  library.SetText(combo, u"Blast");
  EXPECT_EQ(*view.Text(comboItem), u"Blast");
  library.ToggleExpand(games);
  // Collapsing Games leaves its own row as the only visible one, so the click at y=150 below lands
  // on empty space.
  EXPECT_EQ(view.RowCount(), 1);

  // A click on the empty space below: the library loses its selection too.
  view.OnLeftDown(100, 150);
  // SelectionFromView reads the view's selection after the click and sets the library's to match,
  // here no node at all.
  mirror.SelectionFromView();
  EXPECT_EQ(library.Selected(), nullptr);
  view.OnLeftDown(100, 10);
  mirror.SelectionFromView();
  EXPECT_EQ(library.Selected(), games);

  // Removing the folder removes Combo with it, and the mirror forgets Combo's item as well.
  library.Remove(games);
  EXPECT_TRUE(view.IsEmpty());
  EXPECT_EQ(mirror.NodeOf(comboItem), nullptr);  // a late message about it finds nothing
}

// A macro that joins a folder in its middle (a file read after the listing) shows there too,
// and what was in view stays in view.
TEST_F(MacroTreeMirrorTest, AMacroInsertedAmongOthersShowsInItsPlace) {
  // The mirror is built over an empty library, so every item below comes through insert
  // notifications.
  MacroTreeMirror mirror(library, view);
  for (const char16_t* name : {u"A", u"C", u"D", u"E", u"F", u"G", u"H", u"I", u"J", u"K", u"L", u"M"})
    library.InsertMacro(library.Root(), name, 1, false);
  // Inserting B above the view must not move what the user sees, so D should still be the top row
  // afterwards.
  view.ScrollTo(2);  // "D" at the top of the view
  // Index 1 places B between A and C, in the middle of the already listed children.
  MacroNode* b = library.InsertMacroAt(library.Root(), 1, u"B", 2);
  std::vector<std::u16string> shown;
  for (TreeItemId item : view.Children(kTreeRoot)) shown.push_back(*view.Text(item));
  EXPECT_EQ(shown, (std::vector<std::u16string>{u"A", u"B", u"C", u"D", u"E", u"F", u"G", u"H", u"I", u"J",
                                                u"K", u"L", u"M"}));
  EXPECT_EQ(mirror.NodeOf(view.Children(kTreeRoot)[1]), b);
  EXPECT_EQ(*view.Text(view.HitTest(100, 10).item), u"D");
  // 99 is past the 13 children, so N is appended after M.
  library.InsertMacroAt(library.Root(), 99, u"N", 3);  // past the end: last, below the view
  EXPECT_EQ(*view.Text(view.Children(kTreeRoot).back()), u"N");
  EXPECT_EQ(*view.Text(view.HitTest(100, 10).item), u"D");
}

}  // namespace
