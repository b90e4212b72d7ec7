/*
 * Converts a LetterSelection to and from JSON for the clipboard. toJson writes the text and each
 * run through TextFormatRun's own toJson, and letterSelectionFromJson reads them back. The encode
 * and decode functions wrap these as UTF-8 bytes, and malformed input decodes to none instead of
 * throwing.
 */
#include "LetterSelection.h"

#include "PageDecodingError.h"

#include <nlohmann/json.hpp>

nlohmann::ordered_json toJson(const LetterSelection &selection)
{
    nlohmann::ordered_json runs = nlohmann::ordered_json::array();
    for (const TextFormatRun &run : selection.formatting)
        runs.push_back(toJson(run));
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["text"] = selection.text.toStdString();
    json["formatting"] = std::move(runs);
    return json;
}

std::optional<LetterSelection> letterSelectionFromJson(const nlohmann::ordered_json &json)
{
    if (!json.is_object())
        return std::nullopt;
    const auto text = json.find("text");
    const auto formatting = json.find("formatting");
    if (text == json.end() || !text->is_string() || formatting == json.end() || !formatting->is_array())
        return std::nullopt;
    LetterSelection selection;
    selection.text = QString::fromStdString(text->get<std::string>());
    // A run that fails to decode throws PageDecodingError, and any single such run rejects the
    // whole selection.
    try {
        for (const nlohmann::ordered_json &run : *formatting)
            selection.formatting.append(textFormatRunFromJson(run));
    } catch (const PageDecodingError &) {
        return std::nullopt;
    }
    return selection;
}

QByteArray encodeLetterSelection(const LetterSelection &selection)
{
    // Writes compact output with no indentation; invalid UTF-8 in the text is replaced rather than
    // raising an exception.
    return QByteArray::fromStdString(
        toJson(selection).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

std::optional<LetterSelection> decodeLetterSelection(const QByteArray &data)
{
    // Parsing with exceptions disabled yields a discarded value for bad JSON instead of throwing.
    const nlohmann::ordered_json json
        = nlohmann::ordered_json::parse(data.constData(), data.constData() + data.size(), nullptr, false);
    if (json.is_discarded())
        return std::nullopt;
    return letterSelectionFromJson(json);
}
