#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QLocalSocket>

#include <unistd.h>

namespace libraxis {
namespace {

constexpr int connectTimeoutMs = 1000;
const QByteArray raiseRequest = "raise\n";

} // namespace

SingleInstance::SingleInstance(const std::string& title) : name_(socketName(title)) {}

SingleInstance::~SingleInstance() = default;

std::string SingleInstance::socketName(const std::string& title)
{
    // Titles may hold any characters; the hash keeps the name short and safe,
    // the user id keeps users apart.
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(title), QCryptographicHash::Sha256);
    return "libraxis-" + std::to_string(::getuid()) + "-" + hash.toHex().left(16).toStdString();
}

bool SingleInstance::claim()
{
    const QString name = QString::fromStdString(name_);
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(connectTimeoutMs)) {
            probe.write(raiseRequest);
            probe.waitForBytesWritten(connectTimeoutMs);
            probe.disconnectFromServer();
            return false;
        }
    }
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name)) {
        // A socket file left behind by a copy that crashed: nobody answered on it.
        QLocalServer::removeServer(name);
        if (!server_->listen(name))
            return true; // run without the guard rather than not at all
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                if (socket->readAll().startsWith("raise") && raise_)
                    raise_();
            });
        }
    });
    return true;
}

} // namespace libraxis
