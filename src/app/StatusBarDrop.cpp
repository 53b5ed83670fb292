/*
 * Turns drag-and-drop data into a list of items, each a web address or an absolute path, and
 * answers a drop on a text stream. items prefers the drop's URLs, fully encoded. Otherwise it
 * splits the text into lines and keeps each line that itemFromLine accepts: a line matching the
 * web address pattern is kept trimmed, and any other line is tilde-expanded and kept only when it
 * is absolute. performDrop uses items only to decide whether to print the drop's formats.
 */
#include "app/StatusBarDrop.h"

#include <QDir>
#include <QMimeData>
#include <QRegularExpression>
#include <QTextStream>
#include <QUrl>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace brivane::app {

namespace {

const QRegularExpression& webAddressPattern() {
    static const QRegularExpression pattern(QStringLiteral(R"(^(https?|ftp)://[^\s/$.?#].[^\s]*$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QString homeOfUser(const QString& name) {
    const QByteArray user = name.toLocal8Bit();
    // sysconf returns -1 when the system sets no limit; 16384 bytes are used then. A failed or
    // empty lookup gives an empty home, which leaves the path unchanged.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwnam_r(user.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir) {
        return {};
    }
    return QString::fromLocal8Bit(found->pw_dir);
}

} // namespace

QString StatusBarDrop::expandTilde(const QString& path, const QString& homeDirectory) {
    if (!path.startsWith(QLatin1Char('~'))) {
        return path;
    }
    // For "~name/docs": slash is 5, user is "name" and rest is "/docs". For "~/x": user is empty,
    // so homeDirectory is used. For "~": there is no slash, user and rest are both empty, and the
    // result is the home folder alone.
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    const QString rest = slash < 0 ? QString() : path.mid(slash);
    const QString home = user.isEmpty() ? homeDirectory : homeOfUser(user);
    // Unknown user or empty homeDirectory: the path keeps its tilde, so itemFromLine rejects it as
    // not absolute.
    if (home.isEmpty()) {
        return path;
    }
    // The home folder's own closing slash would double the one of the rest.
    QString base = home;
    // A lone "/" is kept: home "/home/u/" with rest "/x" gives "/home/u/x", and home "/" with rest
    // "/x" gives "/x".
    while (base.size() > 1 && base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return rest.isEmpty() ? base : (base == QLatin1String("/") ? rest : base + rest);
}

QString StatusBarDrop::itemFromLine(const QString& line, const QString& homeDirectory) {
    const QString trimmed = line.trimmed();
    // An invalid pattern sends every line through the path rule alone.
    if (webAddressPattern().isValid() && webAddressPattern().match(trimmed).hasMatch()) {
        return trimmed;
    }
    const QString expanded = expandTilde(trimmed, homeDirectory);
    // Relative paths and plain words give an empty string, which droppedItems skips.
    return expanded.startsWith(QLatin1Char('/')) ? expanded : QString();
}

QStringList StatusBarDrop::droppedItems(const QString& text, const QString& homeDirectory) {
    QStringList items;
    // Lines are split on '\n' only; the '\r' of a CRLF line is removed by trimmed(), and blank
    // lines give no item.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString item = itemFromLine(line, homeDirectory);
        if (!item.isEmpty()) {
            items.append(item);
        }
    }
    return items;
}

QStringList StatusBarDrop::droppedItems(const QString& text) {
    return droppedItems(text, QDir::homePath());
}

QStringList StatusBarDrop::items(const QMimeData& data) {
    // Once URLs are present, the text is ignored entirely, even when every URL is invalid and the
    // list ends up empty.
    if (data.hasUrls()) {
        QStringList items;
        for (const QUrl& url : data.urls()) {
            if (url.isValid() && !url.isEmpty()) {
                items.append(url.toString(QUrl::FullyEncoded));
            }
        }
        return items;
    }
    if (data.hasText()) {
        return droppedItems(data.text());
    }
    return {};
}

bool StatusBarDrop::performDrop(const QMimeData& data, QTextStream& out) {
    // The items are computed only to test for emptiness; the output lists the drop's formats, not
    // its items.
    if (items(data).isEmpty()) {
        return false;
    }
    out << "Something was dragged\n";
    out << "Drop formats: " << data.formats().join(QStringLiteral(", ")) << '\n';
    out.flush();
    return true;
}

bool StatusBarDrop::performDrop(const QMimeData& data) {
    // The other overload flushes, so the lines reach stdout before this returns.
    QTextStream out(stdout);
    return performDrop(data, out);
}

} // namespace brivane::app
