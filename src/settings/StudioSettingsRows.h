#pragma once

#include "SettingsSliderRow.h"
#include "SettingsStyling.h"
#include "StudioSettingsBindings.h"
#include "TypewriterSound.h"

#include <QColor>
#include <QObject>

#include <functional>
#include <vector>

class QLabel;
class SettingsCard;
class SettingsPopUp;
class SettingsSegmentedControl;
class SettingsSwatch;
class SettingsTile;

/// Builds the rows of the Settings sections and keeps each bound to the preferences: a control
/// writes its value the moment the writer changes it, and sync() shows the bound values again
/// without writing anything (it runs whenever the bindings report a change, from anywhere).
/// Every row container is named after its label, which is also its controls' accessible name.
class StudioSettingsRows : public QObject {
    Q_OBJECT
public:
    using Condition = std::function<bool(const WritingPreferences &)>;

    explicit StudioSettingsRows(StudioSettingsBindings &bindings, QObject *parent = nullptr);

    /// Shows the current values, visibility and enabled state in every row, silently.
    void sync();
    void setStyling(const SettingsStyling &styling);
    const SettingsStyling &styling() const { return m_styling; }

    SettingsCard *card(const QString &title, const QString &subtitle = {});
    /// The label (at least 112 wide) and the control beside it.
    QWidget *labeled(const QString &label, QWidget *control);

    /// A pop-up row over an enumeration's cases, titled by `titleOf`.
    template<typename E>
    QWidget *menu(const QString &label, E WritingPreferences::*field, const QList<E> &cases,
        std::function<QString(E)> titleOf)
    {
        QStringList titles;
        for (E value : cases)
            titles.append(titleOf(value));
        return popUpRow(
            label, titles,
            [field, cases](const WritingPreferences &p) { return int(cases.indexOf(p.*field)); },
            [field, cases](WritingPreferences &p, int index) { p.*field = cases[index]; });
    }

    /// A slider row for a real preference.
    QWidget *control(const QString &label, double WritingPreferences::*field, SettingsSliderRow::Range range,
        const QString &suffix, bool percent);
    QWidget *toggle(const QString &label, bool WritingPreferences::*field);
    QLabel *note(const QString &text);

    /// A labelled segmented picker whose segment is read and written through the given functions.
    QWidget *segmented(const QString &label, int width, const QStringList &titles,
        std::function<int()> current, std::function<void(int)> choose);

    /// A labelled row of colour swatches, one per case.
    template<typename E>
    QWidget *swatches(const QString &label, E WritingPreferences::*field, const QList<E> &cases,
        std::function<QColor(E)> colorOf, std::function<QString(E)> nameOf)
    {
        QList<QWidget *> row;
        for (E value : cases) {
            row.append(colorChoice(
                nameOf(value), colorOf(value),
                [field, value](const WritingPreferences &p) { return p.*field == value; },
                [field, value](WritingPreferences &p) { p.*field = value; }));
        }
        return swatchRow(label, row);
    }

    /// A tile choosing a sound set.
    SettingsTile *soundChoice(TypewriterSound sound, const QString &detail);
    /// A tile choosing a desk finish and its objects together; chosen while both are current.
    SettingsTile *deskScene(const QString &name, const QString &detail, DeskFinish finish, DeskAccent accent);

    /// Hides `widget` (a row, a card) while `condition` is false.
    void showWhen(QWidget *widget, Condition condition);
    void enableWhen(QWidget *widget, Condition condition);
    /// Runs `update` with the preferences on every sync (previews and other read-only views).
    void onSync(std::function<void(const WritingPreferences &)> update);

    /// Changes the preferences through the binding, when the change changes anything.
    void edit(const std::function<void(WritingPreferences &)> &change);

private:
    QWidget *popUpRow(const QString &label, const QStringList &titles,
        std::function<int(const WritingPreferences &)> index,
        std::function<void(WritingPreferences &, int)> set);
    QWidget *colorChoice(const QString &name, const QColor &color, Condition selected,
        std::function<void(WritingPreferences &)> choose);
    QWidget *swatchRow(const QString &label, const QList<QWidget *> &swatches);

    StudioSettingsBindings &m_bindings;
    SettingsStyling m_styling;
    std::vector<std::function<void(const WritingPreferences &)>> m_syncs;
    QList<SettingsCard *> m_cards;
    QList<SettingsPopUp *> m_popUps;
    QList<SettingsTile *> m_tiles;
};
