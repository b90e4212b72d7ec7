/*
 * Tests that RecentDocuments survives a relaunch on the same store file, and that a store which is
 * not JSON reads back as an empty list.
 */
#include "document/RecentDocuments.h"

#include <gtest/gtest.h>

#include "AppTestSupport.h"

#include <QTemporaryDir>

TEST(RecentDocuments, keepsTheNewestTenOnceEachAcrossLaunches)
{
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("Wendle/recent.json"));
    {
        RecentDocuments recents(store);
        // Twelve notes keep the newest ten (3 to 12). Noting 5 again moves it to the front without
        // duplicating it, and forgetting 12 leaves nine.
        for (int i = 1; i <= 12; ++i)
            recents.note(QStringLiteral("/docs/%1.md").arg(i));
        recents.note(QStringLiteral("/docs/5.md"));
        recents.forget(QStringLiteral("/docs/12.md"));
    }
    const RecentDocuments relaunched(store);
    const QStringList expected {QStringLiteral("/docs/5.md"), QStringLiteral("/docs/11.md"),
        QStringLiteral("/docs/10.md"), QStringLiteral("/docs/9.md"), QStringLiteral("/docs/8.md"),
        QStringLiteral("/docs/7.md"), QStringLiteral("/docs/6.md"), QStringLiteral("/docs/4.md"),
        QStringLiteral("/docs/3.md")};
    EXPECT_EQ(relaunched.paths(), expected);

    writeBytes(store, "not json");
    EXPECT_TRUE(RecentDocuments(store).paths().isEmpty());
}
