/*
 * Lets a later start pass its start file to an instance already running, over a local socket, as
 * one length-prefixed message. HandOverToRunningInstance comes first: without an answer it leaves
 * the instance lock held, and StartHandOverReceiver drops it after trying to listen. From then on
 * the socket signals feed each connection's parser and put finished paths in the receiver's queue.
 * DispatchHandOvers, run from the main loop, deletes the finished connections and opens the queued
 * paths. The receiver and the lock are shared by the whole file.
 */
#include "platform/os/hand_over.h"

#include <unistd.h>

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "platform/os/debug_trace.h"
#include "platform/os/open_file_hook.h"
#include "platform/os/registry.h"

namespace vorlan {
namespace {

constexpr char kMessageName[] = "VudozuvVLX";
constexpr int32_t kNameBytes = sizeof kMessageName - 1;
// 10 name bytes and 4 length bytes make 14, the size of HandOverParser::head_; Feed fills that
// array up to this count, so the two must change together.
constexpr int32_t kHeadBytes = kNameBytes + 4;
constexpr int32_t kExchangeBytes = 512;
constexpr int kLockWaitMs = 5000;
constexpr int kConnectMs = 1000;
constexpr int kWriteMs = 5000;
// A peer that has not finished its message by then is cut off.
constexpr qint64 kPeerIdleMs = 10000;

// The signal handlers keep a raw pointer to their Peer, so each one is allocated on its own and
// stays put when the vector of peers grows.
struct Peer {
  std::unique_ptr<QLocalSocket> socket;
  HandOverParser parser;
  QElapsedTimer age;
  bool done = false;
};

struct Receiver {
  QLocalServer server;
  std::vector<std::unique_ptr<Peer>> peers;
  std::deque<std::string> pending;
};

std::unique_ptr<Receiver> receiver;
std::unique_ptr<QLockFile> instanceLock;

// Runs once per peer, when its parser leaves NEED_MORE. Setting done first ends the loop in
// ReadPeer whatever the outcome, and marks the peer for DropFinishedPeers.
void Accept(Peer& peer) {
  peer.done = true;
  if (peer.parser.GetState() == HandOverParser::GARBAGE) {
    DebugTrace("Hand-over: unknown message dropped");
    return;
  }
  if (!peer.parser.Path()[0]) {
    DebugTrace("Hand-over: empty path dropped");
    return;
  }
  receiver->pending.emplace_back(peer.parser.Path());
}

void ReadPeer(Peer& peer) {
  char buffer[4096];
  while (!peer.done && peer.socket->bytesAvailable() > 0) {
    const qint64 n = peer.socket->read(buffer, sizeof buffer);
    if (n <= 0) break;
    if (peer.parser.Feed(buffer, n) != HandOverParser::NEED_MORE) Accept(peer);
  }
}

// The last bytes may still sit in the socket's buffer when it reports the close, so they are read
// before the message is judged incomplete.
void PeerClosed(Peer& peer) {
  ReadPeer(peer);
  if (!peer.done) {
    DebugTrace("Hand-over: connection closed before the end");
    peer.done = true;
  }
}

void TakeConnections() {
  while (QLocalSocket* socket = receiver->server.nextPendingConnection()) {
    // Qt makes the socket a child of the server; without the parent, the unique_ptr in Peer is its
    // sole owner and it is not deleted twice.
    socket->setParent(nullptr);
    auto peer = std::make_unique<Peer>();
    peer->socket.reset(socket);
    peer->age.start();
    Peer* p = peer.get();
    QObject::connect(socket, &QLocalSocket::readyRead, [p] { ReadPeer(*p); });
    QObject::connect(socket, &QLocalSocket::disconnected, [p] { PeerClosed(*p); });
    receiver->peers.push_back(std::move(peer));
    // Bytes that came before readyRead was connected raise no new signal, so they are fetched
    // here.
    ReadPeer(*p);
  }
}

// Called outside the sockets' own signals, so deleting them is safe.
void DropFinishedPeers() {
  auto& peers = receiver->peers;
  for (auto it = peers.begin(); it != peers.end();) {
    Peer& peer = **it;
    // The age counts from the moment the connection was taken, not from its last byte, so a peer
    // that keeps trickling data is cut off as well.
    if (!peer.done && peer.age.elapsed() > kPeerIdleMs) {
      DebugTrace("Hand-over: connection broken off without an end");
      peer.done = true;
    }
    if (peer.done) {
      // The handlers are detached first, since abort may emit disconnected and would call
      // PeerClosed on a peer about to be erased.
      peer.socket->disconnect();
      peer.socket->abort();
      it = peers.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

// A path of 300 bytes gets the length bytes 00 00 01 2C and makes a message of 314 bytes; a longer
// path than 511 is cut before its length is written.
std::string EncodeHandOver(const char* path) {
  const size_t length = strnlen(path, kHandOverPathMax);
  std::string message(kMessageName, kNameBytes);
  for (int shift = 24; shift >= 0; shift -= 8) message.push_back(char((length >> shift) & 0xFF));
  message.append(path, length);
  return message;
}

// Works on pieces of any size: the head is collected across calls, checked once, and the rest of
// the same piece then counts as body. A length of 0 completes with the head alone.
HandOverParser::State HandOverParser::Feed(const char* data, int64_t size) {
  int64_t at = 0;
  while (state_ == NEED_MORE && headBytes_ < kHeadBytes && at < size) head_[headBytes_++] = data[at++];
  if (state_ != NEED_MORE || headBytes_ < kHeadBytes) return state_;
  if (!headRead_) {
    headRead_ = true;
    if (std::memcmp(head_, kMessageName, kNameBytes) != 0) return state_ = GARBAGE;
    for (int32_t i = kNameBytes; i < kHeadBytes; ++i) length_ = (length_ << 8) | uint8_t(head_[i]);
    if (length_ > kHandOverMessageMax) return state_ = GARBAGE;
  }
  // Only the first 511 characters up to a zero byte are kept; the rest is skipped.
  const int64_t take = std::min<int64_t>(size - at, int64_t(length_ - bodyBytes_));
  // Bytes that are not kept still count below, so a cut path reaches COMPLETE only when its whole
  // announced body has arrived. The array's zero fill terminates the path.
  for (int64_t i = 0; i < take && !pathEnded_ && pathBytes_ < kHandOverPathMax; ++i) {
    if (data[at + i] == 0) {
      pathEnded_ = true;
    } else {
      path_[pathBytes_++] = data[at + i];
    }
  }
  bodyBytes_ += uint32_t(take);
  if (bodyBytes_ == length_) state_ = COMPLETE;
  return state_;
}

std::string HandOverServerPath() {
  // The user id keeps users apart when they share the /tmp fallback.
  std::string folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).toStdString();
  if (folder.empty()) folder = "/tmp";
  return folder + "/QM50_DLG-" + std::to_string(getuid());
}

int32_t HandOverToRunningInstance(const std::string& serverPath, const char* startFile) {
  // The lock covers the search for a listener and, if there is none, lasts beyond this function. A
  // start that cannot get it in 5 seconds goes on to try the socket without it.
  instanceLock = std::make_unique<QLockFile>(QString::fromStdString(serverPath + ".lock"));
  if (!instanceLock->tryLock(kLockWaitMs)) {
    DebugTrace("Instance lock not obtained");
    instanceLock.reset();
  }
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(serverPath));
  if (!socket.waitForConnected(kConnectMs)) return 0;

  // The running instance reads the path from the socket; "exchange" keeps the
  // last one for anything that looks there.
  char exchange[kExchangeBytes] = {};
  // At most 511 bytes are copied into the zeroed block, so it always ends in a zero; all 512 bytes
  // are stored.
  std::strncpy(exchange, startFile, kExchangeBytes - 1);
  WriteRegistry("exchange", exchange, kExchangeBytes);

  const std::string message = EncodeHandOver(startFile);
  socket.write(message.data(), qint64(message.size()));
  while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(kWriteMs)) {
  }
  if (socket.bytesToWrite() > 0) DebugTrace("Hand-over to the running instance failed");
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kConnectMs);
  instanceLock.reset();
  return 1;
}

int32_t StartHandOverReceiver(const std::string& serverPath) {
  receiver = std::make_unique<Receiver>();
  QLocalServer& server = receiver->server;
  server.setSocketOptions(QLocalServer::UserAccessOption);
  const QString name = QString::fromStdString(serverPath);
  bool listening = server.listen(name);
  if (!listening && server.serverError() == QAbstractSocket::AddressInUseError) {
    // Nobody answered while we held the lock: the socket is left from a run that ended badly.
    QLocalServer::removeServer(name);
    listening = server.listen(name);
  }
  if (!listening) DebugTrace("Hand-over server: %s", server.errorString().toLocal8Bit().constData());
  QObject::connect(&server, &QLocalServer::newConnection, [] { TakeConnections(); });
  // Released only after listen, so a start waiting for the lock finds the socket already
  // answering.
  instanceLock.reset();
  return listening ? 1 : 0;
}

void StopHandOverReceiver() { receiver.reset(); }

int32_t PendingHandOvers() { return receiver ? int32_t(receiver->pending.size()) : 0; }

void DispatchHandOvers() {
  if (!receiver) return;
  DropFinishedPeers();
  // Each path leaves the queue before it opens: opening may run a nested step.
  while (receiver && !receiver->pending.empty()) {
    // The path is copied because pop_front destroys the queue's own string, and the loop tests
    // receiver again each round in case opening a file stopped it.
    const std::string path = receiver->pending.front();
    receiver->pending.pop_front();
    OpenFileByType(path.c_str(), OPEN_FROM_HAND_OVER);
  }
}

}  // namespace vorlan
