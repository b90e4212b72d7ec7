/*
 * One lazily created bus re-emits each post through its signal to connected observers.
 */
#include "support/NotificationBus.h"

NotificationBus &NotificationBus::shared()
{
    static NotificationBus bus;
    return bus;
}

void NotificationBus::post(const QString &name, const QVariant &object, const QVariantMap &userInfo)
{
    Q_EMIT posted(name, object, userInfo);
}
