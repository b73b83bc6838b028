/*
 * Parses a multipart/form-data body into named parts by scanning for the "--boundary" delimiter
 * taken from the Content-Type header. Each part's header block is read for its name, file name and
 * content type. Its data runs up to the CRLF that comes before the next delimiter. Any structural
 * problem throws a 400 that names it, and callers then pick parts by name with findPart.
 */
#include "devserver/Multipart.h"

#include "devserver/ApiError.h"

namespace kelo::devserver {

namespace {
constexpr int kMaxParts = 32;

// Splits on ';' and compares keys exactly, ignoring case, so asking for "name" never picks up
// "filename". For `form-data; name="avatar"; filename="a.png"` it gives "avatar" and "a.png", with
// one pair of surrounding quotes removed. The result is empty when the key is absent.
QByteArray headerParam(const QByteArray &header, const QByteArray &name)
{
    for (const QByteArray &piece : header.split(';')) {
        const QByteArray p = piece.trimmed();
        const qsizetype eq = p.indexOf('=');
        if (eq <= 0 || p.left(eq).trimmed().toLower() != name)
            continue;
        QByteArray value = p.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

ApiError malformed(const QString &what)
{
    return ApiError::badRequest(QStringLiteral("Malformed multipart form: %1").arg(what));
}
} // namespace

QList<FormPart> parseMultipartForm(const QByteArray &contentTypeHeader, const QByteArray &body)
{
    if (!contentTypeHeader.trimmed().toLower().startsWith("multipart/form-data"))
        throw ApiError::badRequest(QStringLiteral("The upload must be a multipart/form-data form"));
    const QByteArray boundary = headerParam(contentTypeHeader, "boundary");
    if (boundary.isEmpty() || boundary.size() > 200)
        throw malformed(QStringLiteral("missing boundary"));
    const QByteArray delimiter = "--" + boundary;

    QList<FormPart> parts;
    // Anything before the first delimiter is skipped as preamble.
    qsizetype pos = body.indexOf(delimiter);
    if (pos < 0)
        throw malformed(QStringLiteral("no part"));
    while (true) {
        pos += delimiter.size();
        // A delimiter followed by "--" closes the form, and nothing after it is read.
        if (body.mid(pos, 2) == "--")
            break; // closing delimiter
        if (body.mid(pos, 2) != "\r\n")
            throw malformed(QStringLiteral("bad delimiter line"));
        pos += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        if (headEnd < 0)
            throw malformed(QStringLiteral("part without headers"));
        FormPart part;
        // Lines are split on LF and trimmed, which also drops the CR. Lines with no colon, lines
        // that start with one, and any other headers are ignored.
        for (const QByteArray &line : body.mid(pos, headEnd - pos).split('\n')) {
            const QByteArray l = line.trimmed();
            const qsizetype colon = l.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray key = l.left(colon).trimmed().toLower();
            const QByteArray value = l.mid(colon + 1).trimmed();
            if (key == "content-disposition") {
                part.name = QString::fromUtf8(headerParam(value, "name"));
                part.fileName = QString::fromUtf8(headerParam(value, "filename"));
            } else if (key == "content-type") {
                part.contentType = value;
            }
        }
        const qsizetype dataStart = headEnd + 4;
        // The CRLF before the next delimiter belongs to the delimiter, not to the data.
        const qsizetype next = body.indexOf("\r\n" + delimiter, dataStart);
        if (next < 0)
            throw malformed(QStringLiteral("unterminated part"));
        part.data = body.mid(dataStart, next - dataStart);
        if (part.name.isEmpty())
            throw malformed(QStringLiteral("part without a name"));
        parts.append(std::move(part));
        // The check runs after appending, so the 33rd part is what throws.
        if (parts.size() > kMaxParts)
            throw malformed(QStringLiteral("too many parts"));
        // Steps past the leading CRLF so that pos sits on the next delimiter, which the loop's
        // first step then skips.
        pos = next + 2;
    }
    return parts;
}

// Returns the first part with that name. The pointer points into parts and stays valid only while
// that list is unchanged.
const FormPart *findPart(const QList<FormPart> &parts, const QString &name)
{
    for (const FormPart &p : parts) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

} // namespace kelo::devserver
