#pragma once

#include "messaging/upload/AttachmentUploader.h"
#include "messaging/upload/ImageUploadError.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// A small queue of picture uploads with a limit on how many run at once (the screenshots of the
// personality reading use it). The tasks are a list model.
namespace kelo::messaging {

inline constexpr char UPLOAD_TASK_QUEUED[] = "queued";
inline constexpr char UPLOAD_TASK_UPLOADING[] = "uploading";
inline constexpr char UPLOAD_TASK_SUCCESS[] = "success";
inline constexpr char UPLOAD_TASK_FAILED[] = "failed";

struct UploadTaskInput {
    QString taskId;
    QString scene;
    QString fileUri;
    QString fileName;
    QString mimeType;
    bool enableCompression = true;
};

struct UploadTask {
    UploadTaskInput input;
    QString status; // "queued", "uploading", "success", "failed"
    std::optional<UploadedFile> result; // on success
    std::optional<ImageUploadError> error; // on failure
    quint64 run = 0; // which start of this task a result belongs to
};

// Uploads one task's file.
using UploadTaskFunction = std::function<QCoro::Task<UploadedFile>(UploadTaskInput)>;

struct ImageUploadQueueOptions {
    // Either the uploader whose uploadImageFile runs each task ...
    AttachmentUploader *uploadApi = nullptr;
    // ... or a custom function (wins when both are given).
    UploadTaskFunction uploader;
    // At most floor(concurrency) at once (at least 1) when it is a positive finite number; otherwise
    // no limit.
    std::optional<double> concurrency;
};

class ImageUploadQueue : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        TaskIdRole = Qt::UserRole + 1,
        SceneRole,
        FileUriRole,
        FileNameRole,
        MimeTypeRole,
        EnableCompressionRole,
        StatusRole,
        UrlRole,
        ObjectKeyRole,
        ErrorCodeRole,
        ErrorMessageRole,
    };

    // Throws std::invalid_argument when neither an uploader nor an upload API is given.
    explicit ImageUploadQueue(ImageUploadQueueOptions options, QObject *parent = nullptr);
    ~ImageUploadQueue() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<UploadTask> &tasks() const { return m_tasks; }
    std::optional<int> concurrency() const { return m_limit; }

    // Appends tasks as "queued" and starts as many as the limit allows.
    void enqueue(const UploadTaskInput &task);
    void enqueue(const QList<UploadTaskInput> &tasks);
    // A "failed" task goes back to "queued"; other states are left alone.
    Q_INVOKABLE void retry(const QString &taskId);
    // Deletes the task; a result that arrives for it later is dropped.
    Q_INVOKABLE void remove(const QString &taskId);
    // Deletes the "success" tasks.
    Q_INVOKABLE void clearCompleted();

signals:
    void countChanged();

private:
    void pump();
    void startFreeSlots();
    void start(quint64 run, UploadTaskInput input);
    void settle(quint64 run, std::optional<UploadedFile> result, std::optional<ImageUploadError> error);
    void removeWhere(const std::function<bool(const UploadTask &)> &predicate);
    void changed(qsizetype row);

    UploadTaskFunction m_uploader;
    std::optional<int> m_limit;
    QList<UploadTask> m_tasks;
    quint64 m_nextRun = 0;
    bool m_pumping = false;
    bool m_pumpAgain = false;
};

} // namespace kelo::messaging
