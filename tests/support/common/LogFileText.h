#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace brivane::test {

// Log files written by hand, the way the file sink writes them.
struct LogFileText {
    // One record: its header line's text and its body, after the sink's line marker.
    static QByteArray record(const char* header, const char* body) {
        return QByteArray("[Selvo-Logger] ") + header + " " + body + "\n";
    }

    static void write(const QString& path, const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(text);
    }
};

} // namespace brivane::test
