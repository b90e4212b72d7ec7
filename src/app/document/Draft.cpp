/*
 * Converts a `Draft` to and from JSON: six string fields in a fixed order, with the time stored in
 * UTC with milliseconds.
 */
#include "document/Draft.h"

namespace {

std::string utf8(const QString &text)
{
    return text.toStdString();
}

QString fromUtf8(const nlohmann::ordered_json &value)
{
    // get throws `nlohmann::json::exception` when the value is not a string.
    return QString::fromStdString(value.get<std::string>());
}

} // namespace

nlohmann::ordered_json toJson(const Draft &draft)
{
    nlohmann::ordered_json json;
    json["id"] = utf8(draft.id.toString(QUuid::WithoutBraces));
    json["displayName"] = utf8(draft.displayName);
    json["filePath"] = utf8(draft.filePath);
    json["owner"] = utf8(draft.owner);
    json["savedAt"] = utf8(draft.savedAt.toUTC().toString(Qt::ISODateWithMs));
    json["text"] = utf8(draft.text);
    return json;
}

Draft draftFromJson(const nlohmann::ordered_json &json)
{
    Draft draft;
    draft.id = QUuid::fromString(fromUtf8(json.at("id")));
    draft.displayName = fromUtf8(json.at("displayName"));
    draft.filePath = fromUtf8(json.at("filePath"));
    // Only `owner` may be missing, and reads as empty; any other missing field makes `at` throw.
    draft.owner = json.contains("owner") ? fromUtf8(json.at("owner")) : QString();
    draft.savedAt = QDateTime::fromString(fromUtf8(json.at("savedAt")), Qt::ISODateWithMs);
    draft.text = fromUtf8(json.at("text"));
    return draft;
}
