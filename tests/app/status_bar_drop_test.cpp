#include "app/StatusBarDrop.h"

#include <QMimeData>
#include <QTextStream>
#include <QUrl>
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

using brivane::app::StatusBarDrop;

namespace {

const QString kHome = "/home/ada";

} // namespace

TEST(StatusBarDropTest, EachLineIsJudgedByThePatternOrAsAPath) {
    // GIVEN single lines with the item each should yield ("" for none)
    const struct {
        const char* line;
        const char* item;
    } cases[] = {
        {"https://brivane.example/archive", "https://brivane.example/archive"},
        {"  http://a.example/x?y=1  ", "http://a.example/x?y=1"},
        {"HTTPS://BRIVANE.EXAMPLE/PAGE", "HTTPS://BRIVANE.EXAMPLE/PAGE"}, // the pattern ignores case
        {"ftp://files.example", "ftp://files.example"},
        {"ftp://", ""},                         // a host character must follow "//"
        {"ftp://a", ""},                        // and one more character after it
        {"https://.example", ""},               // the first host character may not be a dot
        {"https://a.example/with space", ""},   // no blanks inside an address
        {"mailto:ada@example.com", ""},
        {"plain words on a line", ""},
        {"~/Pictures/shot.png", "/home/ada/Pictures/shot.png"},
        {"~", "/home/ada"},
        {"/etc/hosts", "/etc/hosts"},
        {"\t/tmp/x\r", "/tmp/x"},
        {"relative/path", ""},
        {"~nosuchuser-brivane/x", ""},          // an unknown user's tilde stays, so it is not absolute
        {"", ""},
    };
    for (const auto& c : cases) {
        // WHEN the line is judged
        const QString item = StatusBarDrop::itemFromLine(QString::fromUtf8(c.line), kHome);

        // THEN it yields the expected item
        EXPECT_EQ(item, QString::fromUtf8(c.item)) << c.line;
    }
}

TEST(StatusBarDropTest, ThreeLineTextFindsTheAddressAndTheHomePath) {
    // GIVEN a dropped text of a secure web address, plain words and a home path
    const QString text = "https://brivane.example/page\nsome plain words\n~/Documents/notes.txt";

    // WHEN its items are collected
    const QStringList items = StatusBarDrop::droppedItems(text, kHome);

    // THEN the address and the expanded path are found, in order
    EXPECT_EQ(items, (QStringList{"https://brivane.example/page", "/home/ada/Documents/notes.txt"}));
}

TEST(StatusBarDropTest, TildeOfANamedUserExpandsToTheirHome) {
    // GIVEN the current user's name and home folder from the user database
    const passwd* me = ::getpwuid(::getuid());
    ASSERT_NE(me, nullptr);
    const QString name = QString::fromLocal8Bit(me->pw_name);
    const QString home = QString::fromLocal8Bit(me->pw_dir);

    // WHEN "~name/file" is expanded
    const QString expanded = StatusBarDrop::expandTilde("~" + name + "/file", kHome);

    // THEN it lies in that user's home folder
    EXPECT_EQ(expanded, (home == "/" ? QString() : home) + "/file");
}

TEST(StatusBarDropTest, DropsAreAnsweredByTheirAddressesOrText) {
    // GIVEN a file dropped from the file manager, a text drop, a useless text and a picture alone
    QMimeData fileDrop;
    fileDrop.setUrls({QUrl::fromLocalFile("/home/ada/My Pictures/shot.png")});
    QMimeData textDrop;
    textDrop.setText("https://brivane.example\nwords");
    QMimeData uselessText;
    uselessText.setText("ftp://");
    QMimeData pictureOnly;
    pictureOnly.setData("image/png", QByteArray("\x89PNG", 4));

    // WHEN each is dropped
    QString printed;
    QTextStream out(&printed);
    const bool fileAccepted = StatusBarDrop::performDrop(fileDrop, out);
    const bool textAccepted = StatusBarDrop::performDrop(textDrop, out);
    const bool uselessAccepted = StatusBarDrop::performDrop(uselessText, out);
    const bool pictureAccepted = StatusBarDrop::performDrop(pictureOnly, out);

    // THEN the file (by its address) and the text are accepted and printed, the others refused quietly
    EXPECT_EQ(StatusBarDrop::items(fileDrop), QStringList{"file:///home/ada/My%20Pictures/shot.png"});
    EXPECT_TRUE(fileAccepted);
    EXPECT_TRUE(textAccepted);
    EXPECT_FALSE(uselessAccepted);
    EXPECT_FALSE(pictureAccepted);
    EXPECT_EQ(printed.count("Something was dragged\n"), 2);
    EXPECT_TRUE(printed.contains("text/uri-list"));
}
