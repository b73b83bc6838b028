#include "messaging/Identity.h"

#include "core/StorageKeys.h"

#include <QRandomGenerator>

namespace kelo::messaging {

namespace {

QByteArray systemRandomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), count / 4);
    return bytes;
}

} // namespace

QString randomUuid(const std::function<QByteArray(int)> &random)
{
    QByteArray bytes = random ? random(16) : systemRandomBytes(16);
    bytes.resize(16, '\0');
    bytes[6] = char((quint8(bytes[6]) & 0x0f) | 0x40);
    bytes[8] = char((quint8(bytes[8]) & 0x3f) | 0x80);
    const QString hex = QString::fromLatin1(bytes.toHex());
    return hex.mid(0, 8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4) + QLatin1Char('-')
        + hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20, 12);
}

QString newClientMessageId()
{
    return randomUuid();
}

InstallIdStorageError::InstallIdStorageError()
    : core::Error(QStringLiteral("The install id could not be stored"))
{
}

QString getOrCreateInstallId(core::LocalStorage &storage)
{
    const QString key = QString::fromLatin1(core::INSTALL_ID_STORAGE_KEY);
    if (const auto stored = storage.get(key); stored && !stored->isEmpty()) {
        return *stored;
    }
    const QString id = QStringLiteral("app-") + randomUuid();
    if (!storage.set(key, id)) {
        throw InstallIdStorageError();
    }
    return id;
}

EndpointDeviceInfo endpointDeviceInfo(const QString &installId)
{
    return EndpointDeviceInfo {QStringLiteral("WEB"), installId, QStringLiteral("web-0.0.0")};
}

} // namespace kelo::messaging
