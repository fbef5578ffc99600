/*
 * Keeps a tree of a source folder's sub-folders in step with its tag list. Build makes the root
 * and reads one level, Expand reads a node's children when it is opened, and Toggle changes the
 * tag list, then rewrites the states below (SetBelow) and above (RecomputeParents) the node. The
 * tag list is borrowed and held as tags_; each node owns its children, so a node pointer lasts
 * until its parent is read again or the tree is rebuilt. Tags are paths with a trailing '/', so
 * prefix tests match whole folder names only.
 */
#include "backup/tasks/sub_dir_tree.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "foundation/file_links.h"
#include "foundation/path_utils.h"
#include "foundation/translate.h"

namespace sv {

namespace fs = std::filesystem;

void TSubDirTree::Clear() { root_.reset(); }

void TSubDirTree::Build(const std::string& Folder, TSubDirList* Tags, bool Locked, bool IncludeMode,
                        bool UseJunctions) {
  root_.reset();
  tags_ = Tags;
  include_ = IncludeMode;
  use_junctions_ = UseJunctions;
  if (Folder.empty()) return;
  root_ = std::make_unique<TSubDirNode>();
  std::string dir = Folder;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  root_->Name = dir;
  root_->Directory = dir;
  root_->LinkName = dir;
  root_->Locked = Locked;
  const bool empty = !tags_ || tags_->Empty();
  // With tags present a locked root shows 3, an open one 4 or 2 by mode; without tags it is 0.
  root_->State = empty ? 0 : (Locked ? 3 : (include_ ? 4 : 2));
  if (!Locked) AddSubDirNodes(*root_);
  root_->Loaded = true;
}

bool TSubDirTree::AnyTagBelow(const std::string& path) const {
  if (!tags_) return false;
  for (const auto& e : tags_->Entries())
    if (e.Path.size() > path.size() && e.Path.compare(0, path.size(), path) == 0) return true;
  return false;
}

void TSubDirTree::AddSubDirNodes(TSubDirNode& Node) {
  Node.Children.clear();
  std::error_code ec;
  std::vector<std::unique_ptr<TSubDirNode>> kids;
  for (fs::directory_iterator it(Node.Directory, fs::directory_options::skip_permission_denied, ec),
       end;
       !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    const bool is_link = it->is_symlink(ec2);
    if (!it->is_directory(ec2)) continue;  // follows links
    const std::string path = it->path().string();
    std::string target = path;
    if (is_link) {
      std::string t;
      // A link is listed only when junctions are on and its target can be read; the IsPathInDir
      // test against the parent's LinkName is what keeps reading from looping.
      if (!use_junctions_ || !GetLinkTarget(path, t) || IsPathInDir(Node.LinkName, t)) continue;
      target = t;
    }
    auto child = std::make_unique<TSubDirNode>();
    child->Name = it->path().filename().string();
    child->Directory = path;
    child->LinkName = target;
    child->IsLink = is_link;
    child->Parent = &Node;
    const std::string p = child->Path();
    int state = 0;
    // Example in include mode: a child that is itself a tag gets 1 + 2 = 3, one with tags below it
    // 2 + 2 = 4, and a link adds 8 (3 becomes 11).
    if (tags_ && tags_->Contains(p)) state = 1;
    else if (AnyTagBelow(p)) state = 2;
    if (state != 0 && include_) state += 2;
    child->State = state + (is_link ? 8 : 0);
    kids.push_back(std::move(child));
  }
  // Plain byte comparison, so upper-case names sort before lower-case ones.
  std::sort(kids.begin(), kids.end(),
            [](const auto& a, const auto& b) { return a->Name < b->Name; });
  Node.Children = std::move(kids);
}

void TSubDirTree::Expand(TSubDirNode& Node) {
  if (Node.Locked) return;
  AddSubDirNodes(Node);
  Node.Loaded = true;
  // A tagged node's whole subtree counts as tagged, so freshly read children take its base state
  // instead of the states worked out from the list.
  if (Node.Tagged())
    for (auto& c : Node.Children) c->State = Node.Base() + (c->IsLink ? 8 : 0);
}

void TSubDirTree::SetBelow(TSubDirNode& Node, int Base) {
  for (auto& c : Node.Children) {
    c->State = Base + (c->IsLink ? 8 : 0);
    SetBelow(*c, Base);
  }
}

void TSubDirTree::RemoveBelow(const std::string& path) {
  // Walks backwards so Delete does not shift entries still to be visited; unlike AnyTagBelow, the
  // path's own tag is removed too.
  for (int i = tags_->Count() - 1; i >= 0; --i) {
    const std::string& t = tags_->Strings(i);
    if (t.size() >= path.size() && t.compare(0, path.size(), path) == 0) tags_->Delete(i);
  }
}

void TSubDirTree::RecomputeParents(TSubDirNode& Node, int Passed) {
  const int partly = include_ ? 4 : 2;
  // For each ancestor the tag of the folder above it is removed and the ancestor's tagged children
  // are added, moving a tag held higher up onto the siblings; the ancestor then shows partly
  // tagged when any child has a state, else takes Passed, which after the first step is the state
  // just set one level below.
  for (TSubDirNode* parent = Node.Parent; parent; parent = parent->Parent) {
    if (parent->Parent) {
      const int i = tags_->IndexOf(parent->Parent->Path());
      if (i >= 0) tags_->Delete(i);
    }
    bool any = false;
    for (auto& c : parent->Children) {
      if (c->Tagged()) tags_->Add(c->Path());
      if (c->Base() > 0) any = true;
    }
    parent->State = (any ? partly : Passed) + (parent->IsLink ? 8 : 0);
    Passed = parent->Base();
  }
}

bool TSubDirTree::Toggle(TSubDirNode& Node) {
  if (Node.Locked || !tags_) return false;
  const int tagged = include_ ? 3 : 1;
  const int partly = include_ ? 4 : 2;
  int now;
  // Tagging an untagged root tags each loaded child instead of the root itself; the root shows
  // partly tagged.
  if (&Node == root_.get() && Node.Base() == 0) {
    for (auto& c : Node.Children) tags_->Add(c->Path());
    Node.State = partly;
    SetBelow(Node, tagged);
    return true;
  }
  if (Node.Base() == 0) {
    tags_->Add(Node.Path());
    now = tagged;
  } else if (Node.Tagged()) {
    // A node inside a tagged parent: the parent's tag is split into tags on all its children, and
    // the node's own tag is then removed below.
    if (Node.Parent) {
      const int i = tags_->IndexOf(Node.Parent->Path());
      if (i >= 0) {
        tags_->Delete(i);
        for (auto& c : Node.Parent->Children) tags_->Add(c->Path());
      }
    }
    const int i = tags_->IndexOf(Node.Path());
    if (i >= 0) tags_->Delete(i);
    now = 0;
  } else {
    const int i = tags_->IndexOf(Node.Path());
    if (i >= 0) tags_->Delete(i);
    // A partly tagged node loses every tag at or below each loaded child.
    for (auto& c : Node.Children) RemoveBelow(c->Path());
    // Tags below children not loaded yet.
    RemoveBelow(Node.Path());
    now = 0;
  }
  // Order matters: RecomputeParents reads the new states through the children, so the node and its
  // subtree must be set first.
  Node.State = now + (Node.IsLink ? 8 : 0);
  SetBelow(Node, now);
  RecomputeParents(Node, now);
  return true;
}

TSubDirNode* TSubDirTree::Find(const std::string& Directory) const {
  std::string dir = Directory;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // Searches the loaded nodes depth-first; Directory is compared exactly, with case.
  std::vector<TSubDirNode*> stack;
  if (root_) stack.push_back(root_.get());
  while (!stack.empty()) {
    TSubDirNode* n = stack.back();
    stack.pop_back();
    if (n->Directory == dir) return n;
    for (auto& c : n->Children) stack.push_back(c.get());
  }
  return nullptr;
}

void ForgetFilterTags(TExtensionList& Entry) {
  TSubDirList hand;
  // Rebuilt from the paths alone, so every entry is added again with false and nothing else it
  // carried is kept.
  for (const auto& e : Entry.SubDirList.Entries()) hand.Add(e.Path, false);
  Entry.SubDirList = hand;
  Entry.DirMask.clear();
}

std::string SubDirStateText(int State) {
  // The link bit 8 is masked off; 0 and any base above 4 give "".
  switch (State & 7) {
    case 1: return _("excluded");
    case 2: return _("partially excluded");
    case 3: return _("included");
    case 4: return _("partially included");
    default: return std::string();
  }
}

}  // namespace sv
