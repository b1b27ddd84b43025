// The document parser: builds the element table from the scanner's tokens, keeps the stack of
// open elements and closes the ones whose end tag never came.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "config/markup.h"
#include "config/markup_internal.h"

namespace markup {
namespace {

// In tagLengths, the start tag length fills the low 22 bits and the end tag length the top 10. A
// field at its all-ones value is an escape meaning the true length sits in m_longStartTags or
// m_longEndTags.
constexpr uint32_t kStartTagMask = 0x3FFFFF;  // 22 bits
constexpr uint32_t kEndTagMax = 0x3FF;        // 10 bits

// Element names compared as the document compares them: exactly, or with ASCII case folded.
struct NameHash {
  // NameHash and NameEqual must be built with the same fold, so that names equal under folding
  // also hash alike.
  bool fold;
  size_t operator()(std::u16string_view name) const {
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (char16_t c : name) h = (h ^ (fold ? FoldAscii(c) : c)) * 1099511628211ull;
    return static_cast<size_t>(h);
  }
};

struct NameEqual {
  bool fold;
  bool operator()(std::u16string_view a, std::u16string_view b) const {
    // ASCII folding never changes length, so names of different sizes can never match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i] && !(fold && FoldAscii(a[i]) == FoldAscii(b[i]))) return false;
    return true;
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Element table

void MarkupDoc::ResetTable(size_t capacity) {
  // Record 0 stands for the document and is the parent of top-level elements. Since links use 0
  // for "none", real elements start at 1. The first page reserves at most one page's worth.
  m_pages.clear();
  m_pages.emplace_back();
  m_pages[0].reserve(std::min<size_t>(capacity, kPageSize));
  m_pages[0].push_back(ElementRecord());
  m_count = 1;
  m_longStartTags.clear();
  m_longEndTags.clear();
}

const ElementRecord& MarkupDoc::Record(uint32_t index) const {
  static const ElementRecord kNone;
  // Out-of-range lookups read a shared zeroed record instead of failing. Rec has no such check.
  if (index >= m_count) return kNone;
  // The high bits of an index select the page and the low kPageBits bits the slot in it.
  return m_pages[index >> kPageBits][index & (kPageSize - 1)];
}

ElementRecord& MarkupDoc::Rec(uint32_t index) { return m_pages[index >> kPageBits][index & (kPageSize - 1)]; }

uint32_t MarkupDoc::AppendRecord() {
  // When the last page is full a new one is started. At the page-count limit it returns 0, and the
  // caller drops the element.
  if (m_pages.back().size() == kPageSize) {
    if (m_pages.size() == kPageSize) return 0;  // 2^32 records: cannot happen below the size cap
    m_pages.emplace_back();
    m_pages.back().reserve(kPageSize);
  }
  m_pages.back().push_back(ElementRecord());
  return m_count++;
}

void MarkupDoc::SetTagLengths(uint32_t index, uint32_t startTag, uint32_t endTag) {
  uint32_t s = startTag, e = endTag;
  // For example, a start tag of 5,000,000 units exceeds 4,194,303. The map keeps 5,000,000 and the
  // field holds the mask.
  if (s > kStartTagMask) {
    m_longStartTags[index] = s;
    s = kStartTagMask;
  } else {
    // Erasing drops any entry left by an earlier long value, so a short length does not read back
    // the old one.
    m_longStartTags.erase(index);
  }
  if (e > kEndTagMax) {
    m_longEndTags[index] = e;
    e = kEndTagMax;
  } else {
    m_longEndTags.erase(index);
  }
  Rec(index).tagLengths = s | (e << 22);
}

uint32_t MarkupDoc::StartTagLength(uint32_t index) const {
  uint32_t s = Record(index).tagLengths & kStartTagMask;
  // A field at the mask with no map entry means the length really is the mask value.
  if (s == kStartTagMask) {
    auto it = m_longStartTags.find(index);
    if (it != m_longStartTags.end()) return it->second;
  }
  return s;
}

uint32_t MarkupDoc::EndTagLength(uint32_t index) const {
  uint32_t e = Record(index).tagLengths >> 22;
  if (e == kEndTagMax) {
    auto it = m_longEndTags.find(index);
    if (it != m_longEndTags.end()) return it->second;
  }
  return e;
}

uint32_t MarkupDoc::NameLength(uint32_t offset) const {
  uint32_t i = offset;
  while (i < m_text.size() && !IsNameEnd(m_text[i])) ++i;
  return i - offset;
}

std::u16string MarkupDoc::ElementName(uint32_t index) const {
  if (index == 0 || index >= m_count) return std::u16string();
  // The + 1 skips the '<'.
  uint32_t start = Record(index).start + 1;
  return m_text.substr(start, NameLength(start));
}

bool MarkupDoc::NamesMatch(uint32_t index, uint32_t nameOffset, uint32_t nameLength) const {
  uint32_t start = Record(index).start + 1;
  if (NameLength(start) != nameLength) return false;
  for (uint32_t i = 0; i < nameLength; ++i) {
    char16_t a = m_text[start + i], b = m_text[nameOffset + i];
    // Folding applies only when the document ignores case.
    if (a != b && !((m_flags & kDocIgnoreCase) && FoldAscii(a) == FoldAscii(b))) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Parsing

// Closes an element whose end tag never came: it shrinks to its start tag and its children
// move out to follow it under its own parent.
void MarkupDoc::CloseNotEnded(uint32_t index) {
  ElementRecord& rec = Rec(index);
  uint32_t startTag = StartTagLength(index);
  // The element now covers just its start tag and has no end tag.
  rec.length = startTag;
  rec.levelFlags |= kFlagNotEnded;
  SetTagLengths(index, startTag, 0);
  // Children form a list through nextSibling ending in 0. The first child's prevSibling points to
  // the last child, giving an O(1) tail.
  uint32_t first = rec.firstChild;
  if (!first) return;
  uint32_t parent = rec.parent;
  uint32_t last = Rec(first).prevSibling;
  // Suppose parent P has children [A, X, B] and X has [c1, c2]. Closing X gives P the children [A,
  // X, c1, c2, B], all with P as parent.
  for (uint32_t c = first; c; c = Rec(c).nextSibling) Rec(c).parent = parent;
  Rec(first).levelFlags &= ~kFlagFirstChild;
  Rec(first).prevSibling = index;
  uint32_t oldNext = rec.nextSibling;
  rec.nextSibling = first;
  rec.firstChild = 0;
  Rec(last).nextSibling = oldNext;
  if (oldNext) {
    Rec(oldNext).prevSibling = last;
  } else {
    // When X was the last child, the moved tail becomes the parent's new last child, so the first
    // child's tail link must follow it.
    Rec(Rec(parent).firstChild).prevSibling = last;
  }
}

// Depths follow the final tree: elements moved out of an unended parent rise one level.
void MarkupDoc::FixLevels() {
  // A preorder walk using parent links, with no stack. Depth is clamped to kLevelMask.
  uint32_t node = Rec(0).firstChild;
  uint32_t depth = 0;
  while (node) {
    ElementRecord& r = Rec(node);
    r.levelFlags = (r.levelFlags & ~kLevelMask) | std::min<uint32_t>(depth, kLevelMask);
    if (r.firstChild) {
      node = r.firstChild;
      ++depth;
      continue;
    }
    while (node && !Rec(node).nextSibling) {
      // A top-level element's parent is 0, so the climb ends the walk there.
      node = Rec(node).parent;
      if (depth) --depth;
    }
    if (node) node = Rec(node).nextSibling;
  }
}

bool MarkupDoc::ParseDocument() {
  const uint32_t length = static_cast<uint32_t>(m_text.size());
  // The initial capacity guesses one record per 64 text units, plus 8.
  ResetTable(length / 64 + 8);
  Rec(0).length = length;
  m_message.clear();
  m_result.clear();
  ResetPosition();

  std::vector<uint32_t> stack;
  stack.reserve(6);
  // How many open elements carry each name: an end tag that matches none is told at once
  // instead of by walking the whole stack, which on deep nesting would be quadratic. Names are
  // views into the text, and a name's entry stays at 0 when its last element closes, so that
  // elements open and close without an allocation each.
  const bool fold = (m_flags & kDocIgnoreCase) != 0;
  std::unordered_map<std::u16string_view, uint32_t, NameHash, NameEqual> openNames(16, NameHash{fold},
                                                                                   NameEqual{fold});
  auto nameKey = [this](uint32_t offset, uint32_t count) {
    return std::u16string_view(m_text.data() + offset, count);
  };
  auto push = [&](uint32_t index) {
    // The stack grows by doubling (plus 6).
    if (stack.size() == stack.capacity()) stack.reserve(stack.capacity() * 2 + 6);
    stack.push_back(index);
    uint32_t nameOffset = Rec(index).start + 1;
    ++openNames[nameKey(nameOffset, NameLength(nameOffset))];
  };
  auto pop = [&](size_t newSize) {
    while (stack.size() > newSize) {
      uint32_t nameOffset = Rec(stack.back()).start + 1;
      auto it = openNames.find(nameKey(nameOffset, NameLength(nameOffset)));
      // The guard keeps a count from dropping below 0.
      if (it != openNames.end() && it->second) --it->second;
      stack.pop_back();
    }
  };
  // Closes stack[from..] as not ended. A problem below climbs one level per element closed,
  // innermost first; the tree is rebuilt outermost first, so that each child moves only once.
  auto closeAbove = [&](size_t from) {
    // With stack [R, A, B, C] and from = 2, a problem flag on C marks B and then A, the element
    // that stays open. Closing B then C moves C's children only once.
    for (size_t k = stack.size(); k-- > from;)
      if (k > 0 && (Rec(stack[k]).levelFlags & kFlagProblemBelow))
        Rec(stack[k - 1]).levelFlags |= kFlagProblemBelow;
    for (size_t k = from; k < stack.size(); ++k) CloseNotEnded(stack[k]);
    pop(from);
  };

  uint32_t offset = 0;
  for (;;) {
    // Each token starts where the previous one ended (offset set at the bottom of the loop).
    Token t = ScanToken(m_text, offset);
    if (t.kind == kNodeEndOfDocument) break;
    if (t.kind == kNodeElement) {
      uint32_t index = AppendRecord();
      // Index 0 means the table is full. The element is skipped and never pushed, so its end tag
      // later reports no start tag.
      if (index) {
        uint32_t parent = stack.empty() ? 0 : stack.back();
        ElementRecord& rec = Rec(index);
        rec.start = t.start;
        rec.length = t.length;
        rec.parent = parent;
        // This is a provisional depth; FixLevels sets the final one.
        rec.levelFlags = std::min<uint32_t>(static_cast<uint32_t>(stack.size()), kLevelMask);
        SetTagLengths(index, t.length, 0);
        ElementRecord& p = Rec(parent);
        if (!p.firstChild) {
          p.firstChild = index;
          rec.levelFlags |= kFlagFirstChild;
          // A lone child is its own tail.
          rec.prevSibling = index;
        } else {
          uint32_t last = Rec(p.firstChild).prevSibling;
          Rec(last).nextSibling = index;
          rec.prevSibling = last;
          Rec(p.firstChild).prevSibling = index;
        }
        // Empty elements keep their scanned length and never go on the stack.
        if (!t.emptyElement) push(index);
      }
    } else if (t.kind == kNodeEndTag) {
      // The + 2 skips "</".
      uint32_t nameOffset = t.start + 2;
      uint32_t nameLength = NameLength(nameOffset);
      auto open = openNames.find(nameKey(nameOffset, nameLength));
      // A count of zero or no entry means nothing open has this name, so the scan is skipped.
      // Otherwise the scan finds the nearest matching open element from the top.
      size_t k = open != openNames.end() && open->second ? stack.size() : 0;
      while (k > 0 && !NamesMatch(stack[k - 1], nameOffset, nameLength)) --k;
      if (k == 0) {
        NoteProblem([&] {
          return u"No start tag for end tag '" + m_text.substr(nameOffset, nameLength) + u"' at offset " +
                 Num(t.start);
        });
      } else {
        uint32_t index = stack[k - 1];
        // Elements above the match never got their end tag. The report names the innermost one.
        if (k < stack.size()) {
          uint32_t inner = stack.back();
          NoteProblem([&] {
            return u"End tag '" + m_text.substr(nameOffset, nameLength) + u"' at offset " + Num(t.start + 1) +
                   u" does not match start tag '" + ElementName(inner) + u"' at offset " +
                   Num(Rec(inner).start);
          });
          closeAbove(k);
        }
        ElementRecord& rec = Rec(index);
        // The length spans from the start tag through the end tag.
        rec.length = t.start + t.length - rec.start;
        SetTagLengths(index, StartTagLength(index), t.length);
        // After closeAbove the matched element is on top.
        pop(stack.size() - 1);
      }
    } else if (t.kind == kNodeMalformed) {
      NoteProblem([&] { return MalformedMessage(t); });
      // A malformed token marks the innermost open element; closeAbove carries the mark outward.
      if (!stack.empty()) Rec(stack.back()).levelFlags |= kFlagProblemBelow;
    }
    offset = t.start + t.length;
  }
  // Whatever is still open at the end is closed as not ended, and the innermost one is reported.
  if (!stack.empty()) {
    uint32_t inner = stack.back();
    NoteProblem([&] {
      return u"Element '" + ElementName(inner) + u"' at offset " + Num(Rec(inner).start) + u" not ended";
    });
    closeAbove(0);
  }
  FixLevels();

  bool ok = !(Rec(0).levelFlags & kFlagDocNotWellFormed);
  uint32_t root = Rec(0).firstChild;
  // These checks override ok. Only one message is kept, with an empty document checked first.
  if (length == 0) {
    m_message = u"Empty document";
    ok = false;
  } else if (!root) {
    m_message = u"No root element";
    ok = false;
  } else if (Rec(root).nextSibling) {
    m_message = u"Root element has sibling";
    ok = false;
  }
  // m_result is set only when there is a final message, with any diagnostics placed ahead of it.
  if (!m_message.empty()) m_result = m_diagnostics.empty() ? m_message : m_diagnostics + u" " + m_message;
  return ok;
}

}  // namespace markup
