/*
 * Builds and posts the signed multipart form that puts one local file into object storage, and
 * works out the stored file's address from the same signature. uploadWithSignedForm checks the
 * host, opens the file, puts the signature fields and the file into a QHttpMultiPart, and posts
 * it. The reply owns the form and the form owns the file, so deleting the reply frees all three. A
 * non-2xx status becomes SignedFormUploadError, a missing status becomes core::NetworkError, and a
 * bad host or unreadable file becomes core::Error before anything is sent.
 */
#include "messaging/upload/SignedFormUpload.h"

#include "messaging/upload/ImagePreparation.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QUrl>

namespace kelo::messaging {

Q_LOGGING_CATEGORY(lcUpload, "kelo.upload")

namespace {

// How much of a refusal's body is kept in the error message.
constexpr qint64 kMaxBodyInMessage = 2000;

// Builds one plain form-data field: a Content-Disposition header that names the field, and the
// value as UTF-8 in the body.
QHttpPart textField(const char *name, const QString &value)
{
    QHttpPart part;
    part.setRawHeader(QByteArrayLiteral("Content-Disposition"),
        QByteArrayLiteral("form-data; name=\"") + name + QByteArrayLiteral("\""));
    part.setBody(value.toUtf8());
    return part;
}

// A file name as a quoted header parameter: quotes, backslashes and line breaks become "_".
QByteArray quotedFileName(const QString &fileName)
{
    // The name is placed between quotes in a raw header, so a quote or line break in it would end
    // the parameter or the header early; each such character becomes "_", so a"b.png is sent as
    // "a_b.png".
    QString safe = fileName;
    for (QChar &c : safe) {
        if (c == u'"' || c == u'\\' || c == u'\r' || c == u'\n') {
            c = u'_';
        }
    }
    return '"' + safe.toUtf8() + '"';
}

// Removes every trailing `c`, not just one, so "h//" becomes "h".
QString trimmedRight(QString text, QChar c)
{
    while (text.endsWith(c)) {
        text.chop(1);
    }
    return text;
}

// Counts the leading `c` characters and keeps the rest, so "//k" becomes "k".
QString trimmedLeft(QString text, QChar c)
{
    qsizetype n = 0;
    while (n < text.size() && text.at(n) == c) {
        ++n;
    }
    return text.mid(n);
}

} // namespace

// The message puts the status and reason phrase before the body text, as in "Signed form upload
// failed: 403 Forbidden - <body>".
SignedFormUploadError::SignedFormUploadError(int status, QString statusText, QString body)
    : core::Error(QStringLiteral("Signed form upload failed: %1 %2 - %3").arg(status).arg(statusText, body))
    , m_status(status)
    , m_statusText(std::move(statusText))
{
}

// An all-space signUrl counts as blank. Otherwise host "h//" and key "//k" give "h/k", with
// exactly one slash between them.
QString uploadedFileUrl(const core::UploadSignatureResponse &signature)
{
    if (signature.signUrl && !signature.signUrl->trimmed().isEmpty()) {
        return *signature.signUrl;
    }
    return trimmedRight(signature.host, u'/') + u'/' + trimmedLeft(signature.objectKey, u'/');
}

QCoro::Task<> uploadWithSignedForm(
    QNetworkAccessManager &network, SignedFormInput input, std::chrono::milliseconds transferTimeout)
{
    // StrictMode rejects malformed input instead of fixing it up, and surrounding spaces are
    // trimmed first. Only http and https with a non-empty host get past the check below.
    const QUrl host(input.signature.host.trimmed(), QUrl::StrictMode);
    const QString scheme = host.scheme().toLower();
    if (!host.isValid() || host.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        throw core::Error(
            QStringLiteral("Signed form upload failed: the storage host is not an http or https address."));
    }
    const QString path = localFilePath(input.fileUri);
    auto *file = new QFile(path);
    // An empty path is refused before any open is tried. The QFile has no parent yet, so it must
    // be deleted here by hand.
    if (path.isEmpty() || !file->open(QIODevice::ReadOnly)) {
        delete file;
        throw core::Error(QStringLiteral("Could not read the file to upload."));
    }

    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // From here on the form owns the file and deletes it along with itself.
    file->setParent(form);
    form->append(textField("key", input.signature.objectKey));
    form->append(textField("policy", input.signature.policy));
    form->append(textField("OSSAccessKeyId", input.signature.accessKeyId));
    form->append(textField("signature", input.signature.signature));
    // Asks the storage to answer a success with status 200.
    form->append(textField("success_action_status", QStringLiteral("200")));
    QHttpPart filePart;
    filePart.setRawHeader(QByteArrayLiteral("Content-Disposition"),
        QByteArrayLiteral("form-data; name=\"file\"; filename=") + quotedFileName(input.fileName));
    // A blank MIME type is sent as the generic binary type.
    filePart.setRawHeader(QByteArrayLiteral("Content-Type"),
        input.mimeType.trimmed().isEmpty() ? QByteArrayLiteral("application/octet-stream")
                                           : input.mimeType.trimmed().toLatin1());
    filePart.setBodyDevice(file);
    form->append(filePart);

    QNetworkRequest request(host);
    // Qt aborts the transfer when no data moves for this long, and the reply then finishes with
    // OperationCanceledError.
    request.setTransferTimeout(static_cast<int>(transferTimeout.count()));
    // QPointer turns null if the reply is destroyed while the coroutine waits, which the check
    // after the await detects.
    QPointer<QNetworkReply> reply = network.post(request, form);
    // Parenting the form to the reply keeps it alive for the whole transfer and frees it with the
    // reply.
    form->setParent(reply);
    // Runs on every exit, including each throw below, so the reply and the form and file it owns
    // are always released.
    const auto release = qScopeGuard([&reply] {
        if (reply) {
            reply->deleteLater();
        }
    });
    co_await qCoro(reply.data()).waitForFinished();
    if (!reply) {
        throw core::NetworkError(QStringLiteral("Network request failed: the upload was abandoned"));
    }
    // A missing status attribute means no HTTP answer came back at all. The bool records whether
    // the request was cancelled, which includes the transfer timeout.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        throw core::NetworkError(QStringLiteral("Network request failed: %1").arg(reply->errorString()),
            reply->error() == QNetworkReply::OperationCanceledError);
    }
    const int code = status.toInt();
    if (code < 200 || code > 299) {
        const QString text = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        // Only the first kMaxBodyInMessage (2000) bytes of the refusal body go into the error
        // message.
        const QString body = QString::fromUtf8(reply->read(kMaxBodyInMessage));
        throw SignedFormUploadError(code, text, body);
    }
}

} // namespace kelo::messaging
