// The confirmation list's model.
#include "tools/confirm_list.h"

#include <algorithm>

#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/shared_texts.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "foundation/wildcards.h"
#include "tools/cleanup_rules.h"

namespace sv {

namespace {

// A text without '*' or '?' is wrapped in stars so it matches anywhere in the name: "log" becomes
// the mask "*log*". A text that already has a wildcard is used unchanged.
std::string SearchMask(const std::string& text) {
  return text.find_first_of("*?") == std::string::npos ? "*" + text + "*" : text;
}

}  // namespace

// In directory mode no tree is built, and every entry keeps node -1. Otherwise one pass gives each
// entry the folder node of the nearest folder line above it.
TConfirmList::TConfirmList(TFileTransferList& list, const TConfirmRequest& request)
    : list_(list), dir_mode_(request.Mode == cmCleanUpDirs) {
  // Every entry starts without a folder node, so entries before the first folder line belong to
  // node -1.
  node_of_entry_.assign(static_cast<size_t>(list.Count()), -1);
  if (dir_mode_) return;
  int current = -1;
  for (int i = 0; i < list.Count(); ++i) {
    const TFileType type = list.GetFileType(i);
    // A root or target line ends the current folder. The lines after it get -1 until the next
    // folder line.
    if (type == ftRoot || type == ftTarget) {
      current = -1;
    } else if (IsDirEntry(type, true)) {
      const std::string text = list.Strings(i);
      // A folder text starting with "./" is a path below the latest top-level node and is split
      // into nested nodes. For example, "./a/b" finds or creates "a" under the top and then "b"
      // under "a". Any other folder text starts a new top-level node.
      current = text.rfind("./", 0) == 0 ? NodeOfPath(text.substr(2), i) : NodeOfPath(std::string(), i);
      // A top-level node has no component name of its own, so it is named after the folder line's
      // full text.
      if (current >= 0 && nodes_[static_cast<size_t>(current)].Name.empty())
        nodes_[static_cast<size_t>(current)].Name = text;
    }
    node_of_entry_[static_cast<size_t>(i)] = current;
  }
  // NodeOfPath always appends a child after its parent, so walking the indexes backwards computes
  // every child's state before its parent's.
  for (int n = static_cast<int>(nodes_.size()) - 1; n >= 0; --n) Recompute(n);
}

int TConfirmList::NodeOfPath(const std::string& rel, int entry) {
  // The top of the latest root, then one node per component below it.
  int top = -1;
  // The top is the most recently added node without a parent, which is the node of the latest root
  // folder line.
  for (int n = static_cast<int>(nodes_.size()) - 1; n >= 0; --n)
    if (nodes_[static_cast<size_t>(n)].Parent == -1) {
      top = n;
      break;
    }
  // With an empty path, or before any top-level node exists, the entry gets a new top-level node
  // of its own.
  if (rel.empty() || top == -1) {
    nodes_.push_back(TNode{std::string(), entry, -1, {}, 0});
    return static_cast<int>(nodes_.size()) - 1;
  }
  int node = top;
  for (const std::string& part : SplitList(rel, '/')) {
    int found = -1;
    for (int c : nodes_[static_cast<size_t>(node)].Children)
      if (SameText(nodes_[static_cast<size_t>(c)].Name, part)) found = c;
    if (found == -1) {
      nodes_.push_back(TNode{part, -1, node, {}, 0});
      found = static_cast<int>(nodes_.size()) - 1;
      nodes_[static_cast<size_t>(node)].Children.push_back(found);
    }
    node = found;
  }
  // Only the last component gets the entry. Nodes created on the way keep Entry -1.
  nodes_[static_cast<size_t>(node)].Entry = entry;
  return node;
}

std::vector<int> TConfirmList::Rows(int node) const {
  std::vector<int> rows;
  for (int i = 0; i < list_.Count(); ++i) {
    const TFileType type = list_.GetFileType(i);
    // In directory mode `node` is ignored and every ftDir entry is a row. Otherwise the rows are
    // the node's files, links and error lines.
    if (dir_mode_ ? type == ftDir
                  : (node_of_entry_[static_cast<size_t>(i)] == node &&
                     (IsFileEntry(type) || type == ftError)))
      rows.push_back(i);
  }
  const auto key = [&](int a, int b) {
    const TFileTransferInfo& x = list_.GetFileTransferInfo(a);
    const TFileTransferInfo& y = list_.GetFileTransferInfo(b);
    switch (sort_column_) {
      case 1: return x.FTimeStamp < y.FTimeStamp;
      case 2: return x.USize < y.USize;
      default: return LowerCase(list_.Strings(a)) < LowerCase(list_.Strings(b));
    }
  };
  // The sort is stable, so rows with equal keys keep their list order. They are then reversed
  // together with the rest when reversed_ is set.
  std::stable_sort(rows.begin(), rows.end(), key);
  if (reversed_) std::reverse(rows.begin(), rows.end());
  return rows;
}

int TConfirmList::FilesState(int node) const {
  int files = 0, selected = 0;
  for (int i = 0; i < list_.Count(); ++i)
    if (node_of_entry_[static_cast<size_t>(i)] == node && IsFileEntry(list_.GetFileType(i))) {
      ++files;
      if (list_.GetSelected(i)) ++selected;
    }
  // A node without files gives 1, because 0 of 0 counts as all selected. So an empty folder never
  // holds its parent back from "fully ticked".
  return selected == files ? 1 : selected == 0 ? 0 : 2;
}

void TConfirmList::Recompute(int node) {
  TNode& n = nodes_[static_cast<size_t>(node)];
  const int files = FilesState(node);
  bool all = files == 1, none = files == 0;
  for (int c : n.Children) {
    const int s = nodes_[static_cast<size_t>(c)].State;
    all = all && s == 1;
    none = none && s == 0;
  }
  // Files and children combine: fully ticked files with one partly ticked child give 2. The state
  // only counts as 0 or 1 when the files and every child agree.
  n.State = all ? 1 : none ? 0 : 2;
  // The folder's own ftDir entry is ticked whenever anything below it is ticked.
  if (n.Entry >= 0) list_.SetSelected(n.Entry, n.State != 0);
}

void TConfirmList::UpdateUp(int node) {
  // The walk follows Parent links up to the top node. A start of -1 does nothing.
  for (int n = node; n >= 0; n = nodes_[static_cast<size_t>(n)].Parent) Recompute(n);
}

void TConfirmList::SetSubtree(int node, bool on) {
  for (int i = 0; i < list_.Count(); ++i)
    if (node_of_entry_[static_cast<size_t>(i)] == node && IsFileEntry(list_.GetFileType(i)))
      list_.SetSelected(i, on);
  for (int c : nodes_[static_cast<size_t>(node)].Children) SetSubtree(c, on);
  // The children are recomputed inside the recursion before this node, so the states are ready
  // when the node reads them.
  Recompute(node);
}

void TConfirmList::ToggleRow(int entry) {
  const TFileTransferInfo& e = list_.GetFileTransferInfo(entry);
  // Error lines cannot be ticked. Neither can the ftNone placeholder returned for an index outside
  // the list.
  if (e.FType == ftError || e.FType == ftNone) return;
  list_.SetSelected(entry, !e.IsSelected);
  // In tree mode the entry's folder and all its ancestors are recomputed. An entry with node -1
  // updates none.
  if (!dir_mode_) UpdateUp(node_of_entry_[static_cast<size_t>(entry)]);
}

void TConfirmList::ToggleNode(int node) {
  if (node < 0 || node >= static_cast<int>(nodes_.size())) return;
  // Only a node in state 1 is unticked; states 0 and 2 are ticked. SetSubtree has already
  // recomputed the node itself, so only its ancestors remain.
  SetSubtree(node, nodes_[static_cast<size_t>(node)].State != 1);
  UpdateUp(nodes_[static_cast<size_t>(node)].Parent);
}

void TConfirmList::SelectAll(bool on) {
  for (int i = 0; i < list_.Count(); ++i) {
    const TFileType type = list_.GetFileType(i);
    if (IsFileEntry(type) || type == ftDir) list_.SetSelected(i, on);
  }
  // Recompute then writes each folder entry's tick from its node state, overriding the tick set
  // above.
  for (int n = static_cast<int>(nodes_.size()) - 1; n >= 0; --n) Recompute(n);
}

int TConfirmList::SelectedCount() const {
  int n = 0;
  for (int i = 0; i < list_.Count(); ++i) {
    const TFileType type = list_.GetFileType(i);
    // In directory mode only folder entries are counted; otherwise only files and links are.
    if ((dir_mode_ ? type == ftDir : IsFileEntry(type)) && list_.GetSelected(i)) ++n;
  }
  return n;
}

int64_t TConfirmList::SelectedSize() const {
  int64_t sum = 0;
  if (dir_mode_) return 0;
  for (int i = 0; i < list_.Count(); ++i)
    if (IsFileEntry(list_.GetFileType(i)) && list_.GetSelected(i))
      sum += list_.GetFileTransferInfo(i).FSize;
  return sum;
}

std::string TConfirmList::CountText() const {
  const int n = SelectedCount();
  if (n == 0) return std::string();
  if (dir_mode_)
    return n == 1 ? _("1 directory selected") : Format("%u " + _("directories selected"), {n});
  return n == 1 ? _("1 file selected") : Format("%u " + _("files selected"), {n});
}

std::string TConfirmList::RefusalText() const {
  if (SelectedCount() > 0) return std::string();
  return Format(_("No %s selected!"), {dir_mode_ ? _("directories") : _("files")});
}

void TConfirmList::Sort(int column) {
  // Choosing the same column again flips the order, and a new column starts ascending. Only the
  // choice is stored here; Rows applies it.
  reversed_ = column == sort_column_ ? !reversed_ : false;
  sort_column_ = column;
}

int TConfirmList::FolderNodeOf(int entry) const {
  return entry >= 0 && entry < list_.Count() ? node_of_entry_[static_cast<size_t>(entry)] : -1;
}

int TConfirmList::FindFile(const std::string& text, int& node) {
  const std::string mask = SearchMask(text);
  const int count = list_.Count();
  // The search starts just past the previous hit and wraps around once over all entries. For
  // example, with 5 entries and a last hit at 4, file_pos_ is 5 and is reset to 0.
  if (file_pos_ >= count) file_pos_ = 0;
  for (int k = 0; k < count; ++k) {
    const int i = (file_pos_ + k) % count;
    if (!IsFileEntry(list_.GetFileType(i)) || !MatchesMask(list_.Strings(i), mask)) continue;
    file_pos_ = i + 1;
    node = FolderNodeOf(i);
    return i;
  }
  node = -1;
  return -1;
}

int TConfirmList::FindDir(const std::string& text) {
  const std::string mask = SearchMask(text);
  const int count = static_cast<int>(nodes_.size());
  if (dir_pos_ >= count) dir_pos_ = 0;
  for (int k = 0; k < count; ++k) {
    const int n = (dir_pos_ + k) % count;
    // Top-level nodes are matched by the full folder text they were named with, other nodes by
    // their last component.
    if (!MatchesMask(nodes_[static_cast<size_t>(n)].Name, mask)) continue;
    dir_pos_ = n + 1;
    return n;
  }
  return -1;
}

bool TConfirmList::AnswerUnattended(TInteraction interaction, TFileTransferList& list) {
  // Any interaction other than iaPrompt ticks every file, link and folder entry. iaPrompt unticks
  // them all, and the result says which was done.
  const bool take = interaction != iaPrompt;
  for (int i = 0; i < list.Count(); ++i) {
    const TFileType type = list.GetFileType(i);
    if (IsFileEntry(type) || type == ftDir) list.SetSelected(i, take);
  }
  return take;
}

}  // namespace sv
