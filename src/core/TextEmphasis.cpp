/*
 * Converts emphasis flags to and from a bare JSON integer, keeping unknown bits unmasked.
 */
#include "TextEmphasis.h"

#include "PageDecodingError.h"
#include "private/JsonInteger.h"

#include <nlohmann/json.hpp>

nlohmann::ordered_json toJson(TextEmphasis emphasis)
{
    return emphasis.rawValue;
}

TextEmphasis textEmphasisFromJson(const nlohmann::ordered_json &json)
{
    const std::optional<std::int64_t> raw = jsonInteger(json);
    // A non-integer is reported as a type mismatch under the emphasis key.
    if (!raw)
        throw PageDecodingError(PageDecodingError::Kind::typeMismatch, QStringLiteral("emphasis"));
    return TextEmphasis(*raw);
}
