/*
 * Keeps a second copy from running by using a local socket as both claim and message channel.
 * Claim first tries to connect as a client and becomes the server only when nobody answers; raise
 * then runs from the event loop.
 */
#include "cartridge_tester/single_instance.h"

#include <unistd.h>

#include <cstdlib>

#include <QLocalServer>
#include <QLocalSocket>

namespace krt {
namespace {

constexpr int kConnectMs = 1000;
constexpr char kShowRequest[] = "show";

}  // namespace

// The user's runtime folder keeps other users from taking the name first.
SingleInstance::SingleInstance(const std::string& title) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Without a runtime folder the user id keeps names apart, such as title-1000.
  name_ = runtime && *runtime ? std::string(runtime) + "/" + title
                              : title + "-" + std::to_string(getuid());
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::Claim(std::function<void()> raise) {
  const QString name = QString::fromStdString(name_);
  {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (socket.waitForConnected(kConnectMs)) {
      socket.write(kShowRequest);
      // No event loop is needed here: the wait pushes the request out before the disconnect.
      socket.waitForBytesWritten(kConnectMs);
      socket.disconnectFromServer();
      return false;
    }
  }
  // Nobody answers: a socket left by a copy that crashed is taken over.
  QLocalServer::removeServer(name);
  server_ = std::make_unique<QLocalServer>();
  // Must come before listen, which creates the socket with these access rights.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  raise_ = std::move(raise);
  QObject::connect(server_.get(), &QLocalServer::newConnection, [this] {
    // One signal may stand for several waiting connections.
    while (QLocalSocket* peer = server_->nextPendingConnection()) {
      QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
      QObject::connect(peer, &QLocalSocket::readyRead, [this, peer] {
        if (peer->readAll().startsWith(kShowRequest) && raise_) raise_();
      });
    }
  });
  server_->listen(name);
  return true;
}

}  // namespace krt
