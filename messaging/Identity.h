#pragma once

#include "core/LocalStorage.h"
#include "messaging/ImApi.h"

#include <QByteArray>
#include <QString>
#include <functional>

// Who this device is to the messaging service, and ids for outgoing messages.
namespace kelo::messaging {

// A random version-4 UUID in lowercase 8-4-4-4-12 form, from 16 bytes of `random` (the system's
// cryptographic source by default).
QString randomUuid(const std::function<QByteArray(int)> &random = {});
// A new client id for one outgoing message (kept through its retries).
QString newClientMessageId();

// Thrown when the install id cannot be stored.
class InstallIdStorageError : public core::Error {
public:
    InstallIdStorageError();
};

// The stored install id, or a new "app-" + UUID stored under "kelo.im.installId". Throws
// InstallIdStorageError when a new id cannot be written.
QString getOrCreateInstallId(core::LocalStorage &storage);

// { clientType "WEB", installId, deviceFingerprint "web-" + the OS version ("0.0.0" here) }.
EndpointDeviceInfo endpointDeviceInfo(const QString &installId);

} // namespace kelo::messaging
