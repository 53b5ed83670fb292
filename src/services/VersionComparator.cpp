/*
 * Splits both trimmed versions into typed runs and walks them in step; the first difference in
 * type or value decides, else the first meaningful leftover run of the longer list does. Digit
 * runs compare as strings, so no length of digits can overflow.
 */
#include "services/VersionComparator.h"

#include <QList>

namespace brivane::services {

namespace {

enum class PartType { number, letters, separator };

struct Part {
    PartType type;
    QStringView text;
};

PartType typeOf(QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
        return PartType::number;
    }
    if (c.isSpace() || c.isPunct() || c.isSymbol()) {
        return PartType::separator;
    }
    return PartType::letters;
}

// Digit and letter runs stay together; every separator is a part of its own.
QList<Part> split(QStringView version) {
    QList<Part> parts;
    qsizetype start = 0;
    // Each step asks whether the run begun at start ends before i; i == size closes the last run,
    // and a separator always closes after one character. "1.10b" gives 1, ., 10, b.
    for (qsizetype i = 1; i <= version.size(); ++i) {
        const PartType type = typeOf(version[start]);
        if (i == version.size() || typeOf(version[i]) != type || type == PartType::separator) {
            parts.append({type, version.mid(start, i - start)});
            start = i;
        }
    }
    return parts;
}

// Digit runs of any length, without overflowing: drop leading zeros, then the longer is larger.
int compareNumbers(QStringView a, QStringView b) {
    // Leading zeros go but one digit stays, so "007" equals "7" and "000" becomes "0"; then "12"
    // against "9" is decided by length, 2 > 1.
    while (a.size() > 1 && a.front() == QLatin1Char('0')) {
        a = a.mid(1);
    }
    while (b.size() > 1 && b.front() == QLatin1Char('0')) {
        b = b.mid(1);
    }
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    return a.compare(b);
}

int sign(int value) {
    return (value > 0) - (value < 0);
}

// Rank of mixed types at one position: number > separator > letters.
int rank(PartType type) {
    switch (type) {
    case PartType::number:
        return 2;
    case PartType::separator:
        return 1;
    case PartType::letters:
        return 0;
    }
    return 0;
}

bool isZero(QStringView digits) {
    for (const QChar c : digits) {
        if (c != QLatin1Char('0')) {
            return false;
        }
    }
    return true;
}

} // namespace

int VersionComparator::compare(QStringView a, QStringView b) {
    const QList<Part> partsA = split(a.trimmed());
    const QList<Part> partsB = split(b.trimmed());
    const qsizetype common = std::min(partsA.size(), partsB.size());
    for (qsizetype i = 0; i < common; ++i) {
        const Part& pa = partsA[i];
        const Part& pb = partsB[i];
        if (pa.type != pb.type) {
            // "1.0.1" against "1.0b1" meets "." against "b" at the fourth run; rank 1 beats 0, so
            // a is newer.
            return rank(pa.type) > rank(pb.type) ? 1 : -1;
        }
        int result = 0;
        if (pa.type == PartType::number) {
            result = compareNumbers(pa.text, pb.text);
        } else if (pa.type == PartType::letters) {
            // Two separators count as equal whatever their characters; letter runs compare
            // case-sensitively.
            result = pa.text.compare(pb.text);
        }
        if (result != 0) {
            return sign(result);
        }
    }

    // One ran out: its rest decides, from the first part that says more than ".0".
    const bool aLonger = partsA.size() > partsB.size();
    const QList<Part>& longer = aLonger ? partsA : partsB;
    for (qsizetype i = common; i < longer.size(); ++i) {
        const Part& part = longer[i];
        // "1.0" against "1.0b1": b's leftover starts with the letters "b", so the longer is older
        // and compare returns positive; a leftover ".0.0" is skipped entirely, giving 0.
        if (part.type == PartType::separator || (part.type == PartType::number && isZero(part.text))) {
            continue;
        }
        const bool longerIsNewer = part.type == PartType::number;
        return longerIsNewer == aLonger ? 1 : -1;
    }
    return 0;
}

} // namespace brivane::services
