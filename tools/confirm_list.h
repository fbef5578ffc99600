// TConfirmList: the confirmation list without its window. It shows the
// candidates of a restore or clean-up (a TFileTransferList) as a tree of
// folders with the files of the chosen folder beside it, or in directory
// mode as one flat list of folders; ticking and unticking writes straight
// into the entries' IsSelected flags. The window (a Qt dialog) draws the
// nodes and rows of this model and forwards clicks to it.
//
// Folder states: 0 nothing ticked, 1 everything ticked, 2 partly ticked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/file_transfer_list.h"
#include "tools/tool_run_context.h"

namespace sv {

class TConfirmList {
 public:
  struct TNode {
    std::string Name;           // last component; the root folder's text at the top
    int Entry = -1;             // its ftDir entry, -1 for a folder only on the way
    int Parent = -1;
    std::vector<int> Children;  // node indexes
    int State = 0;
  };

  // `list` is borrowed and must outlive the model.
  TConfirmList(TFileTransferList& list, const TConfirmRequest& request);

  bool DirMode() const { return dir_mode_; }
  const std::vector<TNode>& Nodes() const { return nodes_; }
  // The entries listed for a node (its files; in directory mode every
  // folder entry for node -1), in the display order.
  std::vector<int> Rows(int node) const;

  // A click on a row's tick (error lines cannot be ticked).
  void ToggleRow(int entry);
  // A click on a folder's icon: a fully ticked folder is unticked with all
  // below it, any other is ticked with all below it.
  void ToggleNode(int node);
  void SelectAll(bool on);

  // "1 file selected", "%u files selected", "" for none (directories in
  // directory mode); the total size of the selected files.
  int SelectedCount() const;
  int64_t SelectedSize() const;
  std::string CountText() const;
  // Yes is refused with this text when nothing is selected ("" when fine).
  std::string RefusalText() const;

  // Column 0 name, 1 time, 2 size; the same column again reverses.
  void Sort(int column);
  int SortColumn() const { return sort_column_; }
  bool SortReversed() const { return reversed_; }

  // The next file whose name matches (a text without wildcards is looked
  // for anywhere in the name); wraps around. The hit's entry and its
  // folder node, or -1.
  int FindFile(const std::string& text, int& node);
  // The next folder node whose name matches, or -1.
  int FindDir(const std::string& text);

  // The answer of a run nobody can be asked: quiet and delayed runs take
  // every entry, a run that was to prompt takes none.
  static bool AnswerUnattended(TInteraction interaction, TFileTransferList& list);

 private:
  int NodeOfPath(const std::string& rel, int entry);
  int FolderNodeOf(int entry) const;
  int FilesState(int node) const;
  void SetSubtree(int node, bool on);
  void UpdateUp(int node);
  void Recompute(int node);

  TFileTransferList& list_;
  bool dir_mode_;
  std::vector<TNode> nodes_;
  std::vector<int> node_of_entry_;  // the folder node each entry belongs to
  int sort_column_ = 0;
  bool reversed_ = false;
  int file_pos_ = 0;
  int dir_pos_ = 0;
};

}  // namespace sv
