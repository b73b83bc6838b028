/*
 * Uploads chat attachments in two steps: it asks the upload API for a signature, then posts a
 * signed form through the network manager, and builds the resulting URL from the signature. Images
 * are first prepared (optionally compressed) in a work directory, which is a private temporary
 * directory when none is given. Voice files upload as given. The message-level calls time each
 * upload, report the outcome to analytics when it is set, and rethrow failures as image upload
 * errors.
 */
#include "messaging/upload/AttachmentUploader.h"

#include "core/analytics/Reporters.h"
#include "messaging/upload/ImageUploadError.h"
#include "messaging/upload/SignedFormUpload.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <stdexcept>

namespace kelo::messaging {

namespace {

// Blank or whitespace-only text becomes absent. Any other text is kept as given, untrimmed.
std::optional<QString> nonEmpty(const QString &text)
{
    return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Whitespace counts as empty, so a scene of " " throws "scene is required.".
void requireField(const QString &value, const char *field)
{
    if (value.trimmed().isEmpty()) {
        throw core::Error(QStringLiteral("%1 is required.").arg(QLatin1String(field)));
    }
}

} // namespace

AttachmentUploader::AttachmentUploader(AttachmentUploaderOptions options)
    : m_options(std::move(options))
{
    // Every upload dereferences both, so construction fails here rather than at the first upload.
    if (!m_options.uploadApi || !m_options.network) {
        throw std::invalid_argument("AttachmentUploader needs an upload API and a network access manager");
    }
    m_workDir = m_options.workDir;
    if (m_workDir.isEmpty()) {
        // Created with owner-only permissions; removed with the uploader.
        m_ownedDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kelo-upload-XXXXXX"));
        // If the temporary directory could not be made, the work directory stays empty and is
        // passed to image preparation as it is.
        if (m_ownedDir->isValid()) {
            m_workDir = m_ownedDir->path();
        }
    }
}

AttachmentUploader::~AttachmentUploader() = default;

QCoro::Task<UploadedFile> AttachmentUploader::uploadFileToTos(UploadFileInput input)
{
    requireField(input.scene, "scene");
    requireField(input.fileUri, "fileUri");
    requireField(input.fileName, "fileName");

    // Arguments of awaited calls are named locals: this compiler (GCC 12) destroys braced temporaries
    // passed to a coroutine inside a co_await expression twice.
    UploadSignatureInput request;
    request.scene = input.scene;
    request.fileName = input.fileName;
    // An absent or blank conversation id leaves the field unset in the signature request.
    if (input.conversationId) {
        request.conversationId = nonEmpty(*input.conversationId);
    }
    core::UploadSignatureResponse signature;
    try {
        signature = co_await m_options.uploadApi->requestUploadSignature(std::move(request));
    } catch (...) {
        // The error is logged and rethrown unchanged. Conversion to image upload errors is left to
        // the callers.
        qCWarning(lcUpload).noquote() << "[upload] signature request failed:"
                                      << failureMessage(std::current_exception());
        throw;
    }

    SignedFormInput form;
    form.fileUri = input.fileUri;
    form.fileName = input.fileName;
    form.mimeType = input.mimeType;
    form.signature = signature;
    try {
        co_await uploadWithSignedForm(*m_options.network, std::move(form), m_options.transferTimeout);
    } catch (const SignedFormUploadError &error) {
        // The answer's body is left out: it may echo the form.
        qCWarning(lcUpload).noquote() << "[upload] signed form upload failed:" << error.status() << error.statusText()
                                      << "object" << signature.objectKey;
        throw;
    } catch (...) {
        qCWarning(lcUpload).noquote() << "[upload] signed form upload failed:"
                                      << failureMessage(std::current_exception()) << "object" << signature.objectKey;
        throw;
    }
    // The URL is built from the signature and not from the upload's answer, and the host and
    // object key come from the same signature.
    co_return UploadedFile {uploadedFileUrl(signature), signature.host, signature.objectKey};
}

QCoro::Task<UploadedFile> AttachmentUploader::uploadImageFile(UploadImageInput input)
{
    std::exception_ptr failure;
    std::optional<PreparedImage> prepared;
    UploadedFile uploaded;
    // Everything, validation included, runs inside one catch. That way the cleanup below happens
    // on success and on failure, and every failure leaves as an image upload error.
    try {
        requireField(input.scene, "scene");
        requireField(input.fileUri, "fileUri");
        requireField(input.fileName, "fileName");
        ImagePreparationInput preparation;
        preparation.fileUri = input.fileUri;
        preparation.fileName = input.fileName;
        preparation.mimeType = input.mimeType;
        preparation.enableCompression = input.enableCompression;
        preparation.aspectRatioRange = input.aspectRatioRange;
        prepared = co_await compressImageBeforeUpload(std::move(preparation), m_workDir);
        UploadFileInput file;
        file.scene = input.scene;
        file.fileUri = prepared->fileUri;
        file.fileName = prepared->fileName;
        file.mimeType = prepared->mimeType;
        file.conversationId = input.conversationId;
        uploaded = co_await uploadFileToTos(std::move(file));
    } catch (...) {
        failure = std::current_exception();
    }
    // A prepared file is deleted only when preparation reports compression. If preparation threw,
    // prepared is empty and nothing is removed.
    if (prepared && prepared->wasCompressed) {
        QFile::remove(localFilePath(prepared->fileUri));
    }
    if (failure) {
        throw toImageUploadError(failure);
    }
    co_return uploaded;
}

QCoro::Task<UploadedImage> AttachmentUploader::uploadMessageImage(PickedImage image, UploadContext context)
{
    QElapsedTimer timer;
    timer.start();
    // The report starts as a success with duration 0 and no error, and the catch below rewrites
    // the outcome and the error.
    core::ChatUploadReport report {context.conversationId, context.clientMessageId, QStringLiteral("success"), 0, {}};
    try {
        UploadImageInput input;
        input.scene = QString::fromLatin1(ATTACHMENT_SCENE_MESSAGE_IMAGE);
        input.fileUri = image.fileUri;
        input.fileName = image.fileName;
        input.mimeType = image.mimeType;
        input.enableCompression = true;
        input.conversationId = nonEmpty(context.conversationId);
        const UploadedFile file = co_await uploadImageFile(std::move(input));

        // The picker's width and height are used only when both are present; otherwise they are
        // read from the file. If that read fails, each keeps the picked value or 0. Example: width
        // 800 given, height missing and an unreadable file give 800 × 0.
        double width = image.width.value_or(0);
        double height = image.height.value_or(0);
        if (!image.width || !image.height) {
            if (const auto size = readImageDimensions(image.fileUri)) {
                width = size->width();
                height = size->height();
            }
        }
        // The size returned is what computeDimensionsWithinPixelBudget gives for
        // IMAGE_UPLOAD_MAX_PIXELS, not the raw dimensions.
        const PixelSize fitted = computeDimensionsWithinPixelBudget(width, height, IMAGE_UPLOAD_MAX_PIXELS);
        // The duration covers preparation, both requests and the dimension read.
        report.durationMs = timer.elapsed();
        if (m_options.analytics) {
            core::reportChatImageUpload(*m_options.analytics, report);
        }
        co_return UploadedImage {file.url, file.objectKey, fitted.width, fitted.height};
    } catch (...) {
        report.outcome = QStringLiteral("fail");
        report.error = std::current_exception();
    }
    // This is reached only on failure, since the success path returns above. The event is reported
    // once either way, then the stored error is rethrown.
    report.durationMs = timer.elapsed();
    if (m_options.analytics) {
        core::reportChatImageUpload(*m_options.analytics, report);
    }
    std::rethrow_exception(report.error);
}

QCoro::Task<UploadedVoice> AttachmentUploader::uploadMessageVoice(VoiceRecording recording, UploadContext context)
{
    QElapsedTimer timer;
    timer.start();
    core::ChatUploadReport report {context.conversationId, context.clientMessageId, QStringLiteral("success"), 0, {}};
    try {
        UploadFileInput input;
        input.scene = QString::fromLatin1(ATTACHMENT_SCENE_MESSAGE_AUDIO);
        input.fileUri = recording.fileUri;
        // The file name comes from the client message id: id "m1" uploads as "m1.m4a".
        input.fileName = context.clientMessageId + QStringLiteral(".m4a");
        input.mimeType = QStringLiteral("audio/mp4");
        input.conversationId = nonEmpty(context.conversationId);
        const UploadedFile file = co_await uploadFileToTos(std::move(input));
        report.durationMs = timer.elapsed();
        if (m_options.analytics) {
            core::reportChatVoiceUpload(*m_options.analytics, report);
        }
        co_return UploadedVoice {file.url, file.objectKey, recording.durationMs};
    } catch (...) {
        report.outcome = QStringLiteral("fail");
        // uploadFileToTos rethrows raw errors, so voice converts them here, and analytics receives
        // the converted error.
        report.error = std::make_exception_ptr(toImageUploadError(std::current_exception()));
    }
    report.durationMs = timer.elapsed();
    if (m_options.analytics) {
        core::reportChatVoiceUpload(*m_options.analytics, report);
    }
    std::rethrow_exception(report.error);
}

} // namespace kelo::messaging
