// Streams a Markdown answer into a document in 4-byte pieces, as the chat stream delivers it,
// and compares the main-thread time of the incremental renderer with re-rendering the whole
// text for every piece (our renderer, and QTextDocument::setMarkdown).
// Then streams answers of one hostile shape each in 16-byte pieces, one frame per piece, and
// prints the total main-thread time, the worst single frame and how the total grows from 64 KB to
// 1 MB. The machine is shared, so after a warm-up each size runs twice, in turn: the total is the
// lower one, the worst frame the worse one. The worst frame is given as it took and as the main
// thread's own CPU time: on a shared machine a frame may wait for the CPU far longer than it works.
// `--shapes [shape]` runs only that part (or one shape of it).
// `--pace [shape [64k]]` replays every shape at a real service's pace instead: tokens of 3 to 4
// characters at 60 tokens/s, frames as the stream renderer's own frame rule times them, on a
// simulated clock (nothing sleeps: the clock moves by the time each frame took). It prints the
// main thread's busy share of the stream's time and the worst frame for 64 KB, and the cost per
// frame of the last 64 KB of a 1 MB answer against its first 64 KB (the part in between is
// streamed in large pieces); `64k` stops after the 64 KB.
// `--completion` times the end of an answer of 64 KB, 1 MB and 4 MB in the answer view: its scroll
// bar switched on.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>

#include <time.h>
#include <vector>

#include <QApplication>
#include <QString>
#include <QTextDocument>

#include "markdown/MarkdownRenderer.h"
#include "markdown/MarkdownStreamRenderer.h"
#include "markdown/MarkdownView.h"
#include "markdown/ParagraphFlow.h"

using brivane::markdown::MarkdownRenderer;
using brivane::markdown::MarkdownStreamRenderer;
using brivane::markdown::MarkdownView;
using brivane::markdown::ParagraphFlow;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPieceSize = 4;
constexpr int kTextWidth = 384; // the answer view's width
constexpr int kNaiveSamples = 120;

// A typical answer: headings, paragraphs with inline styles, lists, code with blank lines, a table.
QString answerOfSize(qsizetype bytes) {
    QString text;
    for (int n = 1; text.size() < bytes; ++n) {
        text += QStringLiteral(
                    "## Step %1: configure the service\n\n"
                    "Open the file and change the **timeout** to `%1s`. See the *manual* at "
                    "[the docs](https://example.com/docs/%1) for the other options.\n\n"
                    "- check the log output\n- restart the service\n  - on every node\n  - one at a time\n\n"
                    "1. build\n2. test\n3. deploy\n\n"
                    "```python\ndef retry(call, attempts=%1):\n    for _ in range(attempts):\n\n"
                    "        if call():\n            return True\n    return False\n```\n\n"
                    "| Option | Default | Meaning |\n|--------|:-------:|--------:|\n"
                    "| timeout | %1 | seconds |\n| retries | 3 | count |\n\n"
                    "> Note: changes apply after a restart.\n\n")
                    .arg(n);
    }
    return text.left(bytes);
}

std::vector<QString> piecesOf(const QString& text) {
    std::vector<QString> pieces;
    for (qsizetype at = 0; at < text.size(); at += kPieceSize) {
        pieces.push_back(text.mid(at, kPieceSize));
    }
    return pieces;
}

// CPU time of this thread: a frame whose wall time is much longer waited for the CPU.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double secondsSince(Clock::time_point begin) {
    return std::chrono::duration<double>(Clock::now() - begin).count();
}

// Every piece appended and shown at once (no frame coalescing: the worst case), then laid out
// as the view does to learn its height.
double streamIncrementally(const std::vector<QString>& pieces) {
    QTextDocument document;
    document.setTextWidth(kTextWidth);
    MarkdownStreamRenderer stream(&document);
    const auto begin = Clock::now();
    for (const QString& piece : pieces) {
        stream.append(piece);
        stream.flush();
        (void)document.size();
    }
    return secondsSince(begin);
}

// Re-renders the whole text received so far for every piece. Timed for every step-th piece
// only and scaled by step: the full run would take hours.
double streamNaively(const QString& text, size_t pieceCount, size_t step,
                     const std::function<void(const QString&, QTextDocument&)>& render) {
    QTextDocument document;
    document.setTextWidth(kTextWidth);
    double sampled = 0;
    for (size_t piece = step - 1; piece < pieceCount; piece += step) {
        const QString received = text.left(static_cast<qsizetype>((piece + 1) * kPieceSize));
        const auto begin = Clock::now();
        render(received, document);
        (void)document.size();
        sampled += secondsSince(begin);
    }
    return sampled * static_cast<double>(step);
}

constexpr int kShapePieceSize = 16;
// Frames longer than BRIVANE_BENCH_SLOW_FRAMES milliseconds are named, with their place.
const double kSlowFrame = qEnvironmentVariableIntValue("BRIVANE_BENCH_SLOW_FRAMES") / 1000.0;
constexpr double kShapeBudgetSeconds = 120.0; // a shape still streaming then is reported as unfinished

QString shapeOfSize(const char* shape, qsizetype bytes) {
    QString text;
    if (std::strcmp(shape, "table") == 0) {
        text = QStringLiteral("| Name | Value | Note |\n|---|---:|---|\n");
        for (int n = 1; text.size() < bytes; ++n) {
            text += QStringLiteral("| row %1 | %2 | some *note* text |\n").arg(n).arg(n * 7);
        }
    } else if (std::strcmp(shape, "paragraph") == 0) {
        for (int n = 1; text.size() < bytes; ++n) {
            text += QStringLiteral("Word%1 and **bold** text with `code` in one long paragraph. ").arg(n);
        }
    } else if (std::strcmp(shape, "token") == 0) {
        static const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
        for (qsizetype i = 0; i < bytes; ++i) {
            text += alphabet[i % alphabet.size()];
        }
    } else if (std::strcmp(shape, "list") == 0) {
        for (int n = 1; text.size() < bytes; ++n) {
            text += QStringLiteral("- item %1 with some *text*\n").arg(n);
        }
    } else if (std::strcmp(shape, "numbered") == 0) {
        for (int n = 1; text.size() < bytes; ++n) {
            text += QStringLiteral("%1. item %1 with some *text*\n").arg(n);
        }
    } else if (std::strcmp(shape, "quote") == 0) {
        // Paragraphs of a few lines in one quote.
        for (int n = 1; text.size() < bytes; ++n) {
            text += QStringLiteral("> Line %1 of a quoted answer with some words.\n").arg(n);
            if (n % 6 == 0) {
                text += QStringLiteral(">\n");
            }
        }
    } else if (std::strcmp(shape, "quoteline") == 0) {
        // One paragraph of many lines in one quote.
        for (int n = 1; text.size() < bytes; ++n) {
            text += QStringLiteral("> Line %1 of a quoted answer with some words.\n").arg(n);
        }
    } else if (std::strcmp(shape, "onelinequote") == 0) {
        // One paragraph of one long line in one quote, as a model writes a quoted passage.
        text = QStringLiteral("> ");
        for (int n = 1; text.size() < bytes; ++n) {
            text += QStringLiteral("Word %1 of a quoted answer on one line. ").arg(n);
        }
    } else if (std::strcmp(shape, "itempara") == 0) {
        // One paragraph of many lines in the second item of a list.
        text = QStringLiteral("- first item\n- ");
        for (int n = 1; text.size() < bytes; ++n) {
            text += QStringLiteral("Line %1 of a long item with some words.\n  ").arg(n);
        }
    } else if (std::strcmp(shape, "itemtable") == 0) {
        // A table in a list item.
        text = QStringLiteral("- first item\n- the table:\n\n  | Name | Value | Note |\n  |---|---:|---|\n");
        for (int n = 1; text.size() < bytes; ++n) {
            text += QStringLiteral("  | row %1 | %2 | some *note* text |\n").arg(n).arg(n * 7);
        }
    } else if (std::strcmp(shape, "quotetable") == 0) {
        // A table in a quote.
        text = QStringLiteral("> The table:\n>\n> | Name | Value | Note |\n> |---|---:|---|\n");
        for (int n = 1; text.size() < bytes; ++n) {
            text += QStringLiteral("> | row %1 | %2 | some *note* text |\n").arg(n).arg(n * 7);
        }
    } else if (std::strcmp(shape, "quotequote") == 0) {
        // Paragraphs of a few lines in a quote in a quote.
        for (int n = 1; text.size() < bytes; ++n) {
            text += QStringLiteral("> > Line %1 of a quoted answer with some words.\n").arg(n);
            if (n % 6 == 0) {
                text += QStringLiteral("> >\n");
            }
        }
    } else if (std::strcmp(shape, "quotelaterline") == 0) {
        // A quoted paragraph whose second line is one long line.
        text = QStringLiteral("> The first line of the quote.\n> ");
        for (int n = 1; text.size() < bytes; ++n) {
            text += QStringLiteral("Word %1 of a quoted answer on one line. ").arg(n);
        }
    } else if (std::strcmp(shape, "nesteditem") == 0) {
        // One paragraph of many lines in an item of a list in a list item.
        text = QStringLiteral("- first item\n  - ");
        for (int n = 1; text.size() < bytes; ++n) {
            text += QStringLiteral("Line %1 of a long item with some words.\n    ").arg(n);
        }
    } else if (std::strcmp(shape, "cyrillic") == 0) {
        for (int n = 1; text.size() < bytes; ++n) {
            text += QStringLiteral("Значение параметра %1 вычисляется из предыдущего. ").arg(n);
        }
    } else if (std::strcmp(shape, "cjk") == 0) {
        for (int n = 1; text.size() < bytes; ++n) {
            text += QStringLiteral("第%1项的值由前一项计算得出。").arg(n);
        }
    } else if (std::strcmp(shape, "digits") == 0) {
        for (qsizetype i = 0; text.size() < bytes; ++i) {
            text += QChar(u'0' + static_cast<char16_t>(i % 10));
        }
    } else if (std::strcmp(shape, "base64") == 0) {
        static const QString alphabet =
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
        for (qsizetype i = 0; text.size() < bytes; ++i) {
            text += alphabet[(i * 7) % alphabet.size()];
        }
    } else if (std::strcmp(shape, "url") == 0) {
        text = QStringLiteral("See https://example.com/");
        for (int n = 1; text.size() < bytes; ++n) {
            text += QStringLiteral("segment-%1/").arg(n);
        }
    } else if (std::strcmp(shape, "html") == 0) {
        text = QStringLiteral("<div>\n");
        for (int n = 1; text.size() < bytes; ++n) {
            text += QStringLiteral("<p>Line %1 of an HTML block</p>\n").arg(n);
        }
    } else if (std::strcmp(shape, "star") == 0 || std::strcmp(shape, "nostar") == 0) {
        // One paragraph; "star" has one unpaired '*' early on, which nothing ever closes.
        text = std::strcmp(shape, "star") == 0 ? QStringLiteral("Compute 2 * 3 first. ")
                                               : QStringLiteral("Compute it first. ");
        for (int n = 1; text.size() < bytes; ++n) {
            text += QStringLiteral("The value of item %1 comes from the one before it. ").arg(n);
        }
    } else { // fence after fence, no blank lines between them
        for (int n = 1; text.size() < bytes; ++n) {
            text += QStringLiteral("```\nblock %1 line one\nline two\n```\n").arg(n);
        }
    }
    return text.left(bytes);
}

struct ShapeRun {
    double total = 0;
    double worstFrame = 0;
    double worstCpu = 0; // the main thread's own time in its most costly frame
    double shownFraction = 1;
    double firstPart = 0; // time of the frames of the first and of the last 64 KB
    double lastPart = 0;
};

constexpr qsizetype kPartBytes = 64 * 1024;

// One frame per piece: the piece is appended, rendered and laid out as the view would paint it.
ShapeRun streamShape(const QString& text) {
    QTextDocument document;
    document.setTextWidth(kTextWidth);
    document.setDocumentMargin(0);
    MarkdownStreamRenderer stream(&document);
    // As in the view: pages have no margins of their own, later pages are as wide as the first,
    // and only pages whose text changed are laid out.
    std::vector<QTextDocument*> changed;
    const auto watch = [&changed](QTextDocument* page) {
        QObject::connect(page, &QTextDocument::contentsChanged,
                         [&changed, page] { changed.push_back(page); });
    };
    watch(&document);
    QObject::connect(&stream, &MarkdownStreamRenderer::pageAdded, [&](QTextDocument* page) {
        page->setTextWidth(kTextWidth);
        watch(page);
    });
    QObject::connect(&stream, &MarkdownStreamRenderer::pagesRemoving, [&](int count) {
        const std::vector<QTextDocument*>& pages = stream.pages();
        std::erase_if(changed, [&](QTextDocument* page) {
            return std::find(pages.begin() + count, pages.end(), page) != pages.end();
        });
    });
    ShapeRun run;
    for (qsizetype at = 0; at < text.size(); at += kShapePieceSize) {
        const auto begin = Clock::now();
        const double cpuBegin = threadSeconds();
        stream.append(QStringView(text).mid(at, kShapePieceSize));
        stream.flush();
        std::sort(changed.begin(), changed.end());
        changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
        for (QTextDocument* page : changed) {
            (void)page->size();
        }
        changed.clear();
        const double frame = secondsSince(begin);
        const double cpu = threadSeconds() - cpuBegin;
        if (kSlowFrame > 0 && frame > kSlowFrame) {
            std::printf("slow frame: %.1f ms (%.1f ms on the CPU) at %lld characters, %zu pages\n",
                        frame * 1000, cpu * 1000, static_cast<long long>(at), stream.pages().size());
        }
        run.worstCpu = std::max(run.worstCpu, cpu);
        run.total += frame;
        if (at < kPartBytes) {
            run.firstPart += frame;
        }
        if (at >= text.size() - kPartBytes) {
            run.lastPart += frame;
        }
        run.worstFrame = std::max(run.worstFrame, frame);
        if (run.total > kShapeBudgetSeconds) {
            run.shownFraction = static_cast<double>(at + kShapePieceSize) / static_cast<double>(text.size());
            break;
        }
    }
    return run;
}

// Keeps the lower total and the worse frame of two runs of the same text.
ShapeRun bothRuns(const ShapeRun& first, const ShapeRun& second) {
    ShapeRun result;
    result.total = std::min(first.total, second.total);
    result.worstFrame = std::max(first.worstFrame, second.worstFrame);
    result.worstCpu = std::max(first.worstCpu, second.worstCpu);
    result.shownFraction = std::min(first.shownFraction, second.shownFraction);
    const ShapeRun& lower = first.total <= second.total ? first : second;
    result.firstPart = lower.firstPart;
    result.lastPart = lower.lastPart;
    return result;
}

// `only`: one shape's name, or none for all of them.
void benchShapes(const char* only) {
    std::printf("Hostile shapes in %d-byte pieces, one frame per piece (render and layout); of two runs\n"
                "of each size the lower total and the worse frame.\n",
                kShapePieceSize);
    std::printf("%-10s %10s %12s %10s %13s %8s %9s %14s\n", "shape", "64 KB s", "64 KB worst", "1 MB s",
                "1 MB worst", "1MB/64KB", "last/1st", "1 MB worst CPU");
    for (const char* shape : {"table", "paragraph", "token", "fences", "list"}) {
        if (only != nullptr && std::strcmp(only, shape) != 0) {
            continue;
        }
        const QString smallText = shapeOfSize(shape, 64 * 1024);
        const QString largeText = shapeOfSize(shape, 1024 * 1024);
        (void)streamShape(shapeOfSize(shape, 16 * 1024)); // fonts, caches and the heap warmed up
        const ShapeRun firstSmall = streamShape(smallText);
        const ShapeRun firstLarge = streamShape(largeText);
        const ShapeRun small = bothRuns(firstSmall, streamShape(smallText));
        const ShapeRun large = bothRuns(firstLarge, streamShape(largeText));
        // The 1 MB run's last 64 KB against its first: how a frame's cost grows with the answer.
        std::printf("%-10s %10.2f %9.1f ms %10.2f %10.1f ms %7.1fx %8.2fx %11.1f ms\n", shape, small.total,
                    small.worstFrame * 1000, large.total, large.worstFrame * 1000, large.total / small.total,
                    large.lastPart / large.firstPart, large.worstCpu * 1000);
        for (const auto& [name, run] : {std::pair{"64 KB", small}, std::pair{"1 MB", large}}) {
            if (run.shownFraction < 1) {
                std::printf("%-10s unfinished: %s only %.0f%% shown after %.0f s\n", "", name,
                            run.shownFraction * 100, kShapeBudgetSeconds);
            }
        }
        std::fflush(stdout);
    }
    std::printf(
        "\nGoals: worst frame under 50 ms for every shape at 64 KB; 1 MB takes at most 16x the time of 64 KB"
        " (linear,\nso the last 64 KB of 1 MB cost what the first did: last/1st about 1).\n");
}

constexpr double kTokensPerSecond = 60;

// One stream at a real pace on a simulated clock. Tokens of 3 or 4 characters arrive 1/60 s apart
// (or as soon as the main thread is free again, when a frame ran over); the first token after a
// frame starts the frame timer with the renderer's own interval, and the frame runs when it is due
// (append, render and layout are timed for real and move the clock).
class PacedStream {
  public:
    PacedStream() : stream_(&document_) {
        document_.setTextWidth(kTextWidth);
        document_.setDocumentMargin(0);
        watch(&document_);
        QObject::connect(&stream_, &MarkdownStreamRenderer::pageAdded, [this](QTextDocument* page) {
            page->setTextWidth(kTextWidth);
            watch(page);
        });
        QObject::connect(&stream_, &MarkdownStreamRenderer::pagesRemoving, [this](int count) {
            const std::vector<QTextDocument*>& pages = stream_.pages();
            std::erase_if(changed_, [&](QTextDocument* page) {
                return std::find(pages.begin() + count, pages.end(), page) != pages.end();
            });
        });
        // As in the view: the pages whose text changed are laid out when a frame is rendered.
        QObject::connect(&stream_, &MarkdownStreamRenderer::rendered, [this] {
            std::sort(changed_.begin(), changed_.end());
            changed_.erase(std::unique(changed_.begin(), changed_.end()), changed_.end());
            for (QTextDocument* page : changed_) {
                if (const auto flow = flows_.find(page); flow != flows_.end()) {
                    flow->second->update();
                }
                (void)page->size();
            }
            changed_.clear();
        });
    }

    struct Part {
        double busy = 0;    // main-thread time
        double elapsed = 0; // stream time
        double worst = 0;
        double worstCpu = 0; // the main thread's own time in its most costly frame
        int frames = 0;
    };

    // Streams `text` from `from` to `to` at the real pace.
    Part paced(const QString& text, qsizetype from, qsizetype to) {
        Part part;
        const double start = now_;
        double nextToken = now_;
        bool frameTimer = false; // started, and its frame not run yet
        double frameDue = 0;
        qsizetype at = from;
        while (at < to || frameTimer) {
            if (frameTimer && (at >= to || frameDue <= nextToken)) {
                now_ = std::max(now_, frameDue);
                const auto begin = Clock::now();
                const double cpuBegin = threadSeconds();
                stream_.flush();
                const double frame = secondsSince(begin);
                const double cpu = threadSeconds() - cpuBegin;
                if (kSlowFrame > 0 && frame > kSlowFrame) {
                    std::printf("slow frame: %.1f ms (%.1f ms on the CPU) at %lld characters, %zu pages\n",
                                frame * 1000, cpu * 1000, static_cast<long long>(at), stream_.pages().size());
                }
                part.worstCpu = std::max(part.worstCpu, cpu);
                now_ += frame;
                part.busy += frame;
                part.worst = std::max(part.worst, frame);
                ++part.frames;
                frameTimer = false;
                continue;
            }
            now_ = std::max(now_, nextToken);
            const qsizetype size = std::min<qsizetype>(tokenSize_(random_), to - at);
            const auto begin = Clock::now();
            stream_.append(QStringView(text).mid(at, size));
            const double append = secondsSince(begin);
            now_ += append;
            part.busy += append;
            at += size;
            nextToken += 1.0 / kTokensPerSecond;
            if (!frameTimer) {
                frameTimer = true;
                frameDue = now_ + stream_.frameInterval() / 1000.0;
            }
        }
        part.elapsed = now_ - start;
        return part;
    }

    // Streams `text` from `from` to `to` in large pieces, one frame each, as fast as it goes.
    void fastForward(const QString& text, qsizetype from, qsizetype to) {
        for (qsizetype at = from; at < to; at += 2048) {
            stream_.append(QStringView(text).mid(at, std::min<qsizetype>(2048, to - at)));
            stream_.flush();
        }
    }

  private:
    // As a page of the view: its long paragraphs are joined to read as one when it is laid out.
    void watch(QTextDocument* page) {
        QObject::connect(page, &QTextDocument::contentsChanged, [this, page] { changed_.push_back(page); });
        flows_[page] = new ParagraphFlow(page, page); // a later page may take a deleted page's address
    }

    QTextDocument document_;
    MarkdownStreamRenderer stream_;
    std::vector<QTextDocument*> changed_;
    std::map<QTextDocument*, ParagraphFlow*> flows_;
    std::mt19937 random_{2026};
    std::uniform_int_distribution<int> tokenSize_{3, 4};
    double now_ = 0;
};

constexpr const char* kPacedShapes[] = {
    "table",     "paragraph",  "token",      "fences",         "list",      "numbered",
    "quote",     "quoteline",  "itempara",   "onelinequote",   "cyrillic",  "cjk",
    "digits",    "base64",     "url",        "html",           "star",      "nostar",
    "itemtable", "quotetable", "quotequote", "quotelaterline", "nesteditem"};

void benchPace(const char* only, bool smallOnly) {
    std::printf("Every shape at %g tokens/s of 3-4 characters, frames by the renderer's own rule, on a\n"
                "simulated clock. 64 KB: main-thread time against the stream's time, and the worst frame;\n"
                "1 MB: milliseconds per frame of its first and last 64 KB; the worst frame's own CPU time.\n",
                kTokensPerSecond);
    std::printf("%-14s %9s %9s %7s %10s %12s %12s %8s %10s %14s\n", "shape", "busy s", "stream s", "share",
                "worst ms", "first ms/fr", "last ms/fr", "last/1st", "1MB worst", "worst CPU ms");
    for (const char* shape : kPacedShapes) {
        if (only != nullptr && std::strcmp(only, shape) != 0) {
            continue;
        }
        const QString text = shapeOfSize(shape, 1024 * 1024);
        const qsizetype part = 64 * 1024;
        PacedStream stream;
        const PacedStream::Part first = stream.paced(text, 0, part);
        if (smallOnly) {
            std::printf("%-14s %9.1f %9.1f %6.0f%% %10.1f %12s %12s %8s %10s %14.1f\n", shape, first.busy,
                        first.elapsed, 100 * first.busy / first.elapsed, first.worst * 1000, "-", "-", "-",
                        "-", first.worstCpu * 1000);
            std::fflush(stdout);
            continue;
        }
        stream.fastForward(text, part, text.size() - part);
        const PacedStream::Part last = stream.paced(text, text.size() - part, text.size());
        const double firstPerFrame = first.busy / std::max(1, first.frames) * 1000;
        const double lastPerFrame = last.busy / std::max(1, last.frames) * 1000;
        std::printf("%-14s %9.1f %9.1f %6.0f%% %10.1f %12.2f %12.2f %7.2fx %10.1f %14.1f\n", shape,
                    first.busy, first.elapsed, 100 * first.busy / first.elapsed, first.worst * 1000,
                    firstPerFrame, lastPerFrame, lastPerFrame / firstPerFrame, last.worst * 1000,
                    std::max(first.worstCpu, last.worstCpu) * 1000);
        std::fflush(stdout);
    }
    std::printf(
        "\nGoals: busy share at most 25%% and every frame under 50 ms at 64 KB; the last 64 KB of 1 MB\n"
        "cost no more per frame than the first (last/1st about 1).\n");
}
// The end of an answer: the view has shown the whole answer without its scroll bar, as while it
// streams, and then switches the bar on, as the answer view does at completion. Timed: the
// switch and everything it sets off until the event loop is idle, and the content height read
// after it (which lays out whatever the switch left to lay out).
void benchCompletion() {
    std::printf("Completing an answer: the scroll bar switched on once the whole answer is shown.\n");
    std::printf("%-14s %8s %14s\n", "answer", "pages", "completion ms");
    for (const qsizetype bytes : {qsizetype(64 * 1024), qsizetype(1024 * 1024), qsizetype(4 * 1024 * 1024)}) {
        MarkdownView view;
        view.resize(kTextWidth + 2 * MarkdownView::kMargin, 600);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.show();
        const QString text = answerOfSize(bytes);
        for (qsizetype at = 0; at < text.size(); at += MarkdownStreamRenderer::kMaxBytesPerFrame) {
            view.appendMarkdown(QStringView(text).mid(at, MarkdownStreamRenderer::kMaxBytesPerFrame));
            view.flushMarkdown();
        }
        (void)view.contentHeight();
        QApplication::processEvents();
        const auto begin = Clock::now();
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        QApplication::processEvents();
        (void)view.contentHeight();
        const double completion = secondsSince(begin);
        std::printf("%-14lld %8d %14.1f\n", static_cast<long long>(bytes), view.pageCount(),
                    completion * 1000);
        std::fflush(stdout);
    }
    std::printf(
        "\nGoal: completing costs no more than one frame (under 50 ms) whatever the answer's length.\n");
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--pace") == 0) {
        benchPace(argc > 2 ? argv[2] : nullptr, argc > 3 && std::strcmp(argv[3], "64k") == 0);
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--completion") == 0) {
        benchCompletion();
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--shapes") == 0) {
        benchShapes(argc > 2 ? argv[2] : nullptr);
        return 0;
    }

    std::printf("Markdown answer streamed in %d-byte pieces, each piece rendered and laid out at once.\n",
                kPieceSize);
    std::printf("Naive baselines re-render the whole received text for every piece; they are timed for\n"
                "every k-th piece only (%d samples spread over the stream) and scaled by k.\n\n",
                kNaiveSamples);
    std::printf("%-7s %7s %4s %13s %16s %19s %11s %15s\n", "answer", "pieces", "k", "incremental s",
                "naive ours s (~)", "naive setMarkdown s", "ours/incr", "setMarkdown/incr");
    for (const qsizetype bytes : {qsizetype(20 * 1024), qsizetype(100 * 1024)}) {
        const QString text = answerOfSize(bytes);
        const std::vector<QString> pieces = piecesOf(text);
        const size_t step = std::max<size_t>(1, pieces.size() / kNaiveSamples);
        const double incremental = streamIncrementally(pieces);
        const double naiveOurs =
            streamNaively(text, pieces.size(), step,
                          [](const QString& t, QTextDocument& d) { MarkdownRenderer::render(t, d); });
        const double naiveQt = streamNaively(text, pieces.size(), step,
                                             [](const QString& t, QTextDocument& d) { d.setMarkdown(t); });
        std::printf("%-7s %7zu %4zu %13.3f %16.2f %19.2f %10.1fx %14.1fx\n",
                    bytes == 20 * 1024 ? "20 KB" : "100 KB", pieces.size(), step, incremental, naiveOurs,
                    naiveQt, naiveOurs / incremental, naiveQt / incremental);
    }
    std::printf(
        "\nGoal: at 100 KB the incremental renderer takes at least 10x less than the naive re-render.\n\n");
    benchShapes(nullptr);
    return 0;
}
