/*
 * Checks the message parser alone, then sender and receiver together over a real local socket. The
 * parser cases run in several piece sizes. The socket tests listen in the fixture's temporary
 * folder, act as the second start or as a misbehaving peer, and then pump events until the
 * expected paths appear in the fixture's record. Sender and receiver share one thread, so the
 * receiver reads nothing until DispatchUntil runs.
 */
#include "platform/os/hand_over.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QLocalSocket>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/hand_over_fixture.h"
#include "platform/os/registry.h"

namespace vorlan {
namespace {
namespace hand_over_test {

// Feeds the bytes in pieces of the given size, the last one shorter, and goes on feeding after the
// parser has finished, so ignored extra input is covered too.
std::string Parse(const std::string& bytes, HandOverParser::State* state, int64_t chunk) {
  HandOverParser parser;
  for (size_t at = 0; at < bytes.size(); at += size_t(chunk)) {
    parser.Feed(bytes.data() + at, std::min<int64_t>(chunk, int64_t(bytes.size() - at)));
  }
  *state = parser.GetState();
  return parser.Path();
}

// Unlike EncodeHandOver, this lets the announced length differ from the body and does not cut the
// body, which the malformed cases need.
std::string Message(const std::string& name, uint32_t length, const std::string& body) {
  std::string m = name;
  for (int shift = 24; shift >= 0; shift -= 8) m.push_back(char(length >> shift));
  return m + body;
}

TEST(HandOverParser, ReadsMessagesInAnyPiecesAndRefusesGarbage) {
  const std::string longPath = "/x/" + std::string(100 * 1024, 'p');
  struct Case {
    std::string bytes;
    HandOverParser::State state;
    std::string path;
  };
  // With "ab\0cd!" all 6 bytes count towards COMPLETE though the path stops at "ab". With 10
  // announced and 5 sent, Path already shows "short" while the state is still NEED_MORE.
  // 0xFFFFFFFF exceeds the limit of 1048576 and is refused on the head alone.
  const Case cases[] = {
      {EncodeHandOver("/tmp/My Scenes/a.vlx"), HandOverParser::COMPLETE, "/tmp/My Scenes/a.vlx"},
      {EncodeHandOver(""), HandOverParser::COMPLETE, ""},
      {Message("VudozuvVLX", uint32_t(longPath.size()), longPath), HandOverParser::COMPLETE,
       longPath.substr(0, 511)},
      {Message("VudozuvVLX", 6, std::string("ab\0cd!", 6)), HandOverParser::COMPLETE, "ab"},
      {Message("VudozuvVLX", 10, "short"), HandOverParser::NEED_MORE, "short"},
      {Message("VudozuvVLX", 0xFFFFFFFF, "x"), HandOverParser::GARBAGE, ""},
      {Message("GET / HTTP", 4, "/etc"), HandOverParser::GARBAGE, ""},
      {"Vudo", HandOverParser::NEED_MORE, ""},
  };
  // Pieces of 3 do not line up with the 14-byte head: the fifth piece brings its last 2 bytes and
  // the first byte of the path in one Feed.
  for (const Case& c : cases) {
    for (int64_t chunk : {int64_t(1), int64_t(3), int64_t(4096), int64_t(1) << 20}) {
      HandOverParser::State state;
      EXPECT_EQ(Parse(c.bytes, &state, chunk), c.path) << chunk;
      EXPECT_EQ(state, c.state) << chunk << " " << c.bytes.substr(0, 20);
    }
  }
  // The sender cuts as the start file is cut.
  EXPECT_EQ(EncodeHandOver(longPath.c_str()).size(), 14u + 511u);
}

class HandOver : public HandOverFixture {
 protected:
  void SetUp() override {
    HandOverFixture::SetUp();
    server = folder + "/QM50_DLG-test";
    // Nobody listens yet, so this must answer 0; it also follows the order of a real first start,
    // lock before receiver.
    ASSERT_EQ(HandOverToRunningInstance(server, "nobody listens"), 0);
    ASSERT_EQ(StartHandOverReceiver(server), 1);
  }

  // A peer that sends the bytes; closes unless told to stay.
  std::unique_ptr<QLocalSocket> Send(const std::string& bytes, bool close = true) {
    // Callers hold on to the returned socket: what flush could not write goes out later, while
    // DispatchUntil processes events.
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(QString::fromStdString(server));
    EXPECT_TRUE(socket->waitForConnected(1000));
    socket->write(bytes.data(), qint64(bytes.size()));
    socket->flush();
    if (close) socket->disconnectFromServer();
    return socket;
  }

  std::string server;
};

TEST_F(HandOver, SecondStartHandsItsPathToTheRunningOne) {
  // The connection and the bytes wait in the listening socket until DispatchUntil lets the
  // receiver take them.
  ASSERT_EQ(HandOverToRunningInstance(server, "/tmp/My Scenes/a.vlx"), 1);
  DispatchUntil(1);
  EXPECT_EQ(Opened(), (std::vector<std::string>{"2:/tmp/My Scenes/a.vlx"}));
  char exchange[512];
  // Filled with 'x' so that the zero expected at index 511 must come from the stored block.
  std::memset(exchange, 'x', sizeof exchange);
  ASSERT_EQ(ReadRegistry("exchange", exchange, 512), 1);
  EXPECT_STREQ(exchange, "/tmp/My Scenes/a.vlx");
  EXPECT_EQ(exchange[511], 0);
}

TEST_F(HandOver, QuickStartsAreEachOpenedOnceInOrder) {
  ASSERT_EQ(HandOverToRunningInstance(server, "/a/1.vlx"), 1);
  ASSERT_EQ(HandOverToRunningInstance(server, "/a/2.vlx"), 1);
  ASSERT_EQ(HandOverToRunningInstance(server, "/a/3.vlx"), 1);
  DispatchUntil(3);
  // Waiting for a fourth path that should not come uses up the full 200 ms, long enough to notice
  // one opened twice.
  DispatchUntil(4, 200);  // nothing more arrives
  EXPECT_EQ(Opened(), (std::vector<std::string>{"2:/a/1.vlx", "2:/a/2.vlx", "2:/a/3.vlx"}));
}

TEST_F(HandOver, BadPeersNeitherStopNorBlockTheReceiver) {
  const std::string longPath = "/b/" + std::string(100 * 1024, 'q');
  // Stays connected throughout: the waits below add up to at most 6.2 seconds, under the 10 after
  // which an unfinished peer is cut off.
  auto silent = Send("", false);  // connects and never says anything
  // These 11 bytes are fewer than the 14 of a head, so the name is never compared; the peer is
  // dropped because it closes early.
  auto garbage = Send(std::string("\x01\x02garbage\xFF", 11));
  auto empty = Send(EncodeHandOver(""));
  // Announces 40 bytes but sends 7, so the partial path must not be opened.
  auto half = Send(Message("VudozuvVLX", 40, "/b/half"));
  auto huge = Send(Message("VudozuvVLX", uint32_t(longPath.size()), longPath));
  auto good = Send(EncodeHandOver("/b/good.vlx"));
  DispatchUntil(2);
  DispatchUntil(3, 200);  // nothing more arrives
  // The long message may finish after the short one.
  std::sort(Opened().begin(), Opened().end());
  EXPECT_EQ(Opened(), (std::vector<std::string>{"2:/b/good.vlx", "2:" + longPath.substr(0, 511)}));
  // Still listening.
  ASSERT_EQ(HandOverToRunningInstance(server, "/b/after.vlx"), 1);
  // The record still holds the two earlier paths, so the new one is the third.
  DispatchUntil(3);
  EXPECT_EQ(Opened().back(), "2:/b/after.vlx");
}

}  // namespace hand_over_test
}  // namespace
}  // namespace vorlan
