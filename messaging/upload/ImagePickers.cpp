/*
 * Turns the addresses returned by a caller-supplied file dialog into PickedImage records. The name
 * comes from the encoded address; file size, MIME type and dimensions are read only when the
 * address maps to a local path. pickImages wraps any dialog failure in PickImagesError and then
 * trims the selection to the single or limited count the options allow.
 */
#include "messaging/upload/ImagePickers.h"

#include "messaging/upload/ImagePreparation.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <algorithm>

namespace kelo::messaging {

PickImagesError::PickImagesError(std::exception_ptr cause)
    : core::Error(QStringLiteral("Failed to pick images"))
    , m_cause(std::move(cause))
{
}

QString pickedImageFileName(const QString &uri)
{
    QString path = uri;
    // The query is cut before the fragment is searched for, so a '#' inside the query is gone
    // already.
    const qsizetype query = path.indexOf(u'?');
    if (query >= 0) {
        path.truncate(query);
    }
    const qsizetype fragment = path.indexOf(u'#');
    if (fragment >= 0) {
        path.truncate(fragment);
    }
    const QString segment = path.section(u'/', -1);
    // The segment is percent-decoded as UTF-8, so "a%20b.png" yields "a b.png"; a trailing slash
    // leaves an empty segment and the default name.
    return segment.isEmpty() ? QStringLiteral("image.jpg") : QUrl::fromPercentEncoding(segment.toUtf8());
}

PickedImage describePickedFile(const QUrl &url)
{
    PickedImage picked;
    picked.fileUri = url.toString();
    // The fully encoded form keeps a literal '?' or '#' of the file name percent-encoded, so the
    // query and fragment cuts do not split the name.
    picked.fileName = pickedImageFileName(url.toString(QUrl::FullyEncoded));
    const QString path = localFilePath(picked.fileUri);
    // Non-local addresses keep only the address and name; size, type and dimensions stay at their
    // defaults.
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        if (info.isFile()) {
            picked.fileSize = info.size();
        }
        // The type is looked up even when the path is not a regular file.
        picked.mimeType = QMimeDatabase().mimeTypeForFile(info).name();
        if (const auto size = readImageDimensions(picked.fileUri)) {
            picked.width = size->width();
            picked.height = size->height();
        }
    }
    return picked;
}

QCoro::Task<QList<PickedImage>> pickImages(ImageFileDialog dialog, PickImagesOptions options)
{
    QList<QUrl> chosen;
    try {
        chosen = co_await dialog(options);
    } catch (...) {
        throw PickImagesError(std::current_exception());
    }
    // Without multiple selection only the first chosen file is kept. With it, a positive limit
    // caps the count: for 5 chosen files and a limit of 3, three are kept. A zero or negative
    // limit is ignored.
    qsizetype limit = options.allowsMultipleSelection ? chosen.size() : 1;
    if (options.allowsMultipleSelection && options.selectionLimit && *options.selectionLimit > 0) {
        limit = std::min<qsizetype>(limit, *options.selectionLimit);
    }
    QList<PickedImage> picked;
    for (qsizetype i = 0; i < chosen.size() && picked.size() < limit; ++i) {
        picked.append(describePickedFile(chosen.at(i)));
    }
    co_return picked;
}

QCoro::Task<std::optional<QList<PickedImage>>> pickImageFromCamera(double quality)
{
    Q_UNUSED(quality);
    co_return std::nullopt;
}

} // namespace kelo::messaging
