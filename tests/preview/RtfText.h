// Reads the text back out of RTF, the way a word processor sees it: groups of fonts, styles,
// information, pictures and field instructions are skipped, \par and \line become line feeds,
// \tab a tab, and \uN escapes (with their fallback skipped) and \'hh bytes become characters.
#pragma once

#include <QByteArray>
#include <QString>

#include <cctype>
#include <vector>

inline QString rtfText(const QByteArray &rtf)
{
    QString text;
    struct Group {
        bool skipped;
        int unicodeSkip;
    };
    // The outermost group is never popped (note the size check at '}'), so back() stays valid even
    // after a stray '}'.
    std::vector<Group> groups {{false, 1}};
    int pendingSkip = 0;
    const auto append = [&](const QString &s) {
        if (!groups.back().skipped)
            text += s;
    };
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf.at(i);
        if (c == '{') {
            groups.push_back(groups.back());
            pendingSkip = 0;
            continue;
        }
        if (c == '}') {
            if (groups.size() > 1)
                groups.pop_back();
            pendingSkip = 0;
            continue;
        }
        // Raw line breaks in RTF source are not part of the text.
        if (c == '\r' || c == '\n')
            continue;
        if (c != '\\') {
            if (pendingSkip > 0) {
                --pendingSkip;
                continue;
            }
            append(QString(QLatin1Char(c)));
            continue;
        }
        // A control symbol or word.
        const char next = i + 1 < rtf.size() ? rtf.at(i + 1) : '\0';
        if (next == '\\' || next == '{' || next == '}') {
            append(QString(QLatin1Char(next)));
            ++i;
            continue;
        }
        if (next == '~') {
            append(QString(QChar(0x00a0)));
            ++i;
            continue;
        }
        // \* marks the group as an ignorable destination, so its whole content is dropped.
        if (next == '*') {
            groups.back().skipped = true;
            ++i;
            continue;
        }
        // Two hex digits after \' give one character, which also counts as one fallback character.
        // For example, \'e9 gives U+00E9. i moves past the backslash, the quote and both digits.
        if (next == '\'') {
            const QByteArray hex = rtf.mid(i + 2, 2);
            if (pendingSkip > 0)
                --pendingSkip;
            else if (!groups.back().skipped)
                text += QString(QChar(ushort(hex.toInt(nullptr, 16))));
            i += 3;
            continue;
        }
        // A control word is letters, then an optional sign and digits, then at most one space that
        // only delimits it.
        qsizetype j = i + 1;
        while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf.at(j))))
            ++j;
        const QByteArray word = rtf.mid(i + 1, j - i - 1);
        qsizetype k = j;
        if (k < rtf.size() && (rtf.at(k) == '-' || std::isdigit(static_cast<unsigned char>(rtf.at(k))))) {
            ++k;
            while (k < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf.at(k))))
                ++k;
        }
        const QByteArray number = rtf.mid(j, k - j);
        if (k < rtf.size() && rtf.at(k) == ' ')
            ++k;
        // Points i at the last byte consumed; the loop's ++i moves on from there.
        i = k - 1;
        if (word == "fonttbl" || word == "stylesheet" || word == "info" || word == "pict"
            || word == "colortbl" || word == "fldinst")
            groups.back().skipped = true;
        else if (word == "par" || word == "line" || word == "row")
            append(QStringLiteral("\n"));
        else if (word == "cell")
            append(QStringLiteral("|"));
        else if (word == "tab")
            append(QStringLiteral("\t"));
        else if (word == "uc")
            groups.back().unicodeSkip = number.toInt();
        else if (word == "u") {
            append(QString(QChar(char16_t(static_cast<qint16>(number.toInt())))));
            pendingSkip = groups.back().unicodeSkip;
        }
    }
    return text;
}
