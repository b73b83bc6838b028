#pragma once

#include <QQuickImageProvider>

#include <memory>

// "image://octo/...": the composed octopus and part thumbnails for QML, from the shared cache.
//   image://octo/o/<costume value, URI-encoded>   the dressed octopus at the requested size
//                                                 (default 96 wide, 7/6 as high)
//   image://octo/t/<part id>                      a part's square thumbnail (default 64)
namespace kelo::chat {

class OctopusCache;

inline constexpr char OCTOPUS_IMAGE_PROVIDER[] = "octo";

class OctopusImageProvider final : public QQuickImageProvider {
public:
    explicit OctopusImageProvider(std::shared_ptr<OctopusCache> cache);

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    std::shared_ptr<OctopusCache> m_cache;
};

} // namespace kelo::chat
