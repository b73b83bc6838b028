/*
 * Keeps the composer's picked images as a list model and starts each upload as soon as an entry is
 * added. Each entry holds a shared upload task: watchUpload writes the result back only if the
 * model still exists, m_generation has not moved and the entry still holds that same task. reset
 * bumps the generation on a controller, uploader or conversation switch, so results meant for an
 * earlier list are dropped. ensureAllUploaded awaits those same tasks, restarting failed ones, and
 * returns the uploaded images for a send.
 */
#include "chat/screen/ComposerImages.h"

#include "chat/screen/ClipboardImages.h"
#include "core/analytics/Reporters.h"
#include "messaging/Identity.h"
#include "messaging/SharedTask.h"
#include "messaging/chat/ChatController.h"
#include "messaging/chat/ChatSessionDeps.h"
#include "messaging/upload/ImageGeometry.h"
#include "shell/Async.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>

namespace kelo::chat {

using messaging::SharedTask;
using messaging::UploadedImage;

ComposerImages::ComposerImages(QObject *parent)
    : QAbstractListModel(parent)
{
}

ComposerImages::~ComposerImages() = default;

void ComposerImages::setController(messaging::ChatController *controller)
{
    // Returning early keeps the list: setting the same controller again must not run reset and
    // drop the images.
    if (m_controller == controller) {
        return;
    }
    if (m_controller) {
        // Drops every connection from the old controller to this model, so its conversation
        // switches no longer reset the list.
        m_controller->disconnect(this);
    }
    m_controller = controller;
    if (m_controller) {
        connect(m_controller, &messaging::ChatController::conversationIdChanged, this, &ComposerImages::reset);
    }
    // Runs even when the new controller is null, because the entries belonged to the previous
    // controller's conversation.
    reset();
    emit controllerChanged();
}

void ComposerImages::setUploader(messaging::MessageUploader *uploader, const QString &conversationId)
{
    m_uploader = uploader;
    m_conversationId = conversationId;
    reset();
}

messaging::MessageUploader *ComposerImages::uploader() const
{
    // An explicitly set uploader wins; otherwise the controller's session dependencies supply one,
    // and with neither the result is null.
    if (m_uploader) {
        return m_uploader;
    }
    const auto *deps = m_controller ? m_controller->sessionDeps() : nullptr;
    return deps ? deps->uploader : nullptr;
}

QString ComposerImages::conversationId() const
{
    // While a controller is set, its current conversation overrides the id given to setUploader.
    return m_controller ? m_controller->currentConversationId() : m_conversationId;
}

int ComposerImages::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ComposerImages::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size()) {
        return {};
    }
    const Entry &entry = m_entries.at(index.row());
    switch (role) {
    case IdRole:
        return entry.id;
    case LocalUriRole:
        return entry.asset.fileUri;
    case WidthRole:
        return entry.width;
    case HeightRole:
        return entry.height;
    case StatusRole:
        return entry.status;
    default:
        return {};
    }
}

QHash<int, QByteArray> ComposerImages::roleNames() const
{
    return {{IdRole, "imageId"}, {LocalUriRole, "localUri"}, {WidthRole, "imageWidth"}, {HeightRole, "imageHeight"},
        {StatusRole, "status"}};
}

int ComposerImages::remainingSlots() const
{
    return std::max(0, MAX_COMPOSER_IMAGES - count());
}

bool ComposerImages::hasUploading() const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
        [](const Entry &entry) { return entry.status == QLatin1String(COMPOSER_IMAGE_UPLOADING); });
}

qsizetype ComposerImages::indexOf(const QString &id) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).id == id) {
            return i;
        }
    }
    return -1;
}

void ComposerImages::changed(qsizetype row)
{
    const QModelIndex at = index(int(row));
    emit dataChanged(at, at);
    emit imagesChanged();
}

int ComposerImages::addAssets(const QList<messaging::PickedImage> &assets)
{
    // Example: two entries and four assets leave one free slot, so only the first asset is taken
    // and the other three are dropped.
    const int taken = std::min<int>(remainingSlots(), int(assets.size()));
    if (taken <= 0) {
        return 0;
    }
    const int first = count();
    beginInsertRows({}, first, first + taken - 1);
    for (int i = 0; i < taken; ++i) {
        const auto &asset = assets.at(i);
        Entry entry;
        entry.id = messaging::newClientMessageId();
        entry.asset = asset;
        const auto fitted = messaging::computeDimensionsWithinPixelBudget(
            asset.width.value_or(0), asset.height.value_or(0), messaging::IMAGE_UPLOAD_MAX_PIXELS);
        entry.width = fitted.width;
        entry.height = fitted.height;
        m_entries.append(entry);
    }
    endInsertRows();
    // Uploads start only after endInsertRows because startUpload emits dataChanged for its row,
    // which views must already know about.
    for (int i = first; i < first + taken; ++i) {
        startUpload(i);
    }
    emit imagesChanged();
    return taken;
}

void ComposerImages::startUpload(qsizetype row)
{
    Entry &entry = m_entries[row];
    entry.status = QString::fromLatin1(COMPOSER_IMAGE_UPLOADING);
    // Clears any result from an earlier attempt so a retried entry never keeps a stale upload.
    entry.remote.reset();
    auto *target = uploader();
    // Without an uploader the entry fails at once; retryUpload or ensureAllUploaded start it again
    // later.
    if (!target) {
        entry.status = QString::fromLatin1(COMPOSER_IMAGE_FAILED);
        entry.upload.reset();
        changed(row);
        return;
    }
    // The shared task lets both watchUpload and ensureAllUploaded await the one upload instead of
    // starting a second.
    entry.upload = std::make_shared<SharedTask<UploadedImage>>(
        target->uploadMessageImage(entry.asset, {conversationId(), entry.id}));
    changed(row);
    // The watcher captures the generation and task as they are now; its exceptions are swallowed.
    startDetached(watchUpload(this, m_generation, entry.id, entry.upload), [](std::exception_ptr) {});
}

QCoro::Task<> ComposerImages::watchUpload(
    QPointer<ComposerImages> self, quint64 generation, QString id, std::shared_ptr<SharedTask<UploadedImage>> upload)
{
    // An exception leaves the result empty, which is recorded as a failed upload.
    std::optional<UploadedImage> result;
    try {
        result = co_await upload->result();
    } catch (...) {
    }
    // A null self means the model was destroyed; a different generation means reset ran after this
    // upload started.
    if (!self || self->m_generation != generation) {
        co_return;
    }
    const qsizetype row = self->indexOf(id);
    // Comparing the task pointer ignores a result whose entry was removed or whose upload was
    // replaced by a retry.
    if (row < 0 || self->m_entries.at(row).upload != upload) {
        co_return;
    }
    Entry &entry = self->m_entries[row];
    entry.remote = result;
    entry.status = QString::fromLatin1(result ? COMPOSER_IMAGE_READY : COMPOSER_IMAGE_FAILED);
    self->changed(row);
}

void ComposerImages::removeImage(const QString &id)
{
    const qsizetype row = indexOf(id);
    if (row < 0) {
        return;
    }
    beginRemoveRows({}, int(row), int(row));
    m_entries.removeAt(row);
    endRemoveRows();
    emit imagesChanged();
}

void ComposerImages::retryUpload(const QString &id)
{
    const qsizetype row = indexOf(id);
    if (row >= 0 && m_entries.at(row).status == QLatin1String(COMPOSER_IMAGE_FAILED)
        && !m_entries.at(row).asset.fileUri.isEmpty()) {
        startUpload(row);
    }
}

QCoro::Task<std::optional<QList<messaging::ComposerImage>>> ComposerImages::ensureAllUploaded()
{
    QPointer<ComposerImages> self(this);
    const quint64 generation = m_generation;
    QList<std::pair<QString, std::shared_ptr<SharedTask<UploadedImage>>>> waits;
    // Failed entries restart before their task is taken, so waits holds the new task; an entry
    // with no uploader keeps a null task and counts as failed.
    for (qsizetype row = 0; row < m_entries.size(); ++row) {
        if (m_entries.at(row).status == QLatin1String(COMPOSER_IMAGE_FAILED)) {
            startUpload(row);
        }
        waits.append({m_entries.at(row).id, m_entries.at(row).upload});
    }
    QHash<QString, std::optional<UploadedImage>> settled;
    // Tasks are awaited one after another and their results recorded by entry id, so an upload
    // that ends early is simply read when its turn comes.
    for (const auto &[id, upload] : waits) {
        std::optional<UploadedImage> result;
        if (upload) {
            try {
                result = co_await upload->result();
            } catch (...) {
            }
        }
        settled.insert(id, result);
    }
    if (!self || self->m_generation != generation) {
        co_return std::nullopt;
    }
    // Entries removed meanwhile are skipped; entries added meanwhile are not part of this send.
    QList<messaging::ComposerImage> images;
    for (const Entry &entry : self->m_entries) {
        const auto found = settled.constFind(entry.id);
        if (found == settled.constEnd()) {
            continue;
        }
        // One failure voids the whole batch: with three entries where the second failed again,
        // nothing is returned and no image is sent.
        if (!*found) {
            co_return std::nullopt;
        }
        const UploadedImage &remote = **found;
        // The sizes sent are the server's, not the fitted sizes the rows show.
        images.append({entry.id, entry.asset.fileUri, remote.width, remote.height, remote, entry.asset});
    }
    co_return images;
}

void ComposerImages::clear()
{
    // An empty list emits nothing, avoiding a needless model reset.
    if (m_entries.isEmpty()) {
        return;
    }
    beginResetModel();
    m_entries.clear();
    endResetModel();
    emit imagesChanged();
}

void ComposerImages::reset()
{
    // The generation moves even when the list is already empty, so watchers still in flight ignore
    // their results.
    ++m_generation;
    clear();
}

QVariantMap ComposerImages::addFiles(const QList<QUrl> &files, const QString &source)
{
    const int free = remainingSlots();
    // "limited" compares against the free slots before trimming: four files with two free slots
    // give limited true, and only two are measured.
    QVariantMap outcome {{QStringLiteral("added"), 0}, {QStringLiteral("limited"), files.size() > free},
        {QStringLiteral("failed"), false}};
    if (free == 0 || files.isEmpty()) {
        return outcome;
    }
    const auto assets = filesToPickedAssets(files.mid(0, free));
    if (!assets) {
        outcome.insert(QStringLiteral("failed"), true);
        return outcome;
    }
    const int added = addAssets(*assets);
    outcome.insert(QStringLiteral("added"), added);
    // Analytics come only through the controller's dependencies, so a model given an uploader
    // alone reports nothing.
    const auto *deps = m_controller ? m_controller->sessionDeps() : nullptr;
    if (added > 0 && deps) {
        core::reportChatImagePick(deps->analytics, {conversationId(), source, added});
    }
    return outcome;
}

QList<QUrl> ComposerImages::clipboardImageFiles()
{
    const auto *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    // When the temporary paste folder could not be created, the result is empty and the paste is
    // handled as text.
    if (!data || !m_pasteDir.isValid()) {
        return {};
    }
    return extractImageFiles(*data, m_pasteDir.path());
}

QList<QUrl> ComposerImages::imageFiles(const QList<QUrl> &urls) const
{
    return imageFilesIn(urls);
}

} // namespace kelo::chat
