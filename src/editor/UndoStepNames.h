#pragma once

#include <QMap>
#include <QObject>
#include <QString>

class QTextDocument;

/// Names for the undo steps of a text document, so that the Edit menu can say "Undo Insert Table"
/// rather than a bare "Undo". `QTextDocument` keeps no names, so this follows its stack: a name
/// given with `nameNextStep()` goes to the next step the document records; a step recorded
/// without one (typing) has no name. A step is known by where the document's undo stack stands
/// when it has been done (`availableUndoSteps()`), so undo, redo and a new edit after an undo all
/// keep the names right.
class UndoStepNames : public QObject {
    Q_OBJECT
public:
    explicit UndoStepNames(QTextDocument *document);

    /// The next undo step the document records is called `title` ("Insert Table").
    void nameNextStep(const QString &title);
    /// The step Undo would take back now is called `title`: for a command that names its step
    /// after making it. Nothing to undo, nothing named.
    void nameLastStep(const QString &title);
    /// The name of the step Undo would take back, and of the step Redo would do again; empty for
    /// an unnamed step or none.
    QString undoName() const;
    QString redoName() const;

    /// Names the undo step made by the edits in its lifetime, which should form one step (an edit
    /// block or a single insertion).
    class Scope {
    public:
        Scope(UndoStepNames &names, const QString &title);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        UndoStepNames &m_names;
    };

private:
    void stepAdded();

    QTextDocument *m_document;
    QMap<int, QString> m_names; // by the stack's height once the step is done
    int m_height = 0; // the stack's height after the last change, undo and redo included
    QString m_pending;
    bool m_hasPending = false;
};
