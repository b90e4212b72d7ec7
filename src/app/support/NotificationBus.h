#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

/// The application-wide notification channel. Parts of the program that do not know each other
/// (a document and the editor showing its page, the emphasis buttons and the paper) talk by posting
/// named notifications here; observers filter by name and by the object they care about.
class NotificationBus : public QObject {
    Q_OBJECT
public:
    /// Asks the editor that shows the page whose identity is the object (a QUuid) to take focus.
    static inline const QString focusEditor = QStringLiteral("Tollaby.FocusEditor");
    /// Asks the editor showing user info "pageID" (QUuid) to select and reveal "range"
    /// (a QVariantList of UTF-16 location and length).
    static inline const QString jumpToRange = QStringLiteral("Wendle.jumpToRange");
    /// Letter-mode emphasis buttons toggling an emphasis on the selection.
    static inline const QString toggleEmphasis = QStringLiteral("Tollaby.ToggleEmphasis");

    static NotificationBus &shared();

    void post(const QString &name, const QVariant &object = {}, const QVariantMap &userInfo = {});

Q_SIGNALS:
    void posted(const QString &name, const QVariant &object, const QVariantMap &userInfo);
};
