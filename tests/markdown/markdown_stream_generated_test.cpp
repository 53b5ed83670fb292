// Generated answers, streamed in generated frames: every frame must show what a one-shot render
// of the text so far shows. The seeds are fixed, so a failure names the case that shows it.
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include "AnswerGenerator.h"
#include "StreamComparison.h"
#include "markdown/MarkdownRenderer.h"

using brivane::markdown::MarkdownRenderer;
using brivane::test::AnswerGenerator;
using brivane::test::StreamComparison;

namespace {

constexpr unsigned kAnswersPerShard = 6;

void expectEveryFrameMatches(const QString& text, const std::vector<qsizetype>& cuts, int pageCharacters,
                             const std::string& label) {
    const StreamComparison::Result result = StreamComparison::stream(text, cuts, pageCharacters);
    ASSERT_FALSE(result.difference.has_value())
        << label << ", pages of " << pageCharacters << ", after " << result.difference->shown
        << " characters\nstreamed:\n"
        << result.difference->streamed << "\none-shot:\n"
        << result.difference->oneShot << "\ncase: " << StreamComparison::asSource(text, cuts);
}

// The frames a stream is cut into, as the fuzz target reads them: its input is the text with
// U+0001 wherever a frame ends.
std::pair<QString, std::vector<qsizetype>> framesOf(const QString& marked) {
    QString text;
    std::vector<qsizetype> cuts;
    for (const QChar c : marked) {
        if (c == QChar(1)) {
            cuts.push_back(text.size());
        } else {
            text += c;
        }
    }
    cuts.push_back(text.size());
    return {text, cuts};
}

class GeneratedAnswerTest : public testing::TestWithParam<unsigned> {};

} // namespace

TEST_P(GeneratedAnswerTest, EveryFrameEqualsTheOneShotRender) {
    for (unsigned seed = GetParam() * kAnswersPerShard; seed < (GetParam() + 1) * kAnswersPerShard; ++seed) {
        // GIVEN a generated answer of 1 to 7 KB and the frames a real stream cuts it into
        AnswerGenerator generator(seed);
        const QString text = generator.answer(1000 + static_cast<qsizetype>(seed % 7) * 1000);
        const std::vector<qsizetype> cuts = generator.frameCuts(text.size());
        // WHEN it streams in, on pages of the usual size or on small ones that every few blocks fill
        // THEN after every frame the pages read as the one-shot render of the text so far
        const int pageCharacters = seed % 3 == 0 ? 400 : MarkdownRenderer::kPageChars;
        expectEveryFrameMatches(text, cuts, pageCharacters, "seed " + std::to_string(seed));
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedAnswerTest, testing::Range(0U, 8U));

TEST(GeneratedAnswerTest, LongAnswersInBurstsEqualTheOneShotRender) {
    for (unsigned seed = 1000; seed < 1002; ++seed) {
        // GIVEN a generated answer of 12 KB, streamed in frames that are often bursts
        AnswerGenerator generator(seed);
        const QString text = generator.answer(12 * 1024);
        std::vector<qsizetype> cuts;
        for (const qsizetype cut : generator.frameCuts(text.size())) {
            if (cuts.empty() || cut - cuts.back() > 40 || cut == text.size()) {
                cuts.push_back(cut);
            }
        }
        // WHEN it streams in THEN every frame equals the one-shot render of the text so far
        expectEveryFrameMatches(text, cuts, MarkdownRenderer::kPageChars, "seed " + std::to_string(seed));
    }
}

// Replays every input kept in `folder` (the text with U+0001 where a frame ends): every frame must
// equal the one-shot render, on pages of both sizes.
void replayFolder(const char* folder) {
    const QDir dir(QString::fromUtf8(folder));
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const auto [text, cuts] = framesOf(QString::fromUtf8(file.readAll()));
        for (const int pageCharacters : {MarkdownRenderer::kPageChars, 64}) {
            expectEveryFrameMatches(text, cuts, pageCharacters, name.toStdString());
        }
    }
}

TEST(GeneratedAnswerTest, EveryInputTheFuzzerFoundStaysFixed) {
    // GIVEN every input the fuzz target or the generator found a fault with, and the shapes a
    // grammar of nested containers found (an empty quote line after a heading, a quote that opens
    // empty in an item, a label over two lines defined after its use, an empty code line right
    // after a table where a small page ends)
    // WHEN it streams in THEN every frame equals the one-shot render, on pages of both sizes, and
    // every block lies where the one-shot render puts it
    replayFolder(BRIVANE_TEST_SOURCE_DIR "/tests/fuzz/markdown_regressions");
}

// Short answers of containers nested line by line, many of them: where most of the kept inputs
// were found.
TEST(GeneratedAnswerTest, ShortAnswersOfNestedContainersEqualTheOneShotRender) {
    for (unsigned seed = 0; seed < 400; ++seed) {
        // GIVEN a short answer of containers nested line by line, and the frames of a real stream
        AnswerGenerator generator(seed);
        const QString text = generator.containerAnswer(200 + static_cast<qsizetype>(seed % 5) * 100);
        // WHEN it streams in THEN every frame equals the one-shot render of the text so far
        expectEveryFrameMatches(text, generator.frameCuts(text.size()),
                                seed % 3 == 0 ? 64 : MarkdownRenderer::kPageChars,
                                "seed " + std::to_string(seed));
    }
}
