#pragma once

#include <QCoroTask>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;

namespace kelo::shell {

struct TransferLimits {
    qint64 maxBytes = 0; // the body may not be larger
    int idleTimeoutMs = 30000; // no byte for this long ends the transfer
    bool allowLoopbackHttp = false; // for the address and every redirect
};

// GETs `url` and hands the body to `sink` chunk by chunk as it arrives, never holding it whole.
// `progress` (may be empty) hears the bytes received so far and the announced total (-1 when
// unknown). Throws std::runtime_error when the address or a redirect is not allowed, the answer is
// not 200, the body is larger than the limit or shorter than announced, the network fails, or the
// sink returns false.
QCoro::Task<qint64> transfer(QNetworkAccessManager &network, QUrl url, TransferLimits limits,
    std::function<bool(const QByteArray &chunk)> sink, std::function<void(qint64, qint64)> progress = {});

} // namespace kelo::shell
