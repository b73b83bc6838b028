/*
 * Downloads one URL into a caller's sink as a coroutine, applying the update address rule to the
 * first URL and to each redirect, a byte cap, an idle time-out and a required HTTP 200. Signal
 * handlers on the reply feed each chunk through drain, which counts bytes, passes them to the sink
 * and reports progress; the first problem is recorded in failure and aborts the reply. After
 * finished, a last drain collects any remainder, then the recorded failure, a network error, a
 * non-200 status or a body whose size differs from Content-Length is thrown as std::runtime_error.
 */
#include "Transfer.h"

#include "UpdateManifest.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>
#include <stdexcept>

namespace kelo::shell {

namespace {

struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const
    {
        // Disconnecting first keeps the handlers, which refer to this coroutine's locals, from
        // running after it ends; deleteLater frees the reply once control returns to the event
        // loop.
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
    }
};

} // namespace

QCoro::Task<qint64> transfer(QNetworkAccessManager &network, QUrl url, TransferLimits limits,
    std::function<bool(const QByteArray &chunk)> sink, std::function<void(qint64, qint64)> progress)
{
    if (!isAllowedUpdateAddress(url, limits.allowLoopbackHttp)) {
        throw std::runtime_error(("refusing to download from " + url.toDisplayString()).toStdString());
    }
    QNetworkRequest request(url);
    // With the user-verified policy each redirect waits until redirectAllowed is emitted, so the
    // handler below decides; at most five redirects, and the transfer time-out ends a stalled
    // transfer.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(limits.idleTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(network.get(request));
    QNetworkReply *r = reply.get();

    QString failure;
    qint64 received = 0;
    qint64 announced = -1;
    // Only the first reason is kept, so the error produced by the abort itself never replaces it.
    const auto fail = [&failure, r](QString why) {
        if (failure.isEmpty()) {
            failure = std::move(why);
        }
        r->abort();
    };
    const auto drain = [&] {
        if (!failure.isEmpty()) {
            return;
        }
        const QByteArray chunk = r->readAll();
        if (chunk.isEmpty()) {
            return;
        }
        received += chunk.size();
        // The cap is checked on the running total before the sink sees the chunk: with a 64 KiB
        // cap, chunks of 60 KiB and then 8 KiB reach 68 KiB, and the second is never written.
        if (received > limits.maxBytes) {
            fail(QStringLiteral("the download is larger than %1 bytes").arg(limits.maxBytes));
            return;
        }
        if (!sink(chunk)) {
            fail(QStringLiteral("the download could not be written"));
            return;
        }
        if (progress) {
            progress(received, announced);
        }
    };
    QObject::connect(r, &QNetworkReply::redirected, r, [&, r](const QUrl &next) {
        if (isAllowedUpdateAddress(next, limits.allowLoopbackHttp)) {
            emit r->redirectAllowed();
        } else {
            fail(QStringLiteral("refusing a redirect to %1").arg(next.toDisplayString()));
        }
    });
    QObject::connect(r, &QNetworkReply::metaDataChanged, r, [&, r] {
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 300 && status < 400) {
            return; // a redirect: judged by `redirected`
        }
        // Any other status fails as soon as the headers arrive, before the body is read.
        if (status != 200) {
            fail(QStringLiteral("the download failed with HTTP status %1").arg(status));
            return;
        }
        const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) {
            // The announced length is passed as the progress total and checked against the cap
            // before any body arrives.
            announced = length.toLongLong();
            if (announced > limits.maxBytes) {
                fail(QStringLiteral("the download is larger than %1 bytes").arg(limits.maxBytes));
            }
        }
    });
    QObject::connect(r, &QNetworkReply::readyRead, r, drain);

    // The reply may already have finished, and then its finished signal would never come.
    if (!r->isFinished()) {
        co_await qCoro(r, &QNetworkReply::finished);
    }
    // Picks up data that arrived after the last readyRead was handled.
    drain();
    // The recorded reason takes precedence over the reply's error, which after an abort only says
    // the operation was cancelled.
    if (!failure.isEmpty()) {
        throw std::runtime_error(failure.toStdString());
    }
    if (r->error() != QNetworkReply::NoError) {
        throw std::runtime_error(("the download failed: " + r->errorString()).toStdString());
    }
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        throw std::runtime_error(("the download failed with HTTP status " + QString::number(status)).toStdString());
    }
    // A body of a different size than Content-Length announced is refused.
    if (announced >= 0 && received != announced) {
        throw std::runtime_error("the download ended early");
    }
    co_return received;
}

} // namespace kelo::shell
