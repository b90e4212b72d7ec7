/*
 * Encodes a format run as a three-key JSON object and decodes it back, reporting problems through
 * PageDecodingError. Decoding checks only types; whether the range fits the text is left for a
 * Page to validate.
 */
#include "TextFormatRun.h"

#include "PageDecodingError.h"
#include "private/JsonInteger.h"

#include <nlohmann/json.hpp>

namespace {

// Tells a missing key, a null value and a non-integer value apart, each reported with the key's
// name.
std::int64_t requiredInteger(const nlohmann::ordered_json &record, const char *key)
{
    const auto found = record.find(key);
    if (found == record.end())
        throw PageDecodingError(PageDecodingError::Kind::keyNotFound, QString::fromLatin1(key));
    if (found->is_null())
        throw PageDecodingError(PageDecodingError::Kind::valueNotFound, QString::fromLatin1(key));
    const std::optional<std::int64_t> value = jsonInteger(*found);
    if (!value)
        throw PageDecodingError(PageDecodingError::Kind::typeMismatch, QString::fromLatin1(key));
    return *value;
}

} // namespace

nlohmann::ordered_json toJson(const TextFormatRun &run)
{
    nlohmann::ordered_json record = nlohmann::ordered_json::object();
    record["location"] = run.location;
    record["length"] = run.length;
    record["emphasis"] = toJson(run.emphasis);
    return record;
}

TextFormatRun textFormatRunFromJson(const nlohmann::ordered_json &json)
{
    // A record that is not an object has no key to blame, so the detail is empty.
    if (!json.is_object())
        throw PageDecodingError(PageDecodingError::Kind::typeMismatch, {});
    // One key after another, so the first bad key in record order is the one reported.
    const std::int64_t location = requiredInteger(json, "location");
    const std::int64_t length = requiredInteger(json, "length");
    const std::int64_t emphasis = requiredInteger(json, "emphasis");
    // The emphasis integer is kept whole, unknown bits included.
    return TextFormatRun(location, length, TextEmphasis(emphasis));
}
