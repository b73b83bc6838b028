/*
 * A list model of image upload tasks that limits how many uploads run at once. New tasks start
 * queued. pump runs after each insertion, retry, removal and settlement, and promotes queued rows
 * in list order to uploading until the limit is reached. Each promoted row is then launched as a
 * detached coroutine. Every start gets a fresh run number, and the coroutine reports back to
 * settle with that number, so a result whose row was removed is dropped. A QPointer keeps a
 * finished upload from touching a destroyed queue.
 */
#include "messaging/upload/ImageUploadQueue.h"

#include "shell/Async.h"

#include <QPointer>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace kelo::messaging {

namespace {

// No value, NaN, infinity or a non-positive value means no limit. 2.7 gives 2, and 0.5 gives 1.
std::optional<int> limitFrom(const std::optional<double> &concurrency)
{
    if (!concurrency || !std::isfinite(*concurrency) || *concurrency <= 0) {
        return std::nullopt;
    }
    // A limit between 0 and 1 would never start anything: it allows one.
    const double floored = std::max(1.0, std::floor(*concurrency));
    return int(std::min(floored, double(std::numeric_limits<int>::max())));
}

} // namespace

ImageUploadQueue::ImageUploadQueue(ImageUploadQueueOptions options, QObject *parent)
    : QAbstractListModel(parent)
    , m_limit(limitFrom(options.concurrency))
{
    // A supplied uploader takes precedence over uploadApi.
    if (options.uploader) {
        m_uploader = std::move(options.uploader);
    } else if (options.uploadApi) {
        // The uploader is held as a raw pointer; the queue does not own it.
        AttachmentUploader *api = options.uploadApi;
        m_uploader = [api](UploadTaskInput task) {
            // Only the task's own fields are copied; the aspect ratio range and conversation id
            // stay unset.
            UploadImageInput input;
            input.scene = task.scene;
            input.fileUri = task.fileUri;
            input.fileName = task.fileName;
            input.mimeType = task.mimeType;
            input.enableCompression = task.enableCompression;
            return api->uploadImageFile(std::move(input));
        };
    } else {
        // The constructor throws when neither an uploader nor an upload API is given.
        throw std::invalid_argument("ImageUploadQueue needs an upload API or an uploader");
    }
}

ImageUploadQueue::~ImageUploadQueue() = default;

int ImageUploadQueue::rowCount(const QModelIndex &parent) const
{
    // A flat list: valid parents have no children.
    return parent.isValid() ? 0 : int(m_tasks.size());
}

QVariant ImageUploadQueue::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_tasks.size()) {
        return {};
    }
    const UploadTask &task = m_tasks.at(index.row());
    switch (role) {
    case TaskIdRole:
        return task.input.taskId;
    case SceneRole:
        return task.input.scene;
    case FileUriRole:
        return task.input.fileUri;
    case FileNameRole:
        return task.input.fileName;
    case MimeTypeRole:
        return task.input.mimeType;
    case EnableCompressionRole:
        return task.input.enableCompression;
    case StatusRole:
        return task.status;
    case UrlRole:
        // Empty until the task has succeeded.
        return task.result ? task.result->url : QString();
    case ObjectKeyRole:
        return task.result ? task.result->objectKey : QString();
    case ErrorCodeRole:
        return task.error ? task.error->uploadCode() : QString();
    case ErrorMessageRole:
        return task.error ? task.error->message() : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> ImageUploadQueue::roleNames() const
{
    return {{TaskIdRole, "taskId"}, {SceneRole, "scene"}, {FileUriRole, "fileUri"}, {FileNameRole, "fileName"},
        {MimeTypeRole, "mimeType"}, {EnableCompressionRole, "enableCompression"}, {StatusRole, "status"},
        {UrlRole, "url"}, {ObjectKeyRole, "objectKey"}, {ErrorCodeRole, "errorCode"},
        {ErrorMessageRole, "errorMessage"}};
}

void ImageUploadQueue::enqueue(const UploadTaskInput &task)
{
    enqueue(QList<UploadTaskInput> {task});
}

void ImageUploadQueue::enqueue(const QList<UploadTaskInput> &tasks)
{
    if (tasks.isEmpty()) {
        return;
    }
    const int first = int(m_tasks.size());
    // Rows are appended at the end: with 3 existing tasks and 2 new ones, rows 3 to 4 are
    // announced.
    beginInsertRows({}, first, first + int(tasks.size()) - 1);
    for (const UploadTaskInput &input : tasks) {
        // Run 0 until startFreeSlots assigns a number.
        m_tasks.append(UploadTask {input, QString::fromLatin1(UPLOAD_TASK_QUEUED), std::nullopt, std::nullopt, 0});
    }
    endInsertRows();
    emit countChanged();
    // Free slots may start the new tasks before enqueue returns.
    pump();
}

void ImageUploadQueue::retry(const QString &taskId)
{
    bool any = false;
    for (qsizetype row = 0; row < m_tasks.size(); ++row) {
        UploadTask &task = m_tasks[row];
        // Only failed tasks are requeued. Every row sharing the id is requeued, since ids are not
        // checked for uniqueness.
        if (task.input.taskId == taskId && task.status == QLatin1String(UPLOAD_TASK_FAILED)) {
            task.status = QString::fromLatin1(UPLOAD_TASK_QUEUED);
            task.error.reset();
            changed(row);
            any = true;
        }
    }
    if (any) {
        pump();
    }
}

void ImageUploadQueue::remove(const QString &taskId)
{
    removeWhere([&taskId](const UploadTask &task) { return task.input.taskId == taskId; });
}

void ImageUploadQueue::clearCompleted()
{
    removeWhere([](const UploadTask &task) { return task.status == QLatin1String(UPLOAD_TASK_SUCCESS); });
}

void ImageUploadQueue::removeWhere(const std::function<bool(const UploadTask &)> &predicate)
{
    bool any = false;
    // The loop walks backwards so that removing a row does not shift the rows still to be visited.
    // An uploading row can be removed; its later settle finds no row.
    for (qsizetype row = m_tasks.size() - 1; row >= 0; --row) {
        if (predicate(m_tasks.at(row))) {
            beginRemoveRows({}, int(row), int(row));
            m_tasks.removeAt(row);
            endRemoveRows();
            any = true;
        }
    }
    if (any) {
        emit countChanged();
        pump(); // a removed upload frees its slot
    }
}

void ImageUploadQueue::changed(qsizetype row)
{
    const QModelIndex at = index(int(row));
    emit dataChanged(at, at);
}

void ImageUploadQueue::pump()
{
    // Uploaders that settle at once, and slots connected to the model, may come back here.
    if (m_pumping) {
        // A nested request only sets the flag, so the outer loop runs once more instead of
        // re-entering startFreeSlots mid-iteration.
        m_pumpAgain = true;
        return;
    }
    m_pumping = true;
    do {
        m_pumpAgain = false;
        startFreeSlots();
    } while (m_pumpAgain);
    m_pumping = false;
}

void ImageUploadQueue::startFreeSlots()
{
    qsizetype uploading = 0;
    for (const UploadTask &task : std::as_const(m_tasks)) {
        uploading += task.status == QLatin1String(UPLOAD_TASK_UPLOADING) ? 1 : 0;
    }
    // With a limit of 2 and one upload running, one more task starts. Without a limit every queued
    // task starts.
    qsizetype free = m_limit ? *m_limit - uploading : std::numeric_limits<qsizetype>::max();
    QList<QPair<quint64, UploadTaskInput>> starting;
    for (qsizetype row = 0; row < m_tasks.size() && free > 0; ++row) {
        UploadTask &task = m_tasks[row];
        if (task.status != QLatin1String(UPLOAD_TASK_QUEUED)) {
            continue;
        }
        task.status = QString::fromLatin1(UPLOAD_TASK_UPLOADING);
        task.run = ++m_nextRun;
        // Starts are collected first and launched after the loop, because a start may settle at
        // once and model slots may then change m_tasks.
        starting.append({task.run, task.input});
        changed(row);
        --free;
    }
    for (const auto &[run, input] : std::as_const(starting)) {
        start(run, input);
    }
}

void ImageUploadQueue::start(quint64 run, UploadTaskInput input)
{
    // Everything is passed as parameters rather than captures, so the coroutine frame owns its
    // copies after the lambda object is gone.
    auto job = [](QPointer<ImageUploadQueue> self, UploadTaskFunction upload, quint64 run,
                   UploadTaskInput input) -> QCoro::Task<> {
        std::optional<UploadedFile> result;
        std::optional<ImageUploadError> error;
        try {
            result = co_await upload(std::move(input));
        } catch (...) {
            // Every failure becomes an ImageUploadError, so settle always receives either a result
            // or an error.
            error = toImageUploadError(std::current_exception());
        }
        // The pointer is null once the queue has been destroyed; the result is then discarded.
        if (self) {
            self->settle(run, std::move(result), std::move(error));
        }
    };
    kelo::startDetached(job(QPointer<ImageUploadQueue>(this), m_uploader, run, std::move(input)), nullptr);
}

void ImageUploadQueue::settle(quint64 run, std::optional<UploadedFile> result, std::optional<ImageUploadError> error)
{
    for (qsizetype row = 0; row < m_tasks.size(); ++row) {
        UploadTask &task = m_tasks[row];
        // Rows are matched by run number, not by task id, because ids may repeat.
        if (task.run != run) {
            continue;
        }
        // A row that is no longer uploading keeps its state and ignores the result.
        if (task.status != QLatin1String(UPLOAD_TASK_UPLOADING)) {
            return;
        }
        if (result) {
            task.status = QString::fromLatin1(UPLOAD_TASK_SUCCESS);
            task.result = std::move(result);
            task.error.reset();
        } else {
            task.status = QString::fromLatin1(UPLOAD_TASK_FAILED);
            task.error = std::move(error);
        }
        changed(row);
        // The settled task frees a slot for the next queued one.
        pump();
        return;
    }
    // The task was removed meanwhile: its result is dropped.
}

} // namespace kelo::messaging
