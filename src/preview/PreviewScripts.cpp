/*
 * Builds the JavaScript source strings that the preview sends to its pages. Numbers go into
 * scripts through formatFraction, which clamps and then writes the shortest round-trip decimal.
 * Text goes inside single-quoted literals through escapeSingleQuoted. The guard and paper scripts
 * are fixed.
 */
#include "PreviewScripts.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// Fixed notation between 1e-4 and 2^53, exponent notation outside, like the usual shortest
// round-trip description of a double.
QString shortestRoundTrip(double value)
{
    if (value == 0)
        return QStringLiteral("0.0");

    std::array<char, 64> buffer {};
    // Without a precision, to_chars writes the fewest digits that read back as the same double,
    // such as "5e-01" for 0.5 or "3.333333333333333e-01" for a third.
    const auto result
        = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    const std::string scientific(buffer.data(), result.ptr);
    const auto e = scientific.find('e');
    std::string digits = scientific.substr(0, e);
    const int exponent = std::stoi(scientific.substr(e + 1));
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());

    std::string text;
    if (exponent < -4 || exponent >= 16) {
        text = digits.substr(0, 1);
        if (digits.size() > 1)
            text += '.' + digits.substr(1);
        text += exponent < 0 ? "e-" : "e+";
        const int magnitude = std::abs(exponent);
        if (magnitude < 10)
            text += '0';
        text += std::to_string(magnitude);
    } else if (exponent < 0) {
        // 0.05 arrives as digits "5" with exponent -2 and becomes "0." plus one zero plus "5",
        // giving "0.05".
        text = "0." + std::string(size_t(-exponent - 1), '0') + digits;
    } else {
        // Digits "1" with exponent 0 give "1.0", while "12345" with exponent 2 splits into
        // "123.45".
        const size_t integerDigits = size_t(exponent) + 1;
        if (digits.size() <= integerDigits)
            text = digits + std::string(integerDigits - digits.size(), '0') + ".0";
        else
            text = digits.substr(0, integerDigits) + '.' + digits.substr(integerDigits);
    }
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

} // namespace

QString PreviewScripts::formatFraction(double fraction)
{
    // NaN is tested first because every comparison with it is false. Infinity falls to the upper
    // limit, so 2.0 and infinity both give "1.0".
    if (std::isnan(fraction) || fraction < 0)
        fraction = 0;
    if (fraction > 1)
        fraction = 1;
    return shortestRoundTrip(fraction);
}

QString PreviewScripts::scroll(double fraction)
{
    return QStringLiteral(
        "(function(){\n"
        "    var maxY = Math.max(0, document.documentElement.scrollHeight - window.innerHeight);\n"
        "    window.scrollTo(0, maxY * %1);\n"
        "})();")
        .arg(formatFraction(fraction));
}

QString PreviewScripts::anchor(const QString &slug)
{
    return QStringLiteral("(function(){\n"
                          "    var el = document.getElementById('%1');\n"
                          "    if (el) { el.scrollIntoView({ behavior: 'smooth', block: 'start' }); }\n"
                          "})();")
        .arg(escapeSingleQuoted(slug));
}

QString PreviewScripts::escapeSingleQuoted(const QString &text)
{
    QString escaped = text;
    // Backslashes are doubled before quotes are escaped. In the other order, the backslash added
    // before each quote would be doubled too. Here "it's" gives "it\'s".
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return escaped;
}

QString PreviewScripts::linkGuard()
{
    // The listener runs in the capture phase and takes the nearest enclosing link, so a click on
    // text inside a link counts. The protocol is that of the resolved address, so in-page "#"
    // links carry the page's own scheme and are cancelled.
    return QStringLiteral(
        "document.addEventListener('click', function (event) {\n"
        "    var link = event.target && event.target.closest ? event.target.closest('a[href]') : null;\n"
        "    if (!link)\n"
        "        return;\n"
        "    var scheme = link.protocol;\n"
        "    if (scheme !== 'http:' && scheme !== 'https:' && scheme !== 'mailto:')\n"
        "        event.preventDefault();\n"
        "}, true);");
}

QString PreviewScripts::paperLinks()
{
    // Links starting with "#" keep their target, so the PDF can still move within the document.
    return QStringLiteral(
        "document.querySelectorAll('a[href]').forEach(function (link) {\n"
        "    var scheme = link.protocol;\n"
        "    var inPage = link.getAttribute('href').charAt(0) === '#';\n"
        "    if (!inPage && scheme !== 'http:' && scheme !== 'https:' && scheme !== 'mailto:')\n"
        "        link.removeAttribute('href');\n"
        "});");
}
