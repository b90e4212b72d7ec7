#pragma once

#include "TextFormatRun.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

/// A piece of letter text with its emphasis, as the editor puts it on the clipboard in letter
/// mode so that copying and pasting between letters keeps bold, italics and the rest. Run
/// locations count from the start of `text`.
struct LetterSelection {
    QString text;
    QList<TextFormatRun> formatting;

    /// The clipboard format: the application's reverse-DNS prefix and ".letter-selection".
    static QString mimeType() { return QStringLiteral("application/x-io.github.wendle.letter-selection"); }

    friend bool operator==(const LetterSelection &, const LetterSelection &) = default;
};

/// {"text": …, "formatting": [run, …]} in that order.
nlohmann::ordered_json toJson(const LetterSelection &selection);
/// Reads the coded form; both keys are required. None for anything else, runs unchecked.
std::optional<LetterSelection> letterSelectionFromJson(const nlohmann::ordered_json &json);
/// The UTF-8 JSON text of the coded form, and reading it back.
QByteArray encodeLetterSelection(const LetterSelection &selection);
std::optional<LetterSelection> decodeLetterSelection(const QByteArray &data);
