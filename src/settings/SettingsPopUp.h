#pragma once

#include <QComboBox>
#include <QStringList>

/// A pop-up menu of a Settings row, drawn as SettingsPopUpCell. It holds the titles of its
/// choices; the row maps indexes to values. Only a writer's choice is reported (`chosen`), never
/// a change made by filling or selecting it from code, so that showing the window writes nothing.
class SettingsPopUp : public QComboBox {
    Q_OBJECT
public:
    explicit SettingsPopUp(const QString &title, QWidget *parent = nullptr);

    /// Replaces the items only when their titles differ, so an open menu is left alone.
    void setChoices(const QStringList &titles);
    QStringList choices() const;
    void setSelectedIndex(int index);
    bool isDark() const { return m_dark; }
    void setDark(bool dark);

    QSize sizeHint() const override { return QSize(220, 26); }
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showPopup() override;
    void hidePopup() override;

private:
    bool m_dark = false;
    bool m_open = false;
};
