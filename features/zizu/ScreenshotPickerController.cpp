/*
 * Wraps an image upload queue for the screenshot picker. Each added local file becomes an upload
 * task, and every change the queue's model reports is re-emitted as changed, so the counts and the
 * ready flag are recomputed from the task list on each read. The queue exists only after attach,
 * which runs from the test constructor or from the first non-null services. Until then every query
 * answers empty, zero or false, and every action does nothing.
 */
#include "features/zizu/ScreenshotPickerController.h"

#include "features/zizu/SpaceZizuController.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace kelo::zizu {

ScreenshotPickerController::ScreenshotPickerController(messaging::UploadTaskFunction upload, QObject *parent)
    : QObject(parent)
{
    attach(std::move(upload));
}

ScreenshotPickerController::ScreenshotPickerController(QObject *parent)
    : QObject(parent)
{
}

ScreenshotPickerController::~ScreenshotPickerController() = default;

void ScreenshotPickerController::setServices(ZizuServices *services)
{
    // A null services is ignored, so once set the picker keeps a queue. A different services
    // builds a new queue through attach, which destroys the old queue, and servicesChanged lets
    // the tasks property pick up the new model.
    if (m_services == services || services == nullptr) {
        return;
    }
    m_services = services;
    attach(services->options().upload);
    emit servicesChanged();
}

void ScreenshotPickerController::attach(messaging::UploadTaskFunction upload)
{
    m_queue = std::make_unique<messaging::ImageUploadQueue>(
        messaging::ImageUploadQueueOptions {nullptr, std::move(upload), double(ZIZU_UPLOAD_CONCURRENCY)});
    auto *queue = m_queue.get();
    // All four model signals feed changed, because any of them can move a task into or out of the
    // queued, uploading or success states that the properties read.
    connect(queue, &QAbstractItemModel::dataChanged, this, &ScreenshotPickerController::changed);
    connect(queue, &QAbstractItemModel::rowsInserted, this, &ScreenshotPickerController::changed);
    connect(queue, &QAbstractItemModel::rowsRemoved, this, &ScreenshotPickerController::changed);
    connect(queue, &QAbstractItemModel::modelReset, this, &ScreenshotPickerController::changed);
    emit changed();
}

QAbstractItemModel *ScreenshotPickerController::tasks() const
{
    return m_queue.get();
}

int ScreenshotPickerController::uploadedCount() const
{
    return int(uploadedUrls().size());
}

bool ScreenshotPickerController::uploading() const
{
    if (!m_queue) {
        return false;
    }
    for (const messaging::UploadTask &task : m_queue->tasks()) {
        if (task.status == QLatin1String(messaging::UPLOAD_TASK_QUEUED)
            || task.status == QLatin1String(messaging::UPLOAD_TASK_UPLOADING)) {
            return true;
        }
    }
    return false;
}

bool ScreenshotPickerController::ready() const
{
    // Failed tasks count neither way. With four picked, three uploaded and one failed, ready is
    // true.
    return uploadedCount() >= ZIZU_MIN_SCREENSHOTS && !uploading();
}

QStringList ScreenshotPickerController::uploadedUrls() const
{
    QStringList urls;
    if (!m_queue) {
        return urls;
    }
    // A successful task with no result or an empty address is left out, so it does not count
    // toward uploadedCount either.
    for (const messaging::UploadTask &task : m_queue->tasks()) {
        if (task.status == QLatin1String(messaging::UPLOAD_TASK_SUCCESS) && task.result
            && !task.result->url.isEmpty()) {
            urls.append(task.result->url);
        }
    }
    return urls;
}

int ScreenshotPickerController::addFiles(const QList<QUrl> &files)
{
    if (!m_queue) {
        return 0;
    }
    static const QMimeDatabase mimes;
    QList<messaging::UploadTaskInput> inputs;
    int unreadable = 0;
    // Only the first ZIZU_MAX_PICK (9) entries are looked at, and the rest are dropped without
    // being counted. For example, twelve files with two remote ones among the first nine enqueue
    // seven and return 2.
    for (const QUrl &file : files.mid(0, ZIZU_MAX_PICK)) {
        const QFileInfo info(file.isLocalFile() ? file.toLocalFile() : QString());
        if (!file.isLocalFile() || !info.isFile() || !info.isReadable()) {
            ++unreadable;
            continue;
        }
        messaging::UploadTaskInput input;
        // m_nextShot is never reset, not even by clear, so task ids stay unique for this
        // controller's life.
        input.taskId = QStringLiteral("shot-%1").arg(m_nextShot++);
        input.scene = QStringLiteral("onboarding");
        input.fileUri = file.toString();
        input.fileName = info.fileName();
        input.mimeType = mimes.mimeTypeForFile(info).name();
        input.enableCompression = true;
        inputs.append(input);
    }
    if (!inputs.isEmpty()) {
        m_queue->enqueue(inputs);
    }
    return unreadable;
}

void ScreenshotPickerController::retry(const QString &taskId)
{
    if (m_queue) {
        m_queue->retry(taskId);
    }
}

void ScreenshotPickerController::clear()
{
    if (!m_queue) {
        return;
    }
    QStringList ids;
    for (const messaging::UploadTask &task : m_queue->tasks()) {
        ids << task.input.taskId;
    }
    // The ids are gathered first so that no task is removed while the task list is being walked.
    for (const QString &id : ids) {
        m_queue->remove(id);
    }
}

void ScreenshotPickerController::remove(const QString &taskId)
{
    if (m_queue) {
        m_queue->remove(taskId);
    }
}

} // namespace kelo::zizu
