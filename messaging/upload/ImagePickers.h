#pragma once

#include "core/Errors.h"
#include "messaging/MessageUploader.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>
#include <exception>
#include <functional>
#include <optional>

// Picking pictures on the desktop: the caller supplies the file dialog (a QML FileDialog, say);
// this turns its answer into picked images.
namespace kelo::messaging {

struct PickImagesOptions {
    bool allowsMultipleSelection = false;
    double quality = 1; // kept for the caller's dialog; files are taken as they are
    std::optional<int> selectionLimit; // at most this many (positive values only)
    bool allowsEditing = false; // honoured only for a single selection, by the dialog
};

// Shows a file dialog for pictures; resolves the chosen files, or an empty list when cancelled.
using ImageFileDialog = std::function<QCoro::Task<QList<QUrl>>(PickImagesOptions)>;

// Picking failed ("Failed to pick images"); the dialog's failure is the cause.
class PickImagesError : public core::Error {
public:
    explicit PickImagesError(std::exception_ptr cause);
    QString name() const override { return QStringLiteral("PickImagesError"); }
    const std::exception_ptr &cause() const { return m_cause; }

private:
    std::exception_ptr m_cause;
};

// The picked images (names, types, sizes and file sizes as the files say), an empty list when the
// user cancels; a single one unless multiple selection is allowed. Throws PickImagesError.
QCoro::Task<QList<PickedImage>> pickImages(ImageFileDialog dialog, PickImagesOptions options = {});

// The desktop has no camera capture: always resolves nothing (as for a refused permission).
QCoro::Task<std::optional<QList<PickedImage>>> pickImageFromCamera(double quality = 1);

// The name of a picked file: the last path segment of its address without the query, or
// "image.jpg" when that is empty.
QString pickedImageFileName(const QString &uri);

// A picked image for a local file address.
PickedImage describePickedFile(const QUrl &url);

} // namespace kelo::messaging
