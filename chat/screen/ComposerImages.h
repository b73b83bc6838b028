#pragma once

#include "messaging/MessageUploader.h"
#include "messaging/chat/ChatController.h"
#include "messaging/send/ChatSender.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace kelo::messaging {
template <typename T> class SharedTask;
} // namespace kelo::messaging

namespace kelo::chat {

inline constexpr int MAX_COMPOSER_IMAGES = 3;

inline constexpr char COMPOSER_IMAGE_UPLOADING[] = "uploading";
inline constexpr char COMPOSER_IMAGE_READY[] = "ready";
inline constexpr char COMPOSER_IMAGE_FAILED[] = "failed";

// The composer's images: at most three, each uploading from the moment it is added so that it is
// ready by the time the user sends. Follows its chat controller's conversation: a switch empties the
// list and results that arrive for the conversation left are ignored.
class ComposerImages : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kelo::messaging::ChatController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(int count READ count NOTIFY imagesChanged)
    Q_PROPERTY(int remainingSlots READ remainingSlots NOTIFY imagesChanged)
    Q_PROPERTY(bool hasUploading READ hasUploading NOTIFY imagesChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1, // the entry's client message id
        LocalUriRole, // the picked file
        WidthRole, // the picked size fitted into the upload pixel budget
        HeightRole,
        StatusRole, // "uploading", "ready" or "failed"
    };
    Q_ENUM(Role)

    explicit ComposerImages(QObject *parent = nullptr);
    ~ComposerImages() override;

    messaging::ChatController *controller() const { return m_controller; }
    void setController(messaging::ChatController *controller);
    // Uploads through `uploader` for `conversationId` (tests; QML uses the controller's).
    void setUploader(messaging::MessageUploader *uploader, const QString &conversationId);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_entries.size()); }
    int remainingSlots() const;
    bool hasUploading() const;

    // Takes as many as fit in the free slots (the rest are dropped) and starts their uploads; how
    // many were taken.
    int addAssets(const QList<messaging::PickedImage> &assets);
    // Forgets an entry and its upload; a late result for it changes nothing.
    Q_INVOKABLE void removeImage(const QString &id);
    // Uploads a failed entry again.
    Q_INVOKABLE void retryUpload(const QString &id);
    // Every entry uploaded, in list order: failed ones are uploaded again and running ones awaited.
    // Nothing when any of them failed or the conversation changed meanwhile.
    QCoro::Task<std::optional<QList<messaging::ComposerImage>>> ensureAllUploaded();
    Q_INVOKABLE void clear();

    // Image files picked, pasted or dropped (`source` "album", "paste" or "drop"): the first that
    // fit are measured and added. {added, limited (some did not fit), failed (a file could not be
    // decoded: nothing was added)}. Reports "chat_image_pick" when some were added.
    Q_INVOKABLE QVariantMap addFiles(const QList<QUrl> &files, const QString &source);
    // The image files a paste from the clipboard would bring (pictures are written to files
    // first); empty when the clipboard holds no image.
    Q_INVOKABLE QList<QUrl> clipboardImageFiles();
    // The image files among dropped addresses.
    Q_INVOKABLE QList<QUrl> imageFiles(const QList<QUrl> &urls) const;

signals:
    void controllerChanged();
    void imagesChanged();

private:
    struct Entry {
        QString id;
        messaging::PickedImage asset;
        int width = 0;
        int height = 0;
        QString status;
        std::optional<messaging::UploadedImage> remote;
        std::shared_ptr<messaging::SharedTask<messaging::UploadedImage>> upload;
    };

    messaging::MessageUploader *uploader() const;
    QString conversationId() const;
    qsizetype indexOf(const QString &id) const;
    void startUpload(qsizetype row);
    void changed(qsizetype row);
    void reset();
    static QCoro::Task<> watchUpload(QPointer<ComposerImages> self, quint64 generation, QString id,
        std::shared_ptr<messaging::SharedTask<messaging::UploadedImage>> upload);

    QPointer<messaging::ChatController> m_controller;
    messaging::MessageUploader *m_uploader = nullptr;
    QString m_conversationId;
    QList<Entry> m_entries;
    quint64 m_generation = 0;
    QTemporaryDir m_pasteDir;
};

} // namespace kelo::chat
