#include "scene/list_node.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/os/memory.h"
#include "trace_capture.h"

namespace vorlan {
namespace {
namespace list_node_test {

class Head : public ListNode {
 public:
  int32_t IsHead() override { return 1; }
};

// Names of the nodes from the head along next links, checking every prev link on
// the way; "!" marks a broken back link.
std::string Walk(ListNode* head, const std::vector<ListNode*>& nodes) {
  std::string text;
  for (ListNode* n = head->GetNext(), *prev = head; n; prev = n, n = n->GetNext()) {
    for (size_t i = 0; i < nodes.size(); ++i) {
      if (nodes[i] == n) text += char('a' + i);
    }
    if (n->GetPrev() != prev) text += '!';
  }
  return text;
}

// Chains a..: b follows a through next links, as clones and the clipboard hold them.
void Chain(const std::vector<ListNode*>& nodes) {
  for (size_t i = 1; i < nodes.size(); ++i) nodes[i]->InsertAfter(nodes[i - 1]);
}

TEST(ListNodeTest, ChainAfterHeadOfEmptyList) {
  Head head;
  ListNode a, b, c;
  Chain({&a, &b, &c});
  EXPECT_EQ(a.GetPrev(), nullptr);  // a free chain has no head
  a.InsertAfter(&head);
  EXPECT_EQ(head.GetNext(), &a);
  EXPECT_EQ(a.GetPrev(), &head);
  EXPECT_EQ(c.GetNext(), nullptr);
  EXPECT_EQ(head.GetPrev(), nullptr);
  EXPECT_EQ(Walk(&head, {&a, &b, &c}), "abc");
  EXPECT_EQ(c.FindHead(), &head);
}

TEST(ListNodeTest, ChainsGoInWholeBetweenElements) {
  struct Case {
    const char* name;
    bool before;  // InsertBefore(e2) instead of InsertAfter(e1)
  };
  for (const Case& test : {Case{"after", false}, Case{"before", true}}) {
    SCOPED_TRACE(test.name);
    Head head;
    ListNode e1, e2, x, y;
    e1.InsertAfter(&head);
    e2.InsertAfter(&e1);
    Chain({&x, &y});
    if (test.before) {
      x.InsertBefore(&e2);
    } else {
      x.InsertAfter(&e1);
    }
    // nodes: a = e1, b = x, c = y, d = e2
    EXPECT_EQ(Walk(&head, {&e1, &x, &y, &e2}), "abcd");
    EXPECT_EQ(e2.GetPrev(), &y);
  }
}

TEST(ListNodeTest, InsertBeforeFirstElementAndOutsideTheContract) {
  Head head;
  ListNode e1, n, stray;
  e1.InsertAfter(&head);
  n.InsertBefore(&e1);
  EXPECT_EQ(Walk(&head, {&n, &e1}), "ab");

  TraceCapture trace;
  ListNode lone;
  stray.InsertBefore(&lone);  // lone has no previous node
  EXPECT_EQ(trace.texts.size(), 1u);
  EXPECT_EQ(stray.GetNext(), nullptr);
  EXPECT_EQ(lone.GetPrev(), nullptr);
  stray.InsertBefore(nullptr);
  EXPECT_EQ(trace.texts.size(), 2u);
}

TEST(ListNodeTest, RemoveAndDestructionJoinNeighbours) {
  Head head;
  ListNode a, b, c;
  Chain({&a, &b, &c});
  a.InsertAfter(&head);
  ListNode::Remove(&b);
  EXPECT_EQ(Walk(&head, {&a, &b, &c}), "ac");
  EXPECT_EQ(b.GetNext(), nullptr);
  EXPECT_EQ(b.GetPrev(), nullptr);
  EXPECT_EQ(b.IsUnlinked(), 1);
  EXPECT_EQ(c.IsUnlinked(), 0);

  // Without a previous link Remove does nothing, even when the node has a next one.
  ListNode f, g;
  g.InsertAfter(&f);
  ListNode::Remove(&f);
  EXPECT_EQ(f.GetNext(), &g);
  ListNode::Remove(nullptr);

  {
    ListNode* d = new (4711) ListNode();
    ASSERT_NE(d, nullptr);
    d->InsertAfter(&a);
    EXPECT_EQ(Walk(&head, {&a, d, &c}), "abc");
    d->Delete(1);
  }
  EXPECT_EQ(Walk(&head, {&a, &b, &c}), "ac");
}

// Every element names the head in front of it and each head its last element,
// as a walk would find them, whatever goes in, out or between two lists; a
// head that goes first leaves its elements headless.
TEST(ListNodeTest, HeadsAndLastElementsMatchAWalkAfterAnyEdit) {
  Head heads[2];
  std::vector<ListNode*> nodes;
  for (int i = 0; i < 40; ++i) nodes.push_back(new (4711) ListNode());
  std::mt19937 random(191);
  auto walkedHead = [](const ListNode* node) {
    const ListNode* n = node->GetPrev();
    while (n && !const_cast<ListNode*>(n)->IsHead()) n = n->GetPrev();
    return n;
  };
  for (int step = 0; step < 4000; ++step) {
    ListNode* node = nodes[random() % nodes.size()];
    ListNode* target = nodes[random() % nodes.size()];
    Head* head = &heads[random() % 2];
    // A free chain starting at node must not already hold target.
    auto holds = [&] {
      for (ListNode* n = node; n; n = n->GetNext())
        if (n == target) return true;
      return false;
    };
    switch (random() % 4) {
      case 0:  // at the end of a list
        if (node->IsUnlinked()) node->InsertAfter(head->GetLast() ? head->GetLast() : head);
        break;
      case 1:  // after a node in a list, in a free chain or alone
        if (node->IsUnlinked() && !holds()) node->InsertAfter(target);
        break;
      case 2:  // before a node that has a previous one
        if (node->IsUnlinked() && !target->IsUnlinked() && !holds()) node->InsertBefore(target);
        break;
      default:
        ListNode::Remove(node);
    }
    for (ListNode* n : nodes) ASSERT_EQ(n->FindHead(), walkedHead(n)) << step;
    for (Head& h : heads) ASSERT_EQ(h.GetLast(), h.GetNext() ? LastOfChain<ListNode>(&h) : nullptr) << step;
  }
  {
    auto* leaving = new (4711) Head();
    ListNode a, b;
    a.InsertAfter(leaving);
    b.InsertAfter(&a);
    EXPECT_EQ(b.FindHead(), leaving);
    leaving->Delete(1);
    EXPECT_EQ(a.FindHead(), nullptr);
    EXPECT_EQ(b.FindHead(), nullptr);
    EXPECT_EQ(a.GetPrev(), nullptr);
    EXPECT_EQ(a.GetNext(), &b);
  }
  for (ListNode* n : nodes) n->Delete(1);
}

TEST(ListNodeTest, NodesGetFreshStampsAndStartUnlinked) {
  ListNode a, b;
  EXPECT_NE(a.GetStamp().Value(), 0u);
  EXPECT_NE(a.GetStamp().Value(), b.GetStamp().Value());
  EXPECT_EQ(a.GetFlags(), 0);
  EXPECT_EQ(a.GetTypeEntry(), nullptr);
  EXPECT_EQ(a.IsUnlinked(), 1);
  EXPECT_EQ(a.IsHead(), 0);
}

TEST(ListNodeTest, FailedAllocationRunsNoConstructor) {
  const MemUsage before = MemGetTotalUsage();
  SetAllocFailureCountdown(1);
  ListNode* node = new (4711) ListNode();
  SetAllocFailureCountdown(0);
  EXPECT_EQ(node, nullptr);
  EXPECT_EQ(MemGetTotalUsage().blocks, before.blocks);
}

}  // namespace list_node_test
}  // namespace
}  // namespace vorlan
