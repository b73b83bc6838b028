#pragma once

#include "features/zizu/SpaceZizuController.h"
#include "messaging/upload/ImageUploadQueue.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace kelo::zizu {

inline constexpr int ZIZU_MAX_PICK = 9;
inline constexpr int ZIZU_UPLOAD_CONCURRENCY = 3;

// The screenshots for a reading: each picked file becomes an upload task ("shot-1", "shot-2"...)
// in a queue that runs three at once; failed tasks stay until retried or removed. Ready means at
// least three uploaded and none still waiting or uploading. QML makes one per picker:
//   ScreenshotPickerController { services: ZizuServices }
class ScreenshotPickerController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kelo::zizu::ZizuServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(QAbstractItemModel *tasks READ tasks NOTIFY servicesChanged)
    Q_PROPERTY(int uploadedCount READ uploadedCount NOTIFY changed)
    Q_PROPERTY(bool uploading READ uploading NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)

public:
    // `upload` sends one file; tests give a scripted one.
    explicit ScreenshotPickerController(messaging::UploadTaskFunction upload, QObject *parent = nullptr);
    // For QML: the upload comes from `services`.
    explicit ScreenshotPickerController(QObject *parent = nullptr);
    ~ScreenshotPickerController() override;

    ZizuServices *services() const { return m_services; }
    void setServices(ZizuServices *services);

    QAbstractItemModel *tasks() const;
    int uploadedCount() const;
    bool uploading() const;
    bool ready() const;

    // Adds the first nine of the picked files (local files only; others are skipped). The number
    // of files that could not be read as local files, for the picker's alert.
    Q_INVOKABLE int addFiles(const QList<QUrl> &files);
    Q_INVOKABLE void retry(const QString &taskId);
    Q_INVOKABLE void remove(const QString &taskId);
    // Removes every screenshot (late uploads are dropped).
    Q_INVOKABLE void clear();
    // The uploaded screenshots' addresses, in task order.
    Q_INVOKABLE QStringList uploadedUrls() const;

signals:
    void servicesChanged();
    void changed();

private:
    void attach(messaging::UploadTaskFunction upload);

    QPointer<ZizuServices> m_services;
    std::unique_ptr<messaging::ImageUploadQueue> m_queue;
    int m_nextShot = 1;
};

} // namespace kelo::zizu
