// The sub-folder tree of the editor's "Subdirectories" page, without
// widgets: the nodes below a source folder as far as they were opened, each
// with its tag state, and the rules that change a folder's tagged
// sub-folders (SubDirList) when the user tags or untags a node. The view
// shows the nodes and passes clicks here.
//
// States: 0 not tagged; 1 tagged and 2 partly tagged below in "All except
// tagged" mode; 3 tagged and 4 partly tagged below in "Tagged only" mode;
// 8 more for a link. An odd state (bit 0) means tagged.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "backup/tasks/extension_list.h"

namespace sv {

struct TSubDirNode {
  std::string Name;       // the text shown (the full folder for the root)
  std::string Directory;  // full path without trailing '/'
  std::string LinkName;   // a link's target, else Directory (loop guard)
  bool Locked = false;    // the root of a files-only or portable folder
  bool IsLink = false;
  int State = 0;
  bool Loaded = false;    // children read from the disk
  TSubDirNode* Parent = nullptr;
  std::vector<std::unique_ptr<TSubDirNode>> Children;

  std::string Path() const { return Directory + "/"; }
  int Base() const { return State & 7; }
  bool Tagged() const { return (State & 1) != 0; }
};

class TSubDirTree {
 public:
  // Empties the tree; with a folder the root is made (state from the tags)
  // and, unless locked, its children are read. `Tags` is borrowed and is
  // what toggling changes. UseJunctions: links to folders are listed
  // (never one pointing back into the tree).
  void Build(const std::string& Folder, TSubDirList* Tags, bool Locked, bool IncludeMode,
             bool UseJunctions);
  void Clear();
  TSubDirNode* Root() const { return root_.get(); }
  bool IncludeMode() const { return include_; }

  // Reads the node's children from the disk (again): sorted by name; a
  // tagged node passes its state on to them.
  void Expand(TSubDirNode& Node);
  // Tags or untags a node and updates the tag list and the states of the
  // nodes below and above it. False (nothing changed) for a locked node.
  bool Toggle(TSubDirNode& Node);

  // The node of a path (with or without trailing '/') among the loaded
  // nodes; null when not loaded.
  TSubDirNode* Find(const std::string& Directory) const;

 private:
  void AddSubDirNodes(TSubDirNode& Node);
  void SetBelow(TSubDirNode& Node, int Base);
  void RecomputeParents(TSubDirNode& Node, int Passed);
  bool AnyTagBelow(const std::string& path) const;
  void RemoveBelow(const std::string& path);

  std::unique_ptr<TSubDirNode> root_;
  TSubDirList* tags_ = nullptr;
  bool include_ = false;
  bool use_junctions_ = false;
};

// After a tag set by hand every tag counts as a hand tag and the folder's
// applied sub-folder filters are forgotten.
void ForgetFilterTags(TExtensionList& Entry);

// The state word of a node for the F11 box: "excluded", "partially
// excluded", "included", "partially included", or "".
std::string SubDirStateText(int State);

}  // namespace sv
