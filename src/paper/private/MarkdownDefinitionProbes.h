#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

/// Which reference definitions an edit changed, asked of the parser itself: each label's use is
/// parsed ahead of the stretch before and after the edit (a use finds a definition below it
/// too), where nothing the stretch leaves open can swallow it.
class MarkdownDefinitionProbes {
public:
    /// The labels of `labels` whose definitions in `before` and in `after` (two versions of a
    /// stretch that starts where the parser starts afresh) differ in what a use of them sees:
    /// whether there is one, and where a picture using it points.
    static QStringList changed(QStringView before, QStringView after, const QStringList &labels);

    /// The labels `before` and `after` (two versions of a stretch, alike but for one edit) may
    /// define otherwise, or none when any may. When every line from the edit's on is blank, a
    /// plain definition or plain text in both, a definition above reads no further than its own
    /// lines: what could carry it on (a title, a label's second line) meets a bracket or nothing
    /// that ends it, and fails alike in both; only a label with its destination on the next line
    /// would take plain text there, so the line above such text must be one of those kinds too.
    /// Then only the labels defined from the edit's line on may differ: in a long list of
    /// references, the ones typed in, not the whole list.
    static std::optional<QSet<QString>> definedFromEdit(QStringView before, QStringView after);
};
