/*
 * Keeps a TreeModel view in step with the macro library, acting as the library's observer. Each
 * library node stores its view item id in viewData and m_nodes maps that id back to the node, so
 * lookups work both ways; ItemOf trusts a stored id only when the map agrees. The constructor
 * clears the view, copies every node depth first, registers itself and shows the library's
 * selection, and the destructor unregisters. Selection flows from library to view in OnSelected
 * and back in SelectionFromView, with m_selecting keeping the two from echoing.
 */
#include "dialogs/macro_tree_mirror.h"

#include <cstdint>

namespace {

TreeItemId StoredItem(const MacroNode* node) {
  return static_cast<TreeItemId>(reinterpret_cast<uintptr_t>(node->viewData));
}

}  // namespace

MacroTreeMirror::MacroTreeMirror(MacroTreeModel& library, TreeModel& view)
    : m_library(library), m_view(view) {
  m_view.ClearAll();
  Copy(m_library.Root());
  m_library.SetObserver(this);
  OnSelected(m_library.Selected());
}

MacroTreeMirror::~MacroTreeMirror() { m_library.SetObserver(nullptr); }

void MacroTreeMirror::Copy(MacroNode* parent) {
  for (auto& child : parent->children) {
    OnInserted(child.get());
    Copy(child.get());
  }
}

MacroNode* MacroTreeMirror::NodeOf(TreeItemId item) const {
  auto it = m_nodes.find(item);
  return it == m_nodes.end() ? nullptr : it->second;
}

TreeItemId MacroTreeMirror::ItemOf(const MacroNode* node) const {
  // The library root stands for the view's root item, and null stands for no item.
  if (!node || node == m_library.Root()) return node ? kTreeRoot : kTreeNoItem;
  const TreeItemId item = StoredItem(node);
  return NodeOf(item) == node ? item : kTreeNoItem;
}

// The item of the sibling that follows `node` in its folder: a node that joins a folder later
// (a scan's file read after the listing) goes in front of it.
TreeItemId MacroTreeMirror::ItemAfter(const MacroNode* node) const {
  const auto& siblings = node->parent->children;
  // In a folder holding A, B and C, B is inserted in front of C's item; if C has no item yet, B is
  // appended.
  if (siblings.empty() || siblings.back().get() == node) return kTreeLast;  // the usual append
  for (size_t i = 0; i + 1 < siblings.size(); ++i)
    if (siblings[i].get() == node) {
      const TreeItemId next = ItemOf(siblings[i + 1].get());
      return next == kTreeNoItem ? kTreeLast : next;
    }
  return kTreeLast;
}

void MacroTreeMirror::OnInserted(MacroNode* node) {
  const TreeItemId parent = ItemOf(node->parent);
  const bool folder = node->IsFolder();
  const TreeItemId item = m_view.InsertItemWithImage(
      parent, false, folder, folder && !node->imagePath.empty() ? node->imagePath.c_str() : nullptr,
      node->text, folder ? 0 : node->value, node->subType, node->textOffset, ItemAfter(node));
  // viewData is written even when insertion fails; ItemOf then finds no map entry and returns no
  // item.
  node->viewData = reinterpret_cast<void*>(static_cast<uintptr_t>(item));
  if (item == kTreeNoItem) return;
  m_nodes[item] = node;
  if (node->expanded) m_view.FindItemRecord(item)->expanded = 1;
}

void MacroTreeMirror::Forget(MacroNode* node) {
  m_nodes.erase(StoredItem(node));
  node->viewData = nullptr;
  for (auto& child : node->children) Forget(child.get());
}

void MacroTreeMirror::OnRemoving(MacroNode* node) {
  // The item is looked up before Forget clears viewData, because Forget also drops every
  // descendant from the map.
  const TreeItemId item = ItemOf(node);
  Forget(node);
  m_view.DeleteItemAndRecord(item);
}

void MacroTreeMirror::OnChanged(MacroNode* node) {
  const TreeItemId item = ItemOf(node);
  MACROITEM* record = m_view.FindItemRecord(item);
  if (!record) return;
  m_view.SetItemValue(item, node->text.c_str(), nullptr);
  if ((record->expanded != 0) != node->expanded) m_view.ToggleExpand(item);
}

void MacroTreeMirror::OnSelected(MacroNode* node) {
  if (m_selecting) return;
  m_view.Select(ItemOf(node));
}

void MacroTreeMirror::SelectionFromView() {
  m_selecting = true;
  m_library.Select(NodeOf(m_view.Selected()));
  m_selecting = false;
}
