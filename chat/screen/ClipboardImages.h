#pragma once

#include "messaging/MessageUploader.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

class QMimeData;

// Pictures that reach the composer as data rather than from the file dialog: a paste or a drop.
namespace kelo::chat {

// The local files among `urls` whose type (by name and content) is an image.
QList<QUrl> imageFilesIn(const QList<QUrl> &urls);

// The image files a paste carries: its image files when it lists files, else its picture, written
// as "pasted-image.png" into a fresh folder under `workDir`. Empty when it holds no image (the
// paste is then a text paste).
QList<QUrl> extractImageFiles(const QMimeData &data, const QString &workDir);

// Each file as a picked image, its size measured by decoding it. Nothing when any file cannot be
// decoded ("Failed to decode pasted image"): the whole batch fails.
std::optional<QList<messaging::PickedImage>> filesToPickedAssets(const QList<QUrl> &files);

} // namespace kelo::chat
