// libFuzzer target for the Markdown stream renderer. The input is an answer with a 0x01 byte
// wherever a frame ends; after every frame the pages must show what a one-shot render of the text
// so far shows, on pages of the usual size and on small ones, and nothing may trip a sanitizer.
// Every input that fails goes into markdown_regressions/, which a test replays.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QByteArray>
#include <QGuiApplication>
#include <QString>

#include "StreamComparison.h"

using brivane::test::StreamComparison;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fonts and the palette come from the application; it lives as long as the process.
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString text;
    std::vector<qsizetype> cuts;
    for (const QByteArray& frame : input.split('\x01')) {
        text += QString::fromUtf8(frame);
        cuts.push_back(text.size());
    }
    for (const int pageCharacters : {brivane::markdown::MarkdownRenderer::kPageChars, 64}) {
        const StreamComparison::Result result = StreamComparison::stream(text, cuts, pageCharacters);
        if (result.difference) {
            std::fprintf(stderr, "pages of %d differ after %lld characters\nstreamed:\n%s\none-shot:\n%s\n",
                         pageCharacters, static_cast<long long>(result.difference->shown),
                         result.difference->streamed.c_str(), result.difference->oneShot.c_str());
            std::abort();
        }
    }
    return 0;
}
