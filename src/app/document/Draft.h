#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <nlohmann/json.hpp>

/// The autosaved text of a document that is not safely in its own file: an untitled document,
/// or edits to a file that could not be written. Kept until the document is saved, closed by
/// the user, or recovered after a crash.
struct Draft {
    QUuid id;
    QString displayName;
    /// The file the edits belong to; empty for an untitled document.
    QString filePath;
    QString text;
    /// Which running process owns the draft (boot, process id and start time), so a second
    /// launch never takes over drafts that are still being edited.
    QString owner;
    QDateTime savedAt;

    bool operator==(const Draft &) const = default;
};

nlohmann::ordered_json toJson(const Draft &draft);
/// Throws `nlohmann::json::exception` when a field is missing or of the wrong kind.
Draft draftFromJson(const nlohmann::ordered_json &json);
