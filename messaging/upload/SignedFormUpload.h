#pragma once

#include "core/Errors.h"
#include "core/records/IslandRecords.h"

#include <QCoroTask>
#include <QLoggingCategory>
#include <QString>
#include <chrono>

class QNetworkAccessManager;

// The storage post: a signed multipart form sent straight to the object storage host.
namespace kelo::messaging {

Q_DECLARE_LOGGING_CATEGORY(lcUpload)

// The storage answered with a status outside 2xx. The message reads
// "Signed form upload failed: {status} {statusText} - {response body}".
class SignedFormUploadError : public core::Error {
public:
    SignedFormUploadError(int status, QString statusText, QString body);
    int status() const { return m_status; }
    const QString &statusText() const { return m_statusText; }

private:
    int m_status;
    QString m_statusText;
};

struct SignedFormInput {
    QString fileUri;
    QString fileName;
    QString mimeType;
    core::UploadSignatureResponse signature;
};

// Posts the form (fields "key", "policy", "OSSAccessKeyId", "signature", "success_action_status"
// = "200", then "file" streamed from disk under the file name) to the signature's host, which must be
// an http or https address. Throws SignedFormUploadError for a non-2xx answer, core::NetworkError
// when no answer arrives, core::Error when the file cannot be read or the host is unusable.
// The storage host is an outside address: `network` must carry no credentials of the service.
QCoro::Task<> uploadWithSignedForm(QNetworkAccessManager &network, SignedFormInput input,
    std::chrono::milliseconds transferTimeout = std::chrono::milliseconds(30000));

// The uploaded file's address: `signUrl` when it is not blank, else the host without trailing
// slashes, "/", and the object key without leading slashes.
QString uploadedFileUrl(const core::UploadSignatureResponse &signature);

} // namespace kelo::messaging
