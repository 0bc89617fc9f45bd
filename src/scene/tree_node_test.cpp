/*
 * Checks the links of TreeNode by building small trees, changing them and reading them back from
 * both the parent and the siblings. Most nodes live on the stack, and there a parent has to be
 * declared before its children: destruction runs in reverse, so each child unlinks itself first
 * and the parent finds nothing left to delete. Nodes that a parent is meant to destroy come from
 * the heap instead.
 */
#include "scene/tree_node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/os/memory.h"
#include "trace_capture.h"

namespace vorlan {
namespace {
namespace tree_node_test {

// Answers as a list head does, which makes GetUp hide it from its children while GetUpLink still
// shows it.
class Head : public TreeNode {
 public:
  int32_t IsHead() override { return 1; }
};

// Records the order in which nodes are destroyed.
class Named : public TreeNode {
 public:
  Named(char name, std::string* log) : name_(name), log_(log) {}
  ~Named() override {
    // This body runs before the base destructor destroys the children, so a parent's letter
    // precedes those of its subtree.
    if (log_) *log_ += name_;
  }

 private:
  char name_;
  std::string* log_;
};

// Joins nodes that are still free; they get their parent together when the first one is inserted
// under it.
void Chain(TreeNode* a, TreeNode* b, TreeNode* c = nullptr) {
  b->InsertAfter(a);
  if (c) c->InsertAfter(b);
}

TEST(TreeNodeTest, InsertUnderParentWithChildren) {
  TreeNode parent, old1, old2, x, y;
  Chain(&old1, &old2);
  old1.InsertUnder(&parent);
  Chain(&x, &y);
  // The second chain goes in front of the first, so the children read x, y, old1, old2 and the
  // last child stays old2.
  x.InsertUnder(&parent);

  EXPECT_EQ(parent.GetDown(), &x);
  EXPECT_EQ(x.GetUpField(), &parent);
  EXPECT_EQ(x.GetPrev(), nullptr);
  EXPECT_EQ(y.GetNext(), &old1);
  EXPECT_EQ(old1.GetPrev(), &y);
  EXPECT_EQ(parent.GetLastChild(), &old2);
  // Every child carries the parent link: finding it walks no sibling.
  for (TreeNode* n : {&x, &y, &old1, &old2}) {
    EXPECT_EQ(n->GetUpField(), &parent);
    EXPECT_EQ(n->GetUp(), &parent);
  }
}

TEST(TreeNodeTest, UnlinkHandsTheParentLinkOn) {
  struct Case {
    const char* name;
    int which;          // child unlinked: 0 first, 1 middle, 2 last
    const char* after;  // remaining children in order
  };
  for (const Case& test : {Case{"first", 0, "bc"}, Case{"middle", 1, "ac"}, Case{"last", 2, "ab"}}) {
    SCOPED_TRACE(test.name);
    TreeNode parent, a, b, c;
    TreeNode* nodes[3] = {&a, &b, &c};
    Chain(&a, &b, &c);
    a.InsertUnder(&parent);
    TreeNode* gone = nodes[test.which];
    // Unlink answers the next sibling, which the last child does not have.
    EXPECT_EQ(gone->Unlink(), test.which < 2 ? nodes[test.which + 1] : nullptr);
    EXPECT_EQ(gone->GetNext(), nullptr);
    EXPECT_EQ(gone->GetPrev(), nullptr);
    EXPECT_EQ(gone->GetUpField(), nullptr);
    std::string order;
    for (TreeNode* n = parent.GetDown(); n; n = n->GetNext()) {
      for (int i = 0; i < 3; ++i) {
        if (n == nodes[i]) order += char('a' + i);
      }
    }
    EXPECT_EQ(order, test.after);
    // Two children remain in every case, so the first one has a next sibling to check.
    TreeNode* first = parent.GetDown();
    EXPECT_EQ(first->GetUpField(), &parent);
    EXPECT_EQ(first->GetPrev(), nullptr);
    EXPECT_EQ(first->GetNext()->GetUpField(), &parent);
    EXPECT_EQ(first->GetNext()->GetUp(), &parent);
  }
}

TEST(TreeNodeTest, UnlinkingTheOnlyChildEmptiesTheParent) {
  TreeNode parent, only;
  only.InsertUnder(&parent);
  only.Unlink();
  EXPECT_EQ(parent.GetDown(), nullptr);
  EXPECT_EQ(parent.GetLastChild(), nullptr);
}

TEST(TreeNodeTest, UpAndUpLinkBelowAListHead) {
  Head head;
  TreeNode first, second, grandchild;
  Chain(&first, &second);
  first.InsertUnder(&head);
  grandchild.InsertUnder(&second);
  EXPECT_EQ(first.GetUp(), nullptr);
  EXPECT_EQ(second.GetUp(), nullptr);
  EXPECT_EQ(first.GetUpLink(), &head);
  EXPECT_EQ(second.GetUpLink(), &head);
  EXPECT_EQ(grandchild.GetUp(), &second);
  TreeNode root;
  EXPECT_EQ(root.GetUp(), nullptr);
  EXPECT_EQ(root.GetUpLink(), nullptr);
}

TEST(TreeNodeTest, InsertBeforeAFirstChildMakesANewFirstChild) {
  TreeNode parent, a, b, x, y, z;
  Chain(&a, &b);
  a.InsertUnder(&parent);
  Chain(&x, &y);
  x.InsertBefore(&a);
  EXPECT_EQ(parent.GetDown(), &x);
  EXPECT_EQ(x.GetUpField(), &parent);
  EXPECT_EQ(a.GetUpField(), &parent);
  EXPECT_EQ(y.GetUpField(), &parent);
  EXPECT_EQ(a.GetPrev(), &y);
  EXPECT_EQ(a.GetUp(), &parent);
  // Before a later sibling it links as a list node and takes the parent link.
  z.InsertBefore(&b);
  EXPECT_EQ(a.GetNext(), &z);
  EXPECT_EQ(b.GetPrev(), &z);
  EXPECT_EQ(z.GetUpField(), &parent);
  EXPECT_EQ(parent.GetLastChild(), &b);
}

// Each insertion and unlinking under a parent, and nothing else, gives the
// parent a new children version, one never given before.
TEST(TreeNodeTest, ChildrenVersionChangesWithEveryChangeOfTheChildren) {
  TreeNode parent, other, a, b, c, grandchild;
  std::vector<uint64_t> seen = {parent.GetChildVersion()};
  auto changed = [&] {
    const uint64_t now = parent.GetChildVersion();
    // Compared with every value seen so far and not just the latest, so a version that came back
    // later would fail too.
    const bool fresh = std::find(seen.begin(), seen.end(), now) == seen.end();
    seen.push_back(now);
    return fresh;
  };
  a.InsertUnder(&parent);
  EXPECT_TRUE(changed());
  b.InsertAfter(&a);
  EXPECT_TRUE(changed());
  c.InsertBefore(&a);
  EXPECT_TRUE(changed());
  // The change is counted by b, the direct parent, and is not passed further up.
  grandchild.InsertUnder(&b);
  EXPECT_FALSE(changed());
  b.Unlink();
  EXPECT_TRUE(changed());
  other.NoteChildChange();
  EXPECT_FALSE(changed());
  EXPECT_NE(other.GetChildVersion(), parent.GetChildVersion());
  // Here b is itself unlinked, so this reaches b alone and the insertion below is what changes the
  // parent's version.
  grandchild.Unlink();
  b.InsertAfter(&a);
  EXPECT_TRUE(changed());
  EXPECT_EQ(b.GetUpLink(), &parent);
}

// The parent keeps its last child through every way in and out, so readers
// that append behind it walk no siblings.
TEST(TreeNodeTest, TheLastChildIsKeptThroughEveryChange) {
  TreeNode parent, a, b, c, d, e;
  a.InsertUnder(&parent);
  EXPECT_EQ(parent.GetLastChild(), &a);
  Chain(&b, &c);
  b.InsertAfter(&a);
  EXPECT_EQ(parent.GetLastChild(), &c);
  // The children are now a, b, d, c, so the last one is unaffected.
  d.InsertBefore(&c);
  EXPECT_EQ(parent.GetLastChild(), &c);
  c.Unlink();
  EXPECT_EQ(parent.GetLastChild(), &d);
  // Goes to the front, giving e, a, b, d; only an empty parent would take e as its last child as
  // well.
  e.InsertUnder(&parent);
  EXPECT_EQ(parent.GetLastChild(), &d);
  // Takes the last child, then one from the middle, then the new last one, which leaves e alone.
  for (TreeNode* n : {&d, &a, &b}) n->Unlink();
  EXPECT_EQ(parent.GetLastChild(), &e);
  e.Unlink();
  EXPECT_EQ(parent.GetLastChild(), nullptr);
  // Unlinking cleared the links of b, so it goes in as a chain of one and becomes both first and
  // last child.
  b.InsertUnder(&parent);
  EXPECT_EQ(parent.GetLastChild(), &b);
}

TEST(TreeNodeTest, InsertBeforeAFreeRootIsRefused) {
  TraceCapture trace;
  TreeNode root, node;
  // A free root has neither a previous sibling nor a parent, so the call traces one message and
  // changes no link.
  node.InsertBefore(&root);
  EXPECT_EQ(trace.texts.size(), 1u);
  EXPECT_EQ(root.GetPrev(), nullptr);
  EXPECT_EQ(node.GetNext(), nullptr);
}

TEST(TreeNodeTest, DestroyingAParentDestroysItsSubtree) {
  // Taken before the four nodes are allocated, so that an equal block count at the end shows they
  // were all given back.
  const MemUsage before = MemGetTotalUsage();
  std::string log;
  TreeNode sibling;
  Named* p = new (4711) Named('p', &log);
  Named* a = new (4711) Named('a', &log);
  Named* b = new (4711) Named('b', &log);
  Named* c = new (4711) Named('c', &log);
  ASSERT_TRUE(p && a && b && c);
  Chain(a, b);
  a->InsertUnder(p);
  c->InsertUnder(a);
  // Places p behind a node that outlives it, to show that deleting p also takes it out of its
  // siblings.
  p->InsertAfter(&sibling);
  delete p;
  // Each child goes with its whole subtree before the next child.
  EXPECT_EQ(log, "pacb");
  EXPECT_EQ(sibling.GetNext(), nullptr);
  EXPECT_EQ(MemGetTotalUsage().blocks, before.blocks);
}

}  // namespace tree_node_test
}  // namespace
}  // namespace vorlan
