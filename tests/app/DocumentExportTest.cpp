/*
 * Exercises DocumentExport's export and print commands against a real MarkdownDocument whose host
 * is a fake. The tests drive the Qt file and print dialogs that the commands open as top-level
 * windows. Each test builds a Fixture, edits or reads the document, and performs a command. It
 * then finds the visible dialog, accepts or rejects it, and checks what was written or which
 * folder was proposed. Together the tests pin down four behaviours: commands stay disabled while
 * the host shows a sheet, an export is held back until a pending edit commits, each document keeps
 * one printer between jobs, and exports and printing propose the same folder.
 */
#include "window/DocumentExport.h"

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "FakeDocumentHost.h"
#include "MarkdownExporter.h"
#include "commands/Command.h"
#include "commands/CommandState.h"
#include "document/DraftStore.h"
#include "document/MarkdownDocument.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>

namespace {

// Scans the top-level widgets for the first visible one of type Dialog and returns null if there
// is none. Hidden dialogs are skipped, so a dialog that was already rejected is not found again.
template<typename Dialog> Dialog *openDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<Dialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// A host whose pending edit (a table cell, say) reaches the document when editing is finished.
struct CommittingHost : FakeDocumentHost {
    // Runs inside finishEditingForSave to push the pending edit into the document. It stays empty
    // in tests that have nothing pending.
    std::function<void()> commit;
    // Commits only when editing is allowed to finish, and returns that same flag. A false return
    // lets the caller hold the export back.
    bool finishEditingForSave() override
    {
        if (commit && editingFinishes)
            commit();
        return editingFinishes;
    }
};

// Members initialize in declaration order, so dir must stay first: drafts takes its path during
// construction, and document and commands take addresses of the members before them.
struct Fixture {
    QTemporaryDir dir;
    DraftStore drafts {dir.filePath(QStringLiteral("Autosave"))};
    CommittingHost host;
    MarkdownDocument document {&drafts};
    QWidget window;
    DocumentExport commands {&document, nullptr, &window};

    Fixture()
    {
        // Attaching the fake host lets each test steer the sheet and editing flags that the
        // commands react to.
        document.setHost(&host);
        window.show();
    }
    // Rejects any file or print dialog a test left open, so it does not outlive the fixture and
    // get picked up by the next test's openDialog scan.
    ~Fixture()
    {
        for (QDialog *dialog : {static_cast<QDialog *>(openDialog<QFileDialog>()),
                 static_cast<QDialog *>(openDialog<QPrintDialog>())}) {
            if (dialog)
                dialog->reject();
        }
    }
    // The state starts enabled and validateCommand may clear it, so a true result means the
    // command did not disable itself.
    bool enabled(const QString &command) const
    {
        CommandState state;
        state.enabled = true;
        commands.validateCommand(command, {}, state);
        return state.enabled;
    }
    // The folder the print dialog proposes for printing to a file.
    static QString printFolder(QPrintDialog *dialog)
    {
        // Finds the print dialog's internal file-name field by its object name. If no such field
        // exists, an empty string comes back and the folder comparison fails instead of crashing.
        const auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        return name ? QFileInfo(name->text()).absolutePath() : QString();
    }
};

// Every command that opens a dialog; all four are checked together while a sheet is open.
const QStringList exportCommands
    = {Command::exportPDF, Command::exportHTML, Command::exportRTF, Command::printDocument};

TEST(DocumentExport, waitsForTheOpenSheetAndForThePendingEditToCommit)
{
    Fixture f;
    f.document.textEdited(QStringLiteral("Before\n"));
    // With a sheet open, each command must report disabled and, if performed anyway, must open no
    // dialog even after events are pumped.
    f.host.sheet = true;
    for (const QString &command : exportCommands) {
        EXPECT_FALSE(f.enabled(command)) << qPrintable(command);
        f.commands.performCommand(command, {});
        pumpEvents(50);
        EXPECT_FALSE(openDialog<QFileDialog>() || openDialog<QPrintDialog>()) << qPrintable(command);
    }

    f.host.sheet = false;
    // The sheet is gone but the edit refuses to finish. The command validates as enabled, yet
    // performing it must still open nothing.
    f.host.editingFinishes = false;
    EXPECT_TRUE(f.enabled(Command::exportHTML));
    f.commands.performCommand(Command::exportHTML, {});
    pumpEvents(50);
    EXPECT_FALSE(openDialog<QFileDialog>()) << "a cell that refuses to commit keeps the export back";

    f.host.editingFinishes = true;
    // The commit runs during the export, so the written HTML must contain text that exists only
    // after finishEditingForSave ran.
    f.host.commit = [&f] { f.document.textEdited(QStringLiteral("After the cell committed\n")); };
    f.commands.performCommand(Command::exportHTML, {});
    QFileDialog *dialog = openDialog<QFileDialog>();
    ASSERT_TRUE(dialog);
    const QString target = f.dir.filePath(QStringLiteral("exported.html"));
    dialog->selectFile(target);
    // accept is called through the meta-object as the dialog's own slot would be. The wait, up to
    // ten seconds, allows for the file appearing after accept returns.
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(target); }, 10000));
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("After the cell committed"));
}

TEST(DocumentExport, keepsOneSharpPrinterWithMarginsWhileTheDocumentIsOpen)
{
    Fixture f;
    f.document.textEdited(QStringLiteral("# Printed\n"));
    f.commands.performCommand(Command::printDocument, {});
    QPrintDialog *dialog = openDialog<QPrintDialog>();
    ASSERT_TRUE(dialog);
    QPrinter *printer = dialog->printer();
    EXPECT_GE(printer->resolution(), 300);
    const QMarginsF margins = printer->pageLayout().margins(QPageLayout::Millimeter);
    // The smallest of the four margins must reach 13.9 mm, so every side is covered by one check.
    EXPECT_GE(std::min({margins.left(), margins.top(), margins.right(), margins.bottom()}), 13.9);
    printer->setPageOrientation(QPageLayout::Landscape); // as chosen in the dialog
    dialog->reject();
    pumpEvents(50);

    // Reopening after a reject must hand the dialog the same printer object, with the landscape
    // orientation still set.
    f.commands.performCommand(Command::printDocument, {});
    dialog = openDialog<QPrintDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->printer(), printer) << "the document's printer is kept between jobs";
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape);
}

TEST(DocumentExport, printAndExportProposeTheSameFolder)
{
    Fixture f;
    // A saved document: its own folder.
    QFile file(f.dir.filePath(QStringLiteral("notes.md")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# Notes\n");
    file.close();
    // Reading from a file gives the document a location, so both the export dialog and the print
    // dialog should propose that file's folder.
    f.document.readFromFile(file.fileName());
    f.commands.performCommand(Command::exportPDF, {});
    QFileDialog *save = openDialog<QFileDialog>();
    ASSERT_TRUE(save);
    EXPECT_EQ(save->directory().absolutePath(), f.dir.path());
    save->reject();
    f.commands.performCommand(Command::printDocument, {});
    QPrintDialog *print = openDialog<QPrintDialog>();
    ASSERT_TRUE(print);
    EXPECT_EQ(Fixture::printFolder(print), f.dir.path());
    print->reject();
    pumpEvents(50);

    // An untitled document: the folder last exported to.
    Fixture untitled;
    untitled.document.textEdited(QStringLiteral("Draft\n"));
    QTemporaryDir elsewhere;
    untitled.commands.performCommand(Command::exportHTML, {});
    save = openDialog<QFileDialog>();
    ASSERT_TRUE(save);
    const QString target = elsewhere.filePath(QStringLiteral("draft.html"));
    save->selectFile(target);
    QMetaObject::invokeMethod(save, "accept");
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(target); }, 10000));

    untitled.commands.performCommand(Command::exportRTF, {});
    save = openDialog<QFileDialog>();
    ASSERT_TRUE(save);
    EXPECT_EQ(save->directory().absolutePath(), elsewhere.path());
    save->reject();
    untitled.commands.performCommand(Command::printDocument, {});
    print = openDialog<QPrintDialog>();
    ASSERT_TRUE(print);
    EXPECT_EQ(Fixture::printFolder(print), elsewhere.path());
}

} // namespace
