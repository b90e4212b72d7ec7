/*
 * A combo box that paints itself through SettingsPopUpCell and reports only user activation as
 * chosen. setChoices and setSelectedIndex run with the box's signals blocked. m_open is set in
 * showPopup and cleared in hidePopup, and it gives the cell its highlighted look while the list is
 * shown.
 */
#include "SettingsPopUp.h"

#include "SettingsPopUpCell.h"
#include "SettingsStyling.h"

#include <QAbstractItemView>
#include <QPainter>

SettingsPopUp::SettingsPopUp(const QString &title, QWidget *parent)
    : QComboBox(parent)
{
    setAccessibleName(title);
    setFixedSize(sizeHint());
    setFont(SettingsStyling::systemFont(12));
    setFocusPolicy(Qt::StrongFocus);
    // Indexes outside the current items are dropped before chosen is emitted.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < count())
            Q_EMIT chosen(index);
    });
}

void SettingsPopUp::setChoices(const QStringList &titles)
{
    if (titles == choices())
        return;
    // Blocking signals keeps clear() and addItems() from emitting index changes while the items
    // are refilled.
    const QSignalBlocker blocker(this);
    clear();
    addItems(titles);
}

QStringList SettingsPopUp::choices() const
{
    QStringList titles;
    for (int i = 0; i < count(); ++i)
        titles.append(itemText(i));
    return titles;
}

void SettingsPopUp::setSelectedIndex(int index)
{
    const QSignalBlocker blocker(this);
    setCurrentIndex(index);
    update();
}

void SettingsPopUp::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    update();
}

void SettingsPopUp::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    SettingsPopUpCell::Look look;
    look.dark = m_dark;
    look.highlighted = m_open;
    look.enabled = isEnabled();
    SettingsPopUpCell::draw(painter, QRectF(rect()), currentText(), font(), look, hasFocus());
}

void SettingsPopUp::showPopup()
{
    m_open = true;
    update();
    QComboBox::showPopup();
}

void SettingsPopUp::hidePopup()
{
    QComboBox::hidePopup();
    m_open = false;
    update();
}
