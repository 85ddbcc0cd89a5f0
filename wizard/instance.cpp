// One wizard per user: a lock file says that a first instance runs, its local socket lets a later start find
// it and bring it to the front.
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

#include <sys/stat.h>

#include "wizard.h"

namespace karvelo::wizard {
namespace fs = std::filesystem;

namespace {

constexpr char kRequest[] = "activate\n";
constexpr char kAnswer[] = "activated\n";
constexpr int kWaitMs = 3000;

}  // namespace

fs::path PrevInstance::runtimeFolder() {
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (!runtime.isEmpty()) return fs::path(runtime.toStdString()) / "karvelo";
  return fs::temp_directory_path() / ("karvelo-" + std::to_string(getuid()));
}

PrevInstance::PrevInstance(fs::path folder) : folder_(folder.empty() ? runtimeFolder() : std::move(folder)) {}

PrevInstance::~PrevInstance() { release(); }

PrevInstance::Outcome PrevInstance::claim() {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  ::chmod(folder_.c_str(), 0700);
  const QString socket = QString::fromStdString((folder_ / "ConvertWizard.socket").string());
  lock_ = std::make_unique<QLockFile>(QString::fromStdString((folder_ / "ConvertWizard.lock").string()));
  lock_->setStaleLockTime(0);  // a lock stays valid while its process lives, however long it runs
  if (lock_->tryLock(0)) {
    // A socket left by an instance that did not end cleanly would keep the name taken.
    QLocalServer::removeServer(socket);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->listen(socket);
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
      while (QLocalSocket* peer = server_->nextPendingConnection()) {
        QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer] {
          if (!peer->canReadLine() || peer->readLine() != kRequest) return;
          if (onActivate) onActivate();
          peer->write(kAnswer);
          peer->flush();
        });
      }
    });
    return Outcome::First;
  }
  lock_.reset();
  // Another instance holds the lock: ask it to come to the front. One that does not answer (ending, or itself
  // running unfound) is no instance to give way to.
  QLocalSocket peer;
  peer.connectToServer(socket);
  if (peer.waitForConnected(kWaitMs)) {
    peer.write(kRequest);
    peer.flush();
    while (peer.waitForReadyRead(kWaitMs))
      if (peer.canReadLine()) return peer.readLine() == kAnswer ? Outcome::Activated : Outcome::Unfound;
  }
  return Outcome::Unfound;
}

void PrevInstance::release() {
  if (server_) server_->close();
  server_.reset();
  if (lock_) lock_->unlock();
  lock_.reset();
}

}  // namespace karvelo::wizard
