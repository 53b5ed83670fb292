// The log window's content: every record in the ring's order from the current file, one row each,
// and "Open logs directory" opening the Documents folder.
#include "WindowControllerDoubles.h"
#include "app/AppWindow.h"
#include "app/LogRecordDelegate.h"
#include "app/LogRecordLayout.h"
#include "app/LogViewer.h"
#include "app/LogViewerModel.h"
#include "app/WindowController.h"
#include "brivane/logger/FileLoggerManager.h"
#include "brivane/logger/MemorySettingsStore.h"
#include "brivane/logger/sinks/FileSink.h"
#include "platform/AppPaths.h"
#include "support/EventLoopWait.h"
#include "support/LogFileText.h"
#include "ui/BusyIndicator.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

using brivane::app::AppWindow;
using brivane::app::LogRecordDelegate;
using brivane::app::LogRecordLayout;
using brivane::app::LogViewer;
using brivane::app::LogViewerModel;
using brivane::app::WindowController;
using brivane::logger::FileLoggerEnvironment;
using brivane::logger::FileLoggerManager;
using brivane::logger::FileSink;
using brivane::logger::LogClock;
using brivane::logger::MemorySettingsStore;
using brivane::test::LogFileText;
using brivane::test::processEventsUntil;

// Waits until the view has read its records.
void waitUntilLoaded(const LogViewer& view) {
    ASSERT_TRUE(processEventsUntil([&] { return !view.model().isLoading(); }))
        << "the records were never read";
}

FileSink fileSinkAt(const QString& documents, int currentLogFileNumber) {
    auto settings = std::make_shared<MemorySettingsStore>();
    settings->setInteger(FileLoggerManager::kCurrentLogFileNumberKey, currentLogFileNumber);
    settings->setInteger(FileLoggerManager::kNumOfLogFilesKey, 4);
    settings->setDate(FileLoggerManager::kDateOfLastLogKey, LogClock::system()->now());
    return FileSink(std::make_shared<FileLoggerManager>(
        FileLoggerEnvironment{settings, documents.toStdString(), LogClock::system()}));
}

TEST(LogViewerTest, RowsComeFromTheCurrentFileThenAroundTheRing) {
    // GIVEN four log files, the current file number 2, and two equal records in one file
    QTemporaryDir documents;
    ASSERT_TRUE(QDir().mkpath(documents.path() + "/logs"));
    const QString logs = documents.path() + "/logs/";
    LogFileText::write(logs + "0.log", LogFileText::record("[INFO 2024-01-03 10:00:00]", "zero"));
    LogFileText::write(logs + "1.log", LogFileText::record("[INFO 2024-01-04 10:00:00]", "one"));
    LogFileText::write(logs + "2.log", LogFileText::record("[ERROR 2024-01-05 10:00:00]", "two") +
                                           LogFileText::record("[ERROR 2024-01-05 10:00:00]", "two"));
    LogFileText::write(logs + "3.log",
                       LogFileText::record("[INFO 2024-01-02 10:00:00]", "three\nsecond line"));
    const FileSink fileSink = fileSinkAt(documents.path(), 2);

    // WHEN the log view is made and shown, and has read the files
    LogViewer view(fileSink);
    view.resize(500, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    waitUntilLoaded(view);

    // THEN the list shows 2.log (both equal records), then 3.log, 0.log and 1.log
    QAbstractItemModel* model = view.listView()->model();
    ASSERT_EQ(model->rowCount(), 5);
    std::vector<std::string> bodies;
    for (int row = 0; row < model->rowCount(); ++row) {
        bodies.push_back(model->index(row, 0).data(LogViewerModel::BodyRole).toString().toStdString());
    }
    EXPECT_EQ(bodies,
              (std::vector<std::string>{"two\n", "two\n", "three\nsecond line\n", "zero\n", "one\n"}));
    EXPECT_EQ(model->index(2, 0).data(LogViewerModel::HeaderRole).toString(), "[INFO 2024-01-02 10:00:00]");
    // AND the first row is laid out at the top
    EXPECT_EQ(view.listView()->indexAt(QPoint(5, 5)).row(), 0);
}

// The text each line of a wrapped text shows.
std::vector<QString> lineTexts(const QString& text, const std::vector<LogRecordLayout::Line>& lines) {
    std::vector<QString> texts;
    for (const auto& line : lines) {
        texts.push_back(text.mid(line.start, line.length));
    }
    return texts;
}

TEST(LogRecordLayoutTest, LinesBreakAtLineFeedsAndSpacesAndNeverLoseText) {
    const LogRecordLayout layout{QFont(), QFont()};
    const QFontMetricsF metrics{QFont()};
    const QString words = "LoginView.cpp - signIn() - line 153: attempt 7 ended after a lookup of the stored "
                          "session and a refresh that the server refused with an error";
    const QString longWord = QString(300, QLatin1Char('x'));
    const QString mixed = QString::fromUtf8("Grüße 👋 aus Köln — 東京 und zurück, ") + words;

    // GIVEN texts with line feeds, long lines, a word wider than any line and characters beyond Latin-1
    for (const QString& text : {words, longWord, mixed, QString("first\n\n  indented third")}) {
        for (qreal width : {40.0, 120.0, 333.0, 470.0, 2000.0}) {
            SCOPED_TRACE(text.left(20).toStdString() + " at " + std::to_string(width));
            // WHEN the body is broken into lines
            const auto lines = layout.bodyLines(text + "\n", width);
            // THEN the lines follow each other, each ends at a line feed or a break, and together
            // they hold every character of the text but the line feeds
            ASSERT_FALSE(lines.empty());
            QString joined;
            qsizetype expectedStart = 0;
            for (const auto& line : lines) {
                ASSERT_GE(line.start, expectedStart);
                joined += text.mid(expectedStart, line.start + line.length - expectedStart).remove('\n');
                expectedStart = line.start + line.length;
                // AND each line fits the width (a single character wider than the line stands alone)
                const QString shown = text.mid(line.start, line.length).trimmed();
                if (shown.size() > 2) {
                    EXPECT_LE(metrics.horizontalAdvance(shown), width + 1.0) << shown.toStdString();
                }
            }
            EXPECT_EQ(joined, QString(text).remove('\n'));
        }
    }
}

TEST(LogRecordLayoutTest, BodyIsShownAsItIs) {
    const LogRecordLayout layout{QFont(), QFont()};
    struct Case {
        QString body;
        std::vector<QString> lines;
    };
    const std::vector<Case> cases{
        {"one line\n", {"one line"}},
        {"three\nsecond line\n", {"three", "second line"}},
        {"kept\n\nblank line between\n", {"kept", "", "blank line between"}},
        {"no closing line feed", {"no closing line feed"}},
        {"\n", {""}},
    };
    for (const Case& c : cases) {
        // WHEN a body is broken at a width wide enough for every line
        // THEN every inner line feed starts a line and the closing one adds none
        EXPECT_EQ(lineTexts(c.body, layout.bodyLines(c.body, 5000)), c.lines) << c.body.toStdString();
    }
}

TEST(LogViewerTest, EveryRowShowsItsWholeRecordWrappedToTheListWidth) {
    // GIVEN a short record and one whose message is far longer than the window is wide
    QString longBody;
    for (int i = 0; i < 40; ++i) {
        longBody += QString("word%1 ").arg(i);
    }
    longBody += "the end\n";
    std::vector<brivane::logger::LogFileRecord> records{
        {"[INFO 2024-01-02 03:04:05]", "short\n"},
        {"[ERROR 2024-01-02 03:04:06]", longBody.toStdString()},
        {"[INFO 2024-01-02 03:04:07]", "a\nb\nc\n"},
    };
    LogViewer view(new LogViewerModel(records));
    view.resize(500, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QListView* list = view.listView();
    const auto* delegate = qobject_cast<LogRecordDelegate*>(list->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const LogRecordLayout& layout = delegate->rowLayout(list->font());

    // WHEN the rows are laid out
    const auto rowHeight = [&](int row) { return list->visualRect(list->model()->index(row, 0)).height(); };
    const int width = list->viewport()->width();

    // THEN each row is as high as its header and all of its body lines at the list's width
    for (int row = 0; row < 3; ++row) {
        const auto& record = records[static_cast<std::size_t>(row)];
        EXPECT_EQ(rowHeight(row), layout.rowHeight(QString::fromStdString(record.header),
                                                   QString::fromStdString(record.body), width))
            << row;
    }
    EXPECT_GT(layout.bodyLines(longBody, LogRecordLayout::textWidth(width)).size(), 2U);
    EXPECT_GT(rowHeight(1), rowHeight(0));
    EXPECT_GT(rowHeight(2), rowHeight(0));
    // AND the rows follow each other without overlapping
    EXPECT_GE(list->visualRect(list->model()->index(1, 0)).top(),
              list->visualRect(list->model()->index(0, 0)).bottom());

    // WHEN the window gets narrower
    const int before = rowHeight(1);
    view.resize(250, 600);
    QCoreApplication::processEvents();
    list->doItemsLayout();

    // THEN the long record wraps to more lines
    EXPECT_GT(rowHeight(1), before);
}

TEST(LogViewerTest, CtrlCCopiesTheSelectedRecordsAsTheFileHoldsThem) {
    // GIVEN a log file with three records, one of them of two lines
    QTemporaryDir documents;
    ASSERT_TRUE(QDir().mkpath(documents.path() + "/logs"));
    const QByteArray first = LogFileText::record("[INFO 2024-01-03 10:00:00]", "zero");
    const QByteArray second = LogFileText::record("[ERROR 2024-01-03 10:00:01]", "one\n  with a detail line");
    const QByteArray third = LogFileText::record("[INFO 2024-01-03 10:00:02]", "two");
    LogFileText::write(documents.path() + "/logs/0.log", first + second + third);
    const FileSink fileSink = fileSinkAt(documents.path(), 0);
    LogViewer view(fileSink);
    view.resize(500, 600);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    waitUntilLoaded(view);
    QListView* list = view.listView();
    list->setFocus();

    // WHEN the third and the first row are selected (in that order) and Ctrl+C is pressed
    QGuiApplication::clipboard()->clear();
    list->selectionModel()->select(list->model()->index(2, 0), QItemSelectionModel::Select);
    list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::Select);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);

    // THEN the clipboard holds both records, in the file's order, byte for byte
    EXPECT_EQ(QGuiApplication::clipboard()->text().toUtf8(), first + third);
    // AND a record of several lines is copied whole
    list->selectionModel()->clearSelection();
    list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::Select);
    EXPECT_EQ(view.selectedText().toUtf8(), second);
}

TEST(LogViewerTest, NoLogFilesShowAnEmptyListAboveTheButton) {
    // GIVEN a Documents folder without logs
    QTemporaryDir documents;
    const FileSink fileSink = fileSinkAt(documents.path(), 0);

    // WHEN the view is made and has looked for the files
    LogViewer view(fileSink);
    waitUntilLoaded(view);

    // THEN the list is empty and the button is there
    EXPECT_EQ(view.listView()->model()->rowCount(), 0);
    EXPECT_FALSE(view.leftOutNote()->isVisibleTo(&view));
    EXPECT_EQ(view.openLogsDirectoryButton()->text(), "Open logs directory");
}

TEST(LogViewerTest, OpenLogsDirectoryOpensTheDocumentsFolder) {
    // GIVEN the view with a recording opener
    LogViewer view(new LogViewerModel(std::vector<brivane::logger::LogFileRecord>{}));
    std::vector<QUrl> opened;
    view.setUrlOpener([&](const QUrl& url) { opened.push_back(url); });

    // WHEN the button is clicked
    QTest::mouseClick(view.openLogsDirectoryButton(), Qt::LeftButton);

    // THEN the Documents folder opens, not the log folder inside it
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(brivane::platform::AppPaths::documentsDirectory()));
    EXPECT_FALSE(opened[0].path().endsWith("/logs"));
}

TEST(LogViewerTest, EveryOpenLogsMakesOneMoreWindow) {
    // GIVEN the window controller
    brivane::test::WindowControllerDoubles doubles;
    WindowController controller{doubles.parts()};

    // WHEN the log window is asked for twice
    QPointer<AppWindow> first = controller.showLogsWindow();
    QPointer<AppWindow> second = controller.showLogsWindow();

    // THEN two titled 500 x 600 windows are open, each with its log view
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.data(), second.data());
    EXPECT_EQ(first->size(), QSize(500, 600));
    EXPECT_NE(first->findChild<LogViewer*>(), nullptr);
    EXPECT_TRUE(first->isVisible() && second->isVisible());
    // AND a closed one is freed
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    delete second;
}

// A reader the test holds until it lets it go, and that notes where it ran.
struct HeldReader {
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::thread::id thread;
    std::atomic<bool> sawCancel{false};

    LogViewerModel::Reader reader(brivane::logger::LogFileRecords result) {
        return [this, result = std::make_shared<brivane::logger::LogFileRecords>(std::move(result))](
                   const std::atomic<bool>& cancelled) {
            thread = std::this_thread::get_id();
            started.set_value();
            released.wait();
            sawCancel = cancelled.load();
            return std::move(*result);
        };
    }
};

// A ring of two files in a Documents folder, read as the file sink reads it.
brivane::logger::LogFileRecords twoRecords(const QString& documents) {
    QDir().mkpath(documents + "/logs");
    LogFileText::write(documents + "/logs/0.log",
                       LogFileText::record("[INFO 2024-01-03 10:00:00]", "zero") +
                           LogFileText::record("[INFO 2024-01-03 10:00:01]", "one"));
    return fileSinkAt(documents, 0).fileLoggerManager()->readRecords();
}

TEST(LogViewerTest, TheWindowShowsAtOnceWithABusyIndicatorWhileTheFilesAreReadOffTheMainThread) {
    // GIVEN a reader that takes as long as the test wants
    QTemporaryDir documents;
    HeldReader held;
    auto started = held.started.get_future();

    // WHEN the view is made and shown
    LogViewer view(new LogViewerModel(held.reader(twoRecords(documents.path()))));
    view.resize(500, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_EQ(started.wait_for(std::chrono::seconds(10)), std::future_status::ready);

    // THEN it is on screen with a turning busy indicator over an empty list, and still answers
    EXPECT_TRUE(view.model().isLoading());
    EXPECT_EQ(view.listView()->model()->rowCount(), 0);
    EXPECT_TRUE(view.busyIndicator()->isVisible());
    EXPECT_TRUE(view.busyIndicator()->isSpinning());
    EXPECT_TRUE(view.listView()->geometry().contains(view.busyIndicator()->geometry()));
    std::vector<QUrl> opened;
    view.setUrlOpener([&](const QUrl& url) { opened.push_back(url); });
    QTest::mouseClick(view.openLogsDirectoryButton(), Qt::LeftButton);
    EXPECT_EQ(opened.size(), 1U);
    // AND the files are read on another thread than the window's
    EXPECT_NE(held.thread, std::this_thread::get_id());

    // WHEN the read ends
    held.release.set_value();
    waitUntilLoaded(view);

    // THEN the rows are there and the indicator is gone
    EXPECT_EQ(view.listView()->model()->rowCount(), 2);
    EXPECT_FALSE(view.busyIndicator()->isVisible());
    EXPECT_FALSE(view.leftOutNote()->isVisible());
}

TEST(LogViewerTest, AWindowClosedWhileItReadsStopsTheReadAndItsResultIsDropped) {
    // GIVEN a view whose files are still being read
    QTemporaryDir documents;
    HeldReader held;
    auto started = held.started.get_future();
    auto view = std::make_unique<LogViewer>(new LogViewerModel(held.reader(twoRecords(documents.path()))));
    view->show();
    ASSERT_EQ(started.wait_for(std::chrono::seconds(10)), std::future_status::ready);

    // WHEN the window goes away before the read ends, and the read then ends
    view.reset();
    held.release.set_value();
    QThreadPool::globalInstance()->waitForDone(10000);
    QCoreApplication::processEvents();

    // THEN the reader was told to stop, and its result reached nothing (no crash, nothing leaked)
    EXPECT_TRUE(held.sawCancel.load());
}

TEST(LogViewerTest, ARingLargerThanTheLimitKeepsItsNewestRecordsAndSaysHowMuchIsLeftOut) {
    // GIVEN a ring at file 1 whose files hold 40 records of about 1 KB each: 1.log today's, 0.log
    // yesterday's, the others older
    QTemporaryDir documents;
    ASSERT_TRUE(QDir().mkpath(documents.path() + "/logs"));
    const QByteArray filler(1000, 'x');
    for (int file = 0; file < 4; ++file) {
        QByteArray text;
        for (int i = 0; i < 10; ++i) {
            const QByteArray body = QByteArray::number(file) + "-" + QByteArray::number(i) + " " + filler;
            text += LogFileText::record("[INFO 2024-01-03 10:00:00]", body.constData());
        }
        LogFileText::write(documents.path() + QString("/logs/%1.log").arg(file), text);
    }
    const FileSink fileSink = fileSinkAt(documents.path(), 1);

    // WHEN the log window holds at most 15 KB of text
    LogViewer view(new LogViewerModel(fileSink, nullptr, 15000));
    view.resize(500, 600);
    view.show();
    waitUntilLoaded(view);

    // THEN it shows today's records and the newest of yesterday's, whole, in the ring's order
    QAbstractItemModel* model = view.listView()->model();
    std::vector<std::string> firstWords;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString body = model->index(row, 0).data(LogViewerModel::BodyRole).toString();
        EXPECT_TRUE(body.endsWith(QString(filler) + "\n")) << row;
        firstWords.push_back(body.section(' ', 0, 0).toStdString());
    }
    EXPECT_EQ(firstWords, (std::vector<std::string>{"1-0", "1-1", "1-2", "1-3", "1-4", "1-5", "1-6", "1-7",
                                                    "1-8", "1-9", "0-6", "0-7", "0-8", "0-9"}));
    // AND it says how much older text it left out
    EXPECT_GT(view.model().leftOutBytes(), 20000U);
    EXPECT_TRUE(view.leftOutNote()->isVisible());
    EXPECT_TRUE(view.leftOutNote()->text().contains("are not shown"))
        << view.leftOutNote()->text().toStdString();
}

// Pixels of `image` that differ from its most common colour.
int inkPixels(const QImage& image) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    int most = 0;
    for (int count : counts) {
        most = std::max(most, count);
    }
    return image.width() * image.height() - most;
}

TEST(LogViewerTest, AVeryTallRecordIsDrawnToItsEndOrCutWithANoteAndCopiedWhole) {
    // GIVEN a one-line record of 3.2 MB, made of words, between two short ones
    QString words;
    while (words.size() < 3'200'000) {
        words += QString("word%1 ").arg(words.size());
    }
    const std::vector<brivane::logger::LogFileRecord> records{
        {"[INFO 2024-01-02 03:04:05]", "before\n"},
        {"[ERROR 2024-01-02 03:04:06]", words.toStdString() + "\n"},
        {"[INFO 2024-01-02 03:04:07]", "after\n"},
    };
    LogViewer view(new LogViewerModel(records));
    view.resize(500, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QListView* list = view.listView();
    list->doItemsLayout();
    QCoreApplication::processEvents();

    // WHEN the list is scrolled down to the row after the tall one
    list->scrollTo(list->model()->index(2, 0), QAbstractItemView::PositionAtBottom);
    QCoreApplication::processEvents();
    const QRect after = list->visualRect(list->model()->index(2, 0));
    ASSERT_TRUE(after.top() > 60 && after.bottom() < list->viewport()->height() + 5) << after.top();

    // THEN the tall row's last part, just above it, is drawn: text, not an empty stretch
    const QImage end =
        list->viewport()->grab(QRect(0, after.top() - 60, list->viewport()->width(), 60)).toImage();
    EXPECT_GT(inkPixels(end), 50);
    // AND a row drawn short of its end says how much it leaves out
    const auto* delegate = qobject_cast<LogRecordDelegate*>(list->itemDelegate());
    const LogRecordLayout& layout = delegate->rowLayout(list->font());
    const qreal width = LogRecordLayout::textWidth(list->viewport()->width());
    const auto body = layout.shownBody(words + "\n", width, 1);
    if (body.hiddenCharacters > 0) {
        EXPECT_LE(list->visualRect(list->model()->index(1, 0)).height(), LogRecordLayout::kMaxRowHeight);
        EXPECT_LT(body.hiddenCharacters, words.size());
        EXPECT_TRUE(LogRecordLayout::hiddenNote(body.hiddenCharacters).contains("Ctrl+C"));
    }

    // WHEN that record is copied
    list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    view.copySelection();

    // THEN the clipboard holds all of it
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "[Selvo-Logger] [ERROR 2024-01-02 03:04:06] " + words + "\n");
}

namespace {

// A paint device that keeps the texts drawn on it, with their fonts and baselines, and draws
// nothing else: what a row says, read back as text.
class TextRecordingDevice final : public QPaintDevice {
  public:
    struct Drawn {
        QString text;
        QPointF baseline;
        QFont font;
    };

    explicit TextRecordingDevice(QSize size) : size_(size) {}
    ~TextRecordingDevice() override = default;

    QPaintEngine* paintEngine() const override { return &engine_; }
    const std::vector<Drawn>& drawn() const { return engine_.drawn; }

  protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

  private:
    struct Engine final : QPaintEngine {
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override {
            drawn.push_back({item.text(), at, item.font()});
        }
        Type type() const override { return QPaintEngine::User; }
        std::vector<Drawn> drawn;
    };

    QSize size_;
    mutable Engine engine_;
};

} // namespace

TEST(LogViewerTest, TheNoteOfATallRecordWrapsAndShowsWholeAtEveryWidth) {
    // GIVEN a record too tall to draw whole (3.2 MB of words on one line)
    QString words;
    while (words.size() < 3'200'000) {
        words += QString("word%1 ").arg(words.size());
    }
    LogViewerModel model(std::vector<brivane::logger::LogFileRecord>{
        {"[ERROR 2024-01-02 03:04:06]", words.toStdString() + "\n"}});
    LogRecordDelegate delegate;
    const QModelIndex tall = model.index(0);

    // WHEN its row is drawn at window widths from narrow to wide
    for (int width : {140, 260, 480, 700, 1100, 1900}) {
        SCOPED_TRACE("row width " + std::to_string(width));
        QStyleOptionViewItem option;
        option.font = QApplication::font();
        option.palette = QApplication::palette();
        option.rect = QRect(0, 0, width, 0);
        option.rect.setHeight(delegate.sizeHint(option, tall).height());
        ASSERT_LE(option.rect.height(), LogRecordLayout::kMaxRowHeight);
        TextRecordingDevice device(option.rect.size());
        {
            QPainter painter(&device);
            delegate.paint(&painter, option, tall);
        }

        // THEN the note (the italic lines) says, whole, how much is left out and that Ctrl+C
        // copies it
        QStringList noteLines;
        const QFontMetricsF metrics([&] {
            QFont italic = option.font;
            italic.setItalic(true);
            return italic;
        }());
        for (const auto& drawn : device.drawn()) {
            if (!drawn.font.italic()) {
                continue;
            }
            noteLines << drawn.text.trimmed();
            // AND each of its lines fits the row and lies inside it
            EXPECT_LE(metrics.horizontalAdvance(drawn.text.trimmed()),
                      LogRecordLayout::textWidth(width) + 1.0)
                << drawn.text.toStdString();
            EXPECT_LE(drawn.baseline.y() + metrics.descent(), option.rect.bottom() + 1.0);
        }
        const QString note = noteLines.join(' ');
        EXPECT_TRUE(note.startsWith(QString::fromUtf8("… "))) << note.toStdString();
        EXPECT_TRUE(note.endsWith("more characters of this record are not shown; Ctrl+C copies it whole."))
            << note.toStdString();
        EXPECT_FALSE(note.contains(QString::fromUtf8("…;"))) << note.toStdString();
        EXPECT_FALSE(note.endsWith(QString::fromUtf8("…"))) << note.toStdString();
    }
}

TEST(LogViewerTest, CtrlCInAFreshWindowCopiesTheCurrentRow) {
    // GIVEN a fresh log window over a file of two records, nothing selected
    QTemporaryDir documents;
    ASSERT_TRUE(QDir().mkpath(documents.path() + "/logs"));
    const QByteArray first = LogFileText::record("[INFO 2024-01-03 10:00:00]", "zero");
    LogFileText::write(documents.path() + "/logs/0.log",
                       first + LogFileText::record("[INFO 2024-01-03 10:00:01]", "one"));
    const FileSink fileSink = fileSinkAt(documents.path(), 0);
    LogViewer view(fileSink);
    view.resize(500, 600);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    waitUntilLoaded(view);
    view.listView()->setFocus();
    ASSERT_TRUE(view.listView()->selectionModel()->selectedIndexes().isEmpty());

    // WHEN Ctrl+C is pressed
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(view.listView(), Qt::Key_C, Qt::ControlModifier);

    // THEN the row drawn as current, the first, is copied
    EXPECT_EQ(view.listView()->currentIndex().row(), 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toUtf8(), first);
}

} // namespace
