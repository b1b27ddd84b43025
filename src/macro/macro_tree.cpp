/*
 * Keeps the library tree as an owned hierarchy under a fixed root, with one selected node and a
 * node count that leaves out the root. Every insert goes through Append, which links the node,
 * raises the count, notifies the observer and can select the node. Remove clears the selection
 * first when it lies in the removed subtree, then notifies, lowers the count and frees the
 * subtree. Walk copies each child list before visiting it, so the visitor can remove the node it
 * is given.
 */
#include "macro/macro_tree.h"

#include <algorithm>
#include <cstdint>

#include "platform/file_names.h"

// The root is the one node of kind Root; Ancestors stops at it, and SetText, ToggleExpand and
// Select treat it as no node.
MacroTreeModel::MacroTreeModel() { m_root.kind = MacroNodeKind::Root; }

MacroNode* MacroTreeModel::Append(MacroNode* parent, std::unique_ptr<MacroNode> node, bool select,
                                  size_t position) {
  node->parent = parent;
  MacroNode* raw = node.get();
  auto& siblings = parent->children;
  // The position is clamped to the sibling count, so SIZE_MAX (as InsertFolder and InsertMacro
  // pass it) appends at the end; with 3 siblings, position 7 becomes 3.
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(std::min(position, siblings.size())),
                  std::move(node));
  ++m_count;
  if (m_observer) m_observer->OnInserted(raw);
  if (select) {
    // A selected node must be visible, so a collapsed parent other than the root is expanded and
    // reported before the selection.
    if (parent != &m_root && !parent->expanded) {
      parent->expanded = true;
      if (m_observer) m_observer->OnChanged(parent);
    }
    Select(raw);
  }
  return raw;
}

MacroNode* MacroTreeModel::InsertFolder(MacroNode* parent, const std::u16string& name,
                                        const std::u16string& imagePath, bool select) {
  // A top-level folder has 0 ancestors, so a parent with 4 ancestors still takes a folder (which
  // gets 5), while a parent with 5 is refused.
  if (!parent || parent->IsMacro() || Ancestors(parent) >= kMaxFolderParentDepth) return nullptr;
  std::unique_ptr<MacroNode> node(new MacroNode);
  node->kind = MacroNodeKind::Folder;
  node->text = name;
  node->imagePath = imagePath;
  return Append(parent, std::move(node), select, SIZE_MAX);
}

MacroNode* MacroTreeModel::InsertMacro(MacroNode* parent, const std::u16string& name, uint32_t id,
                                       bool select, uint32_t subType, uint32_t textOffset) {
  return InsertMacroAt(parent, SIZE_MAX, name, id, select, subType, textOffset);
}

MacroNode* MacroTreeModel::InsertMacroAt(MacroNode* parent, size_t position, const std::u16string& name,
                                         uint32_t id, bool select, uint32_t subType, uint32_t textOffset) {
  if (!parent || parent->IsMacro()) return nullptr;
  std::unique_ptr<MacroNode> node(new MacroNode);
  node->kind = MacroNodeKind::Macro;
  node->text = name;
  node->value = id;
  node->subType = subType;
  node->textOffset = textOffset;
  return Append(parent, std::move(node), select, position);
}

size_t MacroTreeModel::CountBelow(const MacroNode* node) const {
  size_t n = 0;
  // Counts every node in the subtree below `node`, not `node` itself; a leaf gives 0.
  for (const auto& child : node->children) n += 1 + CountBelow(child.get());
  return n;
}

bool MacroTreeModel::IsBelow(const MacroNode* node, const MacroNode* ancestor) const {
  // A node counts as below itself, so removing the selected node also clears the selection.
  for (; node; node = node->parent)
    if (node == ancestor) return true;
  return false;
}

void MacroTreeModel::Remove(MacroNode* node) {
  if (!node) return;
  // The selection is dropped before anything is freed, so OnSelected(nullptr) reaches the observer
  // while the removed nodes still exist.
  if (m_selected && IsBelow(m_selected, node)) Select(nullptr);
  if (node == &m_root) {
    for (auto& child : m_root.children)
      if (m_observer) m_observer->OnRemoving(child.get());
    m_root.children.clear();
    m_count = 0;
    return;
  }
  if (m_observer) m_observer->OnRemoving(node);
  // The count is taken before the erase below destroys the subtree; removing a folder holding two
  // macros lowers m_count by 3.
  m_count -= 1 + CountBelow(node);
  auto& siblings = node->parent->children;
  for (auto it = siblings.begin(); it != siblings.end(); ++it) {
    if (it->get() == node) {
      siblings.erase(it);
      break;
    }
  }
}

void MacroTreeModel::SetText(MacroNode* node, const std::u16string& text) {
  if (!node || node == &m_root) return;
  node->text = text;
  if (m_observer) m_observer->OnChanged(node);
}

void MacroTreeModel::ToggleExpand(MacroNode* node) {
  if (!node || node == &m_root) return;
  node->expanded = !node->expanded;
  if (m_observer) m_observer->OnChanged(node);
}

void MacroTreeModel::Select(MacroNode* node) {
  if (node == &m_root) node = nullptr;
  m_selected = node;
  if (m_observer) m_observer->OnSelected(node);
}

MacroNode* MacroTreeModel::FindChild(const MacroNode* parent, const std::u16string& name) const {
  if (!parent) return nullptr;
  for (const auto& child : parent->children)
    if (plat::SameFileName(child->text, name)) return child.get();
  return nullptr;
}

int MacroTreeModel::Ancestors(const MacroNode* node) {
  int n = 0;
  for (const MacroNode* p = node ? node->parent : nullptr; p && p->kind != MacroNodeKind::Root; p = p->parent)
    ++n;
  return n;
}

bool MacroTreeModel::Contains(const MacroNode* node) const {
  if (!node) return false;
  while (node->parent) node = node->parent;
  return node == &m_root;
}

bool MacroTreeModel::Walk(MacroNode* parent, const Visitor& visit, bool recursive) {
  if (!parent || !visit) return false;
  // The visitor may remove the child it is given, so each step keeps its own list.
  std::vector<MacroNode*> children;
  children.reserve(parent->children.size());
  for (auto& child : parent->children) children.push_back(child.get());
  for (MacroNode* child : children) {
    // With `recursive`, a folder's contents are visited before the folder, and a true result at
    // any depth ends the whole walk at once.
    if (recursive && !child->children.empty() && Walk(child, visit, true)) return true;
    if (visit(child)) return true;
  }
  return false;
}
