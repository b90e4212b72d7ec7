#pragma once

#include "SettingsStyling.h"
#include "StudioSection.h"
#include "WritingPreferences.h"

#include <QHash>
#include <QWidget>

#include <functional>

class InkWritingPreview;
class PaperCustomizationPreview;
class QLabel;
class QPushButton;
class QScrollArea;
class SettingsSegmentedControl;
class StudioSettingsBindings;
class StudioLetterSections;
class StudioSettingsRows;

/// Which variant of the window a host shows.
struct StudioSettingsOptions {
    /// The document application's layout: Paper, Type, Sound and Appearance, in its wording.
    bool usesWendleLayout = true;
    /// Adds a Storage section for the folder of letters.
    bool showsStorage = false;
};

/// The content of the Settings window: a header with Done, a section picker and the chosen
/// section's cards in a scroll view. Every control writes through the bindings at once, and any
/// change the bindings report is shown again at once. By night (the application's layout with the
/// paper in night mode) the window turns dark.
class StudioSettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize designSize {680, 740};

    StudioSettingsView(StudioSettingsBindings *bindings, StudioSettingsOptions options,
        std::function<void()> close, QWidget *parent = nullptr);
    ~StudioSettingsView() override;

    /// The sections the picker offers: storage only with `showsStorage`, the machine and the desk
    /// only outside the application layout.
    static QList<StudioSection> visibleSections(const StudioSettingsOptions &options);
    QList<StudioSection> visibleSections() const { return visibleSections(m_options); }
    /// The picker's title of a section; the application layout calls the light "Appearance".
    static QString segmentTitle(StudioSection section, const StudioSettingsOptions &options);

    StudioSection section() const { return m_section; }
    /// Shows a section; leaving one stops a playing sound preview.
    void setSection(StudioSection section);
    /// The scrolled content of the section on show.
    QWidget *currentPage() const;
    SettingsSegmentedControl *sectionPicker() const { return m_picker; }
    /// The footer's caption; none in the application layout, which has no footer.
    QString footerCaption() const;
    QPushButton *doneButton() const { return m_done; }

    bool nightStyling() const;
    SettingsStyling styling() const { return SettingsStyling::forNight(nightStyling()); }
    QColor settingsInk() const { return styling().ink; }
    QColor settingsMuted() const { return styling().muted; }

    QSize sizeHint() const override { return designSize; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    QWidget *page(StudioSection section);
    QWidget *buildSection(StudioSection section);
    void buildPaper(QLayout *column);
    void buildType(QLayout *column);
    void buildSound(QLayout *column);
    void buildLight(QLayout *column);
    QWidget *buildHeader();
    QWidget *buildFooter();

    StudioSettingsBindings *m_bindings;
    StudioSettingsOptions m_options;
    std::function<void()> m_close;
    StudioSettingsRows *m_rows;
    StudioLetterSections *m_letter;
    StudioSection m_section = StudioSection::paper;
    WritingPreferences m_shown;
    QHash<StudioSection, QWidget *> m_pages;
    SettingsSegmentedControl *m_picker = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPushButton *m_done = nullptr;
    QPushButton *m_previewButton = nullptr;
    QLabel *m_footerCaption = nullptr;
};
