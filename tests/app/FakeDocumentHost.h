// A document host that answers dialogs from a script and records what the document asked.
#pragma once

#include "document/DocumentError.h"
#include "document/DocumentHost.h"

#include <QStringList>

#include <optional>

// Each override gives back the scripted field or counts a call. A test sets the answers before
// acting and reads the counts and errors afterwards.
struct FakeDocumentHost : DocumentHost {
    bool sheet = false;
    // False makes finishEditingForSave refuse, as an editor whose table cell will not commit does.
    bool editingFinishes = true;
    // An empty savePath answers the save panel as cancelled.
    std::optional<QString> savePath;
    std::optional<QString> folder;
    bool revertConfirmed = true;
    bool reloadAnswer = false;
    int reloadQuestions = 0;
    // Collects every error shown to the user, in the order it was presented.
    QList<DocumentError> errors;
    int renames = 0;
    int duplicates = 0;

    bool hasSheet() const override { return sheet; }
    bool finishEditingForSave() override { return editingFinishes; }
    std::optional<QString> chooseSavePath(const QString &, const QString &) override { return savePath; }
    std::optional<QString> chooseFolder(const QString &, const QString &, const QString &) override
    {
        return folder;
    }
    bool confirmRevert(const QString &) override { return revertConfirmed; }
    bool askReloadAfterExternalChange(const QString &) override
    {
        ++reloadQuestions;
        return reloadAnswer;
    }
    void presentError(const DocumentError &error) override { errors.append(error); }
    void beginRename() override { ++renames; }
    void showDocumentOptions() override { }
    void duplicate(MarkdownDocument *) override { ++duplicates; }
};
