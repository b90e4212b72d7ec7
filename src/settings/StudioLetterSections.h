#pragma once

#include <QObject>

class QLayout;
class StudioSettingsBindings;
class StudioSettingsRows;

/// The sections only a host of the letter desk shows: the machine's styles and finishes, the desk
/// around the paper, the night lamp, and the folder the letters live in. Built from the same rows
/// as the rest of the window, so they write and refresh the same way.
class StudioLetterSections : public QObject {
    Q_OBJECT
public:
    StudioLetterSections(
        StudioSettingsRows &rows, StudioSettingsBindings &bindings, QObject *parent = nullptr);

    void buildMachine(QLayout *column);
    void buildDesk(QLayout *column);
    void buildNightLamp(QLayout *column);
    void buildStorage(QLayout *column);

private:
    StudioSettingsRows &m_rows;
    StudioSettingsBindings &m_bindings;
};
