#pragma once

#include <QString>
#include <QStringList>

class QMimeData;
class QTextStream;

namespace brivane::app {

// What a drop on the tray item yields, and how it is answered.
//
// Tray icons on Linux (the StatusNotifierItem and XEmbed protocols) receive no drag and drop, so
// nothing calls this from the tray itself; it keeps the drop rules in one tested place for any
// window that does accept drops.
class StatusBarDrop {
public:
    // The lines of a dropped text that are web addresses (http, https, ftp; any case) or, after
    // expanding a leading tilde, absolute paths; trimmed (and expanded), in order.
    static QStringList droppedItems(const QString& text, const QString& homeDirectory);
    static QStringList droppedItems(const QString& text);

    // One line's item, or an empty string when the line is neither.
    static QString itemFromLine(const QString& line, const QString& homeDirectory);

    // "~" and "~/..." become the home folder; "~name/..." becomes that user's home folder when the
    // user exists. Anything else is returned as it is.
    static QString expandTilde(const QString& path, const QString& homeDirectory);

    // The items of a drop: its addresses (file or web) when it carries any, else the items of its
    // text; none for anything else.
    static QStringList items(const QMimeData& data);

    // Answers a drop: with at least one item, prints "Something was dragged" and the drop's formats
    // and answers true; otherwise prints nothing and answers false.
    static bool performDrop(const QMimeData& data, QTextStream& out);
    static bool performDrop(const QMimeData& data);
};

} // namespace brivane::app
