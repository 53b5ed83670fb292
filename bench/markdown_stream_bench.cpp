// Streams a Markdown answer into a document in 4-byte pieces, as the chat stream delivers it,
// and compares the main-thread time of the incremental renderer with re-rendering the whole
// text for every piece (our renderer, and QTextDocument::setMarkdown).
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include <QApplication>
#include <QString>
#include <QTextDocument>

#include "capture/MarkdownRenderer.h"
#include "capture/MarkdownStreamRenderer.h"

using brivane::capture::MarkdownRenderer;
using brivane::capture::MarkdownStreamRenderer;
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

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);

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
        "\nGoal: at 100 KB the incremental renderer takes at least 10x less than the naive re-render.\n");
    return 0;
}
