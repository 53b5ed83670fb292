#pragma once

#include <algorithm>
#include <random>
#include <vector>

#include <QString>
#include <QStringList>

namespace brivane::test {

// Realistic chat answers in Markdown, made from a small grammar of the blocks a chat model writes
// (paragraph lines, headings, tables with and without a line right before them, lists that nest
// and turn loose, numbered lists, quotes, long paragraphs in a quote or a list item, fences, HTML,
// rules, blank lines or none between blocks, containers nested line by line with tabs and empty
// lines, references used before their definitions, CRLF line ends), in every script and with the
// tokens that stress a renderer (digits, addresses, base64, unpaired emphasis), and the frames a
// real stream cuts them into: mostly tokens of a few characters, sometimes a burst of a network
// read or of a slow frame before. The same seed gives the same answer and cuts.
class AnswerGenerator {
  public:
    explicit AnswerGenerator(unsigned seed) : random_(seed) {}

    // An answer of at least `characters` characters (it ends with a whole block).
    QString answer(qsizetype characters) {
        QString text;
        while (text.size() < characters) {
            text += block();
            text += pick({{6, u"\n\n"}, {2, u"\n"}, {1, u"\n\n\n"}, {1, u"\n \n"}});
        }
        // A definition turns the uses of its reference before it into links: sometimes it comes last.
        if (chance(25)) {
            text += referenceDefinition() + QStringLiteral("\n\n");
        }
        // The stream may stop anywhere: sometimes inside a last, unfinished block.
        if (chance(30)) {
            text += block().left(number(1, 40));
        }
        return withLineEnds(text, 10);
    }

    // A short answer of at least `characters` characters made mostly of containers nested line by
    // line, headings and short paragraphs around them, and references used before they are defined.
    QString containerAnswer(qsizetype characters) {
        QString text;
        while (text.size() < characters) {
            switch (number(0, 9)) {
            case 0:
                text += heading();
                break;
            case 1:
                text += paragraph();
                break;
            case 2:
                text += quote();
                break;
            case 3:
                text += referenceUse();
                break;
            default:
                text += nested();
                break;
            }
            text += pick({{4, u"\n\n"}, {4, u"\n"}, {1, u"\n>\n"}, {1, u"\n\t\n"}});
        }
        if (chance(30)) {
            text += referenceDefinition();
        }
        return withLineEnds(text, 20);
    }

    // Where the frames of a stream of `length` characters end, in order; the last is `length`.
    std::vector<qsizetype> frameCuts(qsizetype length) {
        std::vector<qsizetype> cuts;
        for (qsizetype at = 0; at < length;) {
            const int kind = number(0, 99);
            const int size = kind < 70 ? number(1, 5) : kind < 92 ? number(6, 70) : number(71, 400);
            at = std::min(length, at + size);
            cuts.push_back(at);
        }
        return cuts;
    }

  private:
    struct Weighted {
        int weight;
        const char16_t* text;
    };

    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool chance(int percent) { return number(0, 99) < percent; }
    QString pick(std::initializer_list<Weighted> choices) {
        int total = 0;
        for (const Weighted& choice : choices) {
            total += choice.weight;
        }
        int at = number(0, total - 1);
        for (const Weighted& choice : choices) {
            if (at < choice.weight) {
                return QString::fromUtf16(choice.text);
            }
            at -= choice.weight;
        }
        return {};
    }

    // Some services end their lines with CRLF: all of them (`percent` of the answers), or now and
    // then (half as many answers).
    QString withLineEnds(QString text, int percent) {
        if (chance(percent)) {
            text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        } else if (chance(percent / 2)) {
            for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1)) {
                if (chance(50)) {
                    text.insert(at++, u'\r');
                }
            }
        }
        return text;
    }

    QString block() {
        switch (number(0, 26)) {
        case 0:
        case 1:
        case 2:
        case 3:
            return paragraph();
        case 4:
            return longParagraph();
        case 5:
        case 6:
            return heading();
        case 7:
        case 8:
        case 9:
            return table();
        case 10:
        case 11:
        case 12:
            return list();
        case 13:
            return numberedList();
        case 14:
        case 15:
            return quote();
        case 16:
        case 17:
            return fence();
        case 18:
            return html();
        case 20:
            return longQuote();
        case 21:
            return longItem();
        case 22:
        case 23:
        case 24:
            return nested();
        case 25:
        case 26:
            return referenceUse();
        default:
            return pick({{3, u"---"},
                         {1, u"***"},
                         {1, u"    indented code\n    more"},
                         {1, u"[docs]: https://example.com/docs"}});
        }
    }

    QString token() {
        switch (number(0, 24)) {
        case 0:
            return QString::number(number(0, 100000));
        case 1:
            return pick({{1, u"3.14"}, {1, u"2024-05-01"}, {1, u"1,000"}, {1, u"99%"}, {1, u"$42"}});
        case 2:
            return pick({{2, u"https://example.com/docs/a?b=1&c=2"},
                         {1, u"www.example.org"},
                         {1, u"user@example.com"},
                         {1, u"<https://example.net>"}});
        case 3:
            return base64(number(6, 40));
        case 4:
            return pick({{2, u"**bold**"},
                         {2, u"*em*"},
                         {2, u"`code`"},
                         {1, u"_under_"},
                         {1, u"~~gone~~"},
                         {1, u"***both***"},
                         {1, u"**bold *and em***"}});
        case 5:
            return pick({{2, u"[link](https://example.com/x)"},
                         {1, u"[ref][docs]"},
                         {1, u"![alt](https://example.com/i.png)"},
                         {1, u"<b>tag</b>"},
                         {1, u"&amp;"},
                         {1, u"\\*"}});
        case 6:
            return pick({{2, u"2 * 3"},
                         {1, u"a < b"},
                         {1, u"x_y_z"},
                         {1, u"*"},
                         {1, u"`"},
                         {1, u"["},
                         {1, u"]"},
                         {1, u"<"},
                         {1, u"|"},
                         {1, u"_"},
                         {1, u"~"}});
        case 7:
            return pick({{1, u"Привет"}, {1, u"настройка"}, {1, u"значение"}, {1, u"мир"}});
        case 8:
            return pick({{1, u"设置超时时间"}, {1, u"服务器"}, {1, u"日本語のテキスト"}, {1, u"한국어"}});
        case 9:
            return pick({{1, u"مرحبا"}, {1, u"العالم"}, {1, u"שלום"}, {1, u"עולם"}});
        case 10:
            return pick({{1, u"😀"}, {1, u"e\u0301t\u00e9"}, {1, u"👩‍💻"}, {1, u"Grüße"}});
        default:
            return pick({{1, u"the"},
                         {1, u"service"},
                         {1, u"returns"},
                         {1, u"a"},
                         {1, u"value"},
                         {1, u"timeout"},
                         {1, u"config"},
                         {1, u"file"},
                         {1, u"and"},
                         {1, u"then"},
                         {1, u"restart"},
                         {1, u"it"},
                         {1, u"option"},
                         {1, u"check"},
                         {1, u"Step"}});
        }
    }

    QString base64(int length) {
        static const QString alphabet =
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
        QString text;
        for (int i = 0; i < length; ++i) {
            text += alphabet[number(0, static_cast<int>(alphabet.size()) - 1)];
        }
        return text + (chance(50) ? QStringLiteral("==") : QString());
    }

    QString words(int low, int high) {
        QStringList list;
        for (int i = number(low, high); i > 0; --i) {
            list << token();
        }
        return list.join(QLatin1Char(' '));
    }

    QString lines(int count, const QString& prefix) {
        QStringList list;
        for (int i = 0; i < count; ++i) {
            list << prefix + words(2, 12) + (chance(10) ? QStringLiteral("  ") : QString());
        }
        return list.join(QLatin1Char('\n'));
    }

    QString paragraph() { return lines(number(1, 4), QString()); }

    // Long enough to be shown as several blocks: words, or one unbroken token.
    QString longParagraph() {
        QString text;
        const int length = number(900, 2600);
        const bool unbroken = chance(30);
        while (text.size() < length) {
            text +=
                unbroken ? (chance(50) ? base64(40) : QString::number(number(0, 1 << 30))) : token() + u' ';
        }
        return text;
    }

    // A quote whose last paragraph runs over many lines (sometimes after a shorter one; sometimes
    // one long line), some of them lazy, with marks that pair across lines and, now and then, a line that
    // ends it.
    QString longQuote() {
        QString text =
            chance(30) ? lines(number(1, 3), QStringLiteral("> ")) + QStringLiteral("\n>\n") : QString();
        text += chance(30) ? QStringLiteral("> ") + longParagraph()
                           : longLines(QStringLiteral("> "), QStringLiteral("> "), 10);
        if (chance(25)) {
            text += u'\n' + pick({{2, u"> ---"},
                                  {1, u"> ==="},
                                  {1, u"> | a |\n> |---|"},
                                  {1, u"> > deeper"},
                                  {1, u"> - item"},
                                  {1, u">     indented"}});
        }
        return text;
    }

    // A list whose last item holds a paragraph of many lines (or one long line), its lines
    // indented as the item's text or less (lazy), and now and then an item or a nested list after it.
    QString longItem() {
        const QString marker = pick(
            {{3, u"- "}, {1, u"* "}, {1, u"1. "}, {1, u"2.  "}, {1, u"10) "}, {1, u"- [ ] "}, {1, u" - "}});
        const QString indent = QString(marker.startsWith(QLatin1String("- [")) ? 2 : marker.size(), u' ');
        QString text =
            chance(60) ? marker.left(marker.indexOf(u' ', 1) + 1) + words(1, 6) + u'\n' : QString();
        text += chance(30) ? marker + longParagraph() : longLines(marker, indent, 4);
        if (chance(25)) {
            text += u'\n' + pick({{2, u"- next"}, {1, u"  - nested"}, {1, u"\n  loose"}, {1, u"2. other"}});
        }
        return text;
    }

    // 20 to 60 lines of one paragraph, the first after `first`, the others after `prefix` or, one
    // in `lazy`, after nothing.
    QString longLines(const QString& first, const QString& prefix, int lazy) {
        QStringList list;
        for (int i = number(20, 60); i > 0; --i) {
            list << (list.isEmpty()       ? first
                     : chance(100 / lazy) ? QString()
                                          : prefix) +
                        words(4, 12) + (chance(5) ? QStringLiteral("  ") : QString());
        }
        return list.join(QLatin1Char('\n'));
    }

    // Lines in containers nested up to three deep, each line with its own markers (so that
    // quotes and items open, go on lazily, open empty or end anywhere), a space or a tab after
    // a marker, and lines that hold nothing but markers: an empty quote line right after a heading,
    // a quote or an item that opens empty.
    QString nested() {
        QStringList list;
        if (chance(50)) {
            list << pick({{2, u"#### Heading"}, {2, u"### H"}, {1, u"## Title"}, {2, u"Text"}, {1, u"---"}});
            if (chance(40)) {
                list << QString();
            }
        }
        for (int i = number(1, 8); i > 0; --i) {
            QString line;
            for (int depth = number(0, 3); depth > 0; --depth) {
                line += pick({{6, u"> "},
                              {3, u">"},
                              {2, u">\t"},
                              {3, u"- "},
                              {1, u"-\t"},
                              {1, u"* "},
                              {1, u"1. "},
                              {1, u"2.\t"},
                              {2, u"  "},
                              {1, u"\t"}});
            }
            if (chance(60)) {
                line += pick({{8, u""},
                              {2, u"#### Heading"},
                              {1, u"### H"},
                              {1, u"---"},
                              {1, u"```"},
                              {1, u"    code"},
                              {1, u"| a | b |"},
                              {1, u"|---|---|"}}) +
                        (chance(50) ? words(1, 6) : QString());
            }
            list << line;
        }
        return list.join(QLatin1Char('\n'));
    }

    // Text that uses a reference, its label sometimes over two lines; the definition may follow.
    QString referenceUse() {
        return pick({{2, u"See [the\ndocs] for more."},
                     {1, u"Read [the docs] first."},
                     {1, u"> Quoted [the\n> docs] and [docs]."},
                     {1, u"- an item with [the\n  docs]"},
                     {1, u"Both [docs][] and [Docs]."}}) +
               u' ' + words(0, 5);
    }

    QString referenceDefinition() {
        return pick({{2, u"[the\ndocs]: https://example.com/the-docs"},
                     {1, u"[the docs]:\nhttps://example.com/next-line \"Title\""},
                     {1, u"> [the\n> docs]: https://example.com/quoted"},
                     {1, u"[docs]: https://example.com/docs 'over\ntwo lines'"},
                     {1, u"[the\ndocs]:"}});
    }

    QString heading() {
        if (chance(25)) {
            return words(1, 5) + (chance(50) ? QStringLiteral("\n===") : QStringLiteral("\n---"));
        }
        return QString(number(1, 3), QLatin1Char('#')) + u' ' + words(1, 6);
    }

    QString row(int cells) {
        QString text = QStringLiteral("|");
        for (int cell = 0; cell < cells; ++cell) {
            text += u' ' + words(1, 3) + QStringLiteral(" |");
        }
        return text;
    }

    QString table() {
        const int columns = number(1, 4);
        QString text = chance(40) ? words(2, 8) + u'\n' : QString();
        text += row(columns) + u'\n';
        QString delimiter = QStringLiteral("|");
        for (int column = 0; column < columns; ++column) {
            delimiter += pick({{3, u"---|"}, {1, u":--|"}, {1, u"--:|"}, {1, u":-:|"}});
        }
        text += delimiter;
        const int rows = chance(10) ? number(30, 45) : number(0, 6);
        for (int r = 0; r < rows; ++r) {
            text += u'\n' + row(chance(10) ? number(1, columns + 1) : columns);
        }
        return text;
    }

    QString list() {
        const QString marker = pick({{3, u"- "}, {1, u"* "}, {1, u"+ "}});
        const bool loose = chance(25);
        QStringList items;
        for (int i = number(2, 8); i > 0; --i) {
            QString item =
                marker + (chance(10) ? pick({{1, u"[ ] "}, {1, u"[x] "}}) : QString()) + words(1, 10);
            if (chance(25)) {
                item += u'\n' + QString(2, QLatin1Char(' ')) + pick({{2, u"- "}, {1, u"1. "}}) + words(1, 6);
                if (chance(30)) {
                    item += QStringLiteral("\n    - ") + words(1, 4);
                }
            }
            if (chance(10)) {
                item += QStringLiteral("\n\n  ") + words(2, 8); // a second paragraph: the list turns loose
            }
            if (chance(5)) {
                item += QStringLiteral("\nlazy ") + words(1, 4);
            }
            items << item;
        }
        return items.join(loose ? QStringLiteral("\n\n") : QStringLiteral("\n"));
    }

    QString numberedList() {
        const int start = chance(70) ? 1 : number(0, 12);
        const QChar delimiter = chance(80) ? QLatin1Char('.') : QLatin1Char(')');
        const bool loose = chance(20);
        QStringList items;
        for (int i = 0, count = number(2, 9); i < count; ++i) {
            QString item = QString::number(start + i) + delimiter + u' ' + words(1, 10);
            if (chance(20)) {
                item += QStringLiteral("\n   - ") + words(1, 5);
            }
            if (chance(8)) {
                item += QStringLiteral("\n\n   ```\n   code\n   ```");
            }
            items << item;
        }
        return items.join(loose ? QStringLiteral("\n\n") : QStringLiteral("\n"));
    }

    QString quote() {
        QString text = lines(number(1, 4), QStringLiteral("> "));
        if (chance(25)) {
            text += u'\n' + lines(number(1, 2), QStringLiteral("> > "));
        }
        if (chance(20)) {
            text += QStringLiteral("\n>\n> - ") + words(1, 5) + QStringLiteral("\n> - ") + words(1, 5);
        }
        if (chance(15)) {
            text += u'\n' + words(1, 5); // a lazy continuation line
        }
        return text;
    }

    QString fence() {
        const QString marker = chance(75) ? QStringLiteral("```") : QStringLiteral("~~~");
        QString text = marker + pick({{2, u""}, {2, u"python"}, {1, u"sh"}, {1, u"json"}}) + u'\n';
        for (int i = number(1, 7); i > 0; --i) {
            text += chance(15) ? QString()
                               : pick({{2, u"def f(x):"},
                                       {2, u"    return x * 2"},
                                       {1, u"echo \"$HOME\" | grep -v '#'"},
                                       {1, u"{\"a\": [1, 2, 3]}"},
                                       {1, u"- not a list"},
                                       {1, u"| not | a table |"}});
            text += u'\n';
        }
        return text + (chance(90) ? marker : QString());
    }

    QString html() {
        return pick({{2, u"<div>\n<p>Some <b>HTML</b> text</p>\n</div>"},
                     {1, u"<!-- a comment\nover lines -->"},
                     {1, u"<details>\n<summary>More</summary>\n\nHidden *text*\n</details>"},
                     {1, u"<br>"},
                     {1, u"<table><tr><td>x</td></tr></table>"}});
    }

    std::mt19937 random_;
};

} // namespace brivane::test
