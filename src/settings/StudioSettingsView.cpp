/*
 * Builds the Settings window as one column: a header with Done, a segmented picker over the
 * visible sections, a scroll area holding one page per section, and, outside the application
 * layout, a footer caption. Every page is built once in the constructor, and switching sections
 * only hides one page and shows another, so each control keeps its widget for the view's life.
 * Rows and previews register callbacks with rows.onSync, and refresh, run on every bindings
 * change, calls sync so they all redraw from the current preferences. m_shown keeps the last
 * preferences seen; refresh compares against it to decide when to stop a sound preview and when
 * the night styling flips.
 */
#include "StudioSettingsView.h"

#include "DeskPalette.h"
#include "InkWritingPreview.h"
#include "PaperCustomizationPreview.h"
#include "PaperSurface.h"
#include "SettingsCard.h"
#include "SettingsCases.h"
#include "SettingsDoneButton.h"
#include "SettingsSegmentedControl.h"
#include "SettingsTile.h"
#include "StudioLetterSections.h"
#include "StudioSettingsBindings.h"
#include "StudioSettingsRows.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// Wraps the overloaded label() in a template so that one instance, such as labelOf<PaperKind>, can
// be passed where a single callable is expected.
template<typename E> QString labelOf(E value)
{
    return label(value);
}

// Draws the play triangle in the given colour, so the icon has to be redrawn whenever the ink
// colour changes.
QIcon playSymbol(const QColor &color)
{
    QPixmap pixmap(QSize(28, 28));
    pixmap.setDevicePixelRatio(2);
    // A new QPixmap has undefined contents, so it is cleared to transparent before the triangle is
    // drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // These are logical coordinates: at ratio 2 the 28-pixel map is 14 units square, so (3,2),
    // (12,7) and (3,12) form a right-pointing triangle centred vertically on 7.
    const QPointF triangle[] = {{3, 2}, {12, 7}, {3, 12}};
    painter.drawPolygon(triangle, 3);
    return QIcon(pixmap);
}

} // namespace

// m_letter receives *m_rows and *bindings by reference, so bindings must not be null and m_rows
// must be built first, which its earlier declaration in the header ensures.
StudioSettingsView::StudioSettingsView(StudioSettingsBindings *bindings, StudioSettingsOptions options,
    std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , m_bindings(bindings)
    , m_options(options)
    , m_close(std::move(close))
    , m_rows(new StudioSettingsRows(*bindings, this))
    , m_letter(new StudioLetterSections(*m_rows, *bindings, this))
{
    setAutoFillBackground(true);
    // m_shown must be filled before styling() is read, because nightStyling() looks at
    // m_shown.nightMode; otherwise the first palette would come from default preferences.
    m_shown = m_bindings->preferences();
    m_rows->setStyling(styling());
    setPalette(styling().palette());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());

    m_picker = new SettingsSegmentedControl(QStringLiteral("Settings section"), this);
    QStringList titles;
    // The titles follow visibleSections() in order, so picker index i always stands for
    // sections[i].
    for (StudioSection section : visibleSections())
        titles.append(segmentTitle(section, m_options));
    m_picker->setTitles(titles);
    m_picker->setSelectedIndex(0);
    // The handler recomputes the section list and ignores an index outside it instead of reading
    // past the end.
    connect(m_picker, &SettingsSegmentedControl::chosen, this, [this](int index) {
        const QList<StudioSection> sections = visibleSections();
        if (index >= 0 && index < sections.size())
            setSection(sections[index]);
    });
    auto *pickerRow = new QHBoxLayout;
    pickerRow->setContentsMargins(30, 0, 30, 20);
    pickerRow->addWidget(m_picker);
    column->addLayout(pickerRow);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // A resizable widget stretches the content to the viewport's width; with the horizontal bar
    // off, pages only ever scroll vertically.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the viewport nor the content paints a background, so the view's own palette, which
    // changes with night styling, shows through.
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *pages = new QVBoxLayout(content);
    pages->setContentsMargins(0, 0, 0, 0);
    pages->setSpacing(0);
    // Every visible section gets its page now; only the page for m_section starts visible, since
    // buildSection creates each page hidden.
    for (StudioSection section : visibleSections()) {
        QWidget *page = buildSection(section);
        page->setParent(content);
        page->setVisible(section == m_section);
        pages->addWidget(page);
        // m_pages holds exactly the visible sections, and setSection refuses any section missing
        // from it.
        m_pages.insert(section, page);
    }
    // The trailing stretch keeps a short page at the top of the scroll area instead of spreading
    // its cards down the viewport.
    pages->addStretch(1);
    m_scroll->setWidget(content);
    column->addWidget(m_scroll, 1);
    // Without a footer m_footerCaption stays null, which setSection checks before updating the
    // caption.
    if (!m_options.usesWendleLayout)
        column->addWidget(buildFooter());

    // Return is the Done button's key; a default button means nothing outside a dialog.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(key, this);
        // With window context, Return or Enter closes the window from whichever of its widgets has
        // focus, just as the Done button does.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // m_close may be an empty std::function, and calling an empty one throws, so it is
            // checked first.
            if (m_close)
                m_close();
        });
    }

    // Any change reported by the bindings, whether made here or elsewhere, runs refresh and so
    // shows again at once.
    connect(m_bindings, &StudioSettingsBindings::changed, this, &StudioSettingsView::refresh);
    // The first sync runs only after every page exists, so every registered row and preview starts
    // from the current preferences.
    m_rows->sync();
}

StudioSettingsView::~StudioSettingsView() = default;

// Filters allStudioSections() in its own order. With the default options (application layout, no
// storage), storage, machine and desk are all dropped; the other layout keeps machine and desk and
// adds storage only when showsStorage is set.
QList<StudioSection> StudioSettingsView::visibleSections(const StudioSettingsOptions &options)
{
    QList<StudioSection> sections;
    for (StudioSection section : allStudioSections()) {
        if (section == StudioSection::storage && !options.showsStorage)
            continue;
        if ((section == StudioSection::machine || section == StudioSection::desk) && options.usesWendleLayout)
            continue;
        sections.append(section);
    }
    return sections;
}

QString StudioSettingsView::segmentTitle(StudioSection section, const StudioSettingsOptions &options)
{
    // Only the application layout renames the light section; every other title is the section's
    // raw value.
    if (section == StudioSection::light && options.usesWendleLayout)
        return QStringLiteral("Appearance");
    return rawValue(section);
}

void StudioSettingsView::setSection(StudioSection section)
{
    // Choosing the section already shown, or one with no page, does nothing, so the preview is not
    // stopped needlessly and m_section never names a section without a page.
    if (section == m_section || !m_pages.contains(section))
        return;
    // A running sound preview is stopped on every section change, not only when leaving the sound
    // page.
    m_bindings->stopSoundPreview();
    m_pages.value(m_section)->hide();
    m_section = section;
    m_pages.value(section)->show();
    // Keeps the picker in step when setSection is called from code; when the picker itself
    // triggered it, this selects the same index again.
    m_picker->setSelectedIndex(int(visibleSections().indexOf(section)));
    // All pages share one scroll area, so the new page is shown from its top rather than at the
    // old page's offset.
    m_scroll->verticalScrollBar()->setValue(0);
    if (m_footerCaption)
        m_footerCaption->setText(footerCaption());
}

QString StudioSettingsView::footerCaption() const
{
    if (m_options.usesWendleLayout)
        return {};
    // The storage page names the letter folder; every other page says the settings are kept on
    // this computer.
    return m_section == StudioSection::storage
        ? QStringLiteral("Your letters · Your chosen folder")
        : QStringLiteral("Saved on this computer · Applies to your writing desk");
}

QWidget *StudioSettingsView::currentPage() const
{
    // QHash::value returns nullptr for a section with no page.
    return m_pages.value(m_section);
}

bool StudioSettingsView::nightStyling() const
{
    // Night styling needs both the application layout and night mode; in the other layout night
    // mode never darkens the window.
    return m_options.usesWendleLayout && m_shown.nightMode;
}

void StudioSettingsView::hideEvent(QHideEvent *event)
{
    // Hiding the window, such as closing it with Done, stops any preview still playing.
    m_bindings->stopSoundPreview();
    QWidget::hideEvent(event);
}

void StudioSettingsView::refresh()
{
    const WritingPreferences preferences = m_bindings->preferences();
    // The preview is stopped when sound is turned on or off, the set changes, or the volume moves,
    // so it never continues with settings that no longer apply.
    if (preferences.soundEnabled != m_shown.soundEnabled
        || preferences.typewriterSound != m_shown.typewriterSound
        || preferences.soundVolume != m_shown.soundVolume)
        m_bindings->stopSoundPreview();
    // wasNight has to be read before m_shown is replaced, since nightStyling() depends on it.
    const bool wasNight = nightStyling();
    m_shown = preferences;
    // The palette and row styling are rebuilt only when night styling flips, not on every
    // preference change.
    if (nightStyling() != wasNight) {
        m_rows->setStyling(styling());
        setPalette(styling().palette());
        // The button is null until buildSound has run; its icon is a pixmap in the old ink colour,
        // so it is drawn again in the new one.
        if (m_previewButton)
            m_previewButton->setIcon(playSymbol(styling().ink));
    }
    m_rows->sync();
}

QWidget *StudioSettingsView::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(30, 26, 30, 24);
    // The application layout has a bare title; the other layout adds a muted caption below its
    // title.
    if (m_options.usesWendleLayout) {
        auto *title = new QLabel(QStringLiteral("Settings"), header);
        title->setFont(SettingsStyling::courierFont(24));
        row->addWidget(title);
    } else {
        auto *titles = new QVBoxLayout;
        titles->setSpacing(7);
        auto *title = new QLabel(QStringLiteral("Make it yours."), header);
        title->setFont(SettingsStyling::courierFont(24));
        auto *caption = new QLabel(QStringLiteral("A little character. A quieter desk."), header);
        caption->setFont(SettingsStyling::systemFont(12));
        // The caption's colour is fixed through a style sheet with the muted ink's colour name, so
        // it does not follow the palette.
        caption->setStyleSheet(QStringLiteral("color: %1").arg(QColor(QRgb(DeskPalette::mutedInk)).name()));
        titles->addWidget(title);
        titles->addWidget(caption);
        row->addLayout(titles);
    }
    row->addStretch(1);
    m_done = new SettingsDoneButton(QStringLiteral("Done"), header);
    m_done->setDefault(true);
    // Done goes through the same m_close check as the Return shortcut.
    connect(m_done, &QPushButton::clicked, this, [this] {
        if (m_close)
            m_close();
    });
    row->addWidget(m_done);
    return header;
}

QWidget *StudioSettingsView::buildFooter()
{
    auto *footer = new QWidget(this);
    auto *column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 8);
    auto *divider = new QFrame(footer);
    divider->setFrameShape(QFrame::HLine);
    // The divider line uses the palette's Mid role, so it follows the current palette.
    divider->setForegroundRole(QPalette::Mid);
    column->addWidget(divider);
    // The caption is set for the section shown now; setSection rewrites it on every change.
    m_footerCaption = new QLabel(footerCaption(), footer);
    m_footerCaption->setFont(SettingsStyling::systemFont(10));
    m_footerCaption->setAlignment(Qt::AlignCenter);
    column->addWidget(m_footerCaption);
    return footer;
}

QWidget *StudioSettingsView::buildSection(StudioSection section)
{
    // The page is created hidden; the constructor shows only the current section's page.
    auto *page = new QWidget(this);
    page->hide();
    // Each page is named after its section's raw value, so it can be found by name.
    page->setObjectName(rawValue(section));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(30, 4, 30, 28);
    column->setSpacing(24);
    // Paper, type, sound and light are built here; machine, desk and storage are built by m_letter
    // in the same column.
    switch (section) {
    case StudioSection::paper:
        buildPaper(column);
        break;
    case StudioSection::type:
        buildType(column);
        break;
    case StudioSection::sound:
        buildSound(column);
        break;
    case StudioSection::light:
        buildLight(column);
        break;
    case StudioSection::machine:
        m_letter->buildMachine(column);
        break;
    case StudioSection::desk:
        m_letter->buildDesk(column);
        break;
    case StudioSection::storage:
        m_letter->buildStorage(column);
        break;
    }
    return page;
}

void StudioSettingsView::buildPaper(QLayout *column)
{
    StudioSettingsRows &rows = *m_rows;
    auto *preview = new PaperCustomizationPreview;
    // The paper preview also receives the night flag, which it reads from this view at each sync.
    rows.onSync([this, preview](const WritingPreferences &p) { preview->setPreferences(p, nightStyling()); });
    column->addWidget(preview);

    // The application always feeds its sheet from the top with wide margins, so it offers no
    // page layout: a choice made here would be lost at the next launch.
    if (!m_options.usesWendleLayout) {
        SettingsCard *layout = rows.card(QStringLiteral("Page layout"));
        // The segment titles are listed in the order of casesOf<PaperMotion>(); the getter maps
        // the current value to its index and the setter maps an index back, so selecting segment 1
        // stores motions[1].
        const QList<PaperMotion> motions = casesOf<PaperMotion>();
        layout->rows()->addWidget(rows.segmented(
            QStringLiteral("Paper motion"), 240, {QStringLiteral("Sheet"), QStringLiteral("Paper roll")},
            [this, motions] { return int(motions.indexOf(m_bindings->preferences().paperMotion)); },
            [this, motions](
                int i) { m_rows->edit([&](WritingPreferences &p) { p.paperMotion = motions[i]; }); }));
        const QList<PaperStartPosition> starts = casesOf<PaperStartPosition>();
        QStringList startTitles;
        // Start segments are titled from each case's capitalised raw value, so titles and cases
        // stay in the same order.
        for (PaperStartPosition start : starts)
            startTitles.append(capitalisedRawValue(start));
        layout->rows()->addWidget(rows.segmented(
            QStringLiteral("Start writing"), 220, startTitles,
            [this, starts] { return int(starts.indexOf(m_bindings->preferences().paperStartPosition)); },
            [this, starts](
                int i) { m_rows->edit([&](WritingPreferences &p) { p.paperStartPosition = starts[i]; }); }));
        // The note starts empty; each sync fills it with text matching the chosen start position,
        // bottom or otherwise.
        QLabel *startNote = rows.note({});
        rows.onSync([startNote](const WritingPreferences &p) {
            startNote->setText(p.paperStartPosition == PaperStartPosition::bottom
                    ? QStringLiteral("Start at the lower writing line. Each new line feeds the paper upward.")
                    : QStringLiteral("Start near the top. The paper feeds upward when the writing reaches "
                                     "the lower band."));
        });
        layout->rows()->addWidget(startNote);
        layout->rows()->addWidget(
            rows.toggle(QStringLiteral("Wide margins"), &WritingPreferences::wideMargins));
        column->addWidget(layout);
    }

    SettingsCard *surface
        = rows.card(QStringLiteral("Paper surface"), QStringLiteral("Choose the feel of your sheet."));
    surface->rows()->addWidget(rows.swatches<PaperKind>(
        QStringLiteral("Paper colour"), &WritingPreferences::paper, casesOf<PaperKind>(),
        [](PaperKind kind) { return PaperSurface::color(kind, false); }, labelOf<PaperKind>));
    surface->rows()->addWidget(rows.menu<PaperTexture>(QStringLiteral("Texture"),
        &WritingPreferences::paperTexture, casesOf<PaperTexture>(), labelOf<PaperTexture>));
    QWidget *detail = rows.control(
        QStringLiteral("Texture detail"), &WritingPreferences::textureStrength, {0, 1, 0.01}, {}, true);
    // The detail slider is shown only for textures other than smooth.
    rows.showWhen(detail, [](const WritingPreferences &p) { return p.paperTexture != PaperTexture::smooth; });
    surface->rows()->addWidget(detail);
    // Curved corners are offered only outside the application layout.
    if (!m_options.usesWendleLayout)
        surface->rows()->addWidget(
            rows.toggle(QStringLiteral("Curved upper corners"), &WritingPreferences::curvedPaper));
    column->addWidget(surface);

    SettingsCard *embossing = rows.card(
        QStringLiteral("Embossing"), QStringLiteral("A quiet impression pressed into the paper."));
    embossing->rows()->addWidget(rows.menu<PaperEmbossing>(QStringLiteral("Mark"),
        &WritingPreferences::paperEmbossing, casesOf<PaperEmbossing>(), labelOf<PaperEmbossing>));
    QWidget *relief
        = rows.control(QStringLiteral("Relief"), &WritingPreferences::embossingDepth, {0, 1, 0.01}, {}, true);
    // Relief is shown only when an embossing mark other than none is chosen.
    rows.showWhen(
        relief, [](const WritingPreferences &p) { return p.paperEmbossing != PaperEmbossing::none; });
    embossing->rows()->addWidget(relief);
    embossing->rows()->addWidget(
        rows.toggle(QStringLiteral("Botanical margins"), &WritingPreferences::garden));
    column->addWidget(embossing);
}

void StudioSettingsView::buildType(QLayout *column)
{
    StudioSettingsRows &rows = *m_rows;
    auto *preview = new InkWritingPreview;
    rows.onSync([preview](const WritingPreferences &p) { preview->setPreferences(p); });
    column->addWidget(preview);

    SettingsCard *typeface = rows.card(QStringLiteral("Typeface"));
    typeface->rows()->addWidget(rows.menu<WritingFont>(QStringLiteral("Writing font"),
        &WritingPreferences::writingFont, casesOf<WritingFont>(), labelOf<WritingFont>));
    // The type size runs over fontSizeRange in whole steps of 1, labelled in points.
    typeface->rows()->addWidget(rows.control(QStringLiteral("Type size"), &WritingPreferences::fontSize,
        {WritingPreferences::fontSizeRange.minimum, WritingPreferences::fontSizeRange.maximum, 1},
        QStringLiteral("pt"), false));
    // The letter strike row exists only when the bindings return a direction at build time; the
    // list order matches the titles, above then below, and below is shown if the value later turns
    // empty.
    if (m_bindings->strikeDirection()) {
        const QList<LetterStrikeDirection> directions {
            LetterStrikeDirection::above, LetterStrikeDirection::below};
        typeface->rows()->addWidget(rows.segmented(
            QStringLiteral("Letter strike"), 220,
            {QStringLiteral("From above"), QStringLiteral("From below")},
            [this, directions] {
                return int(
                    directions.indexOf(m_bindings->strikeDirection().value_or(LetterStrikeDirection::below)));
            },
            [this, directions](int i) { m_bindings->setStrikeDirection(directions[i]); }));
    }
    column->addWidget(typeface);

    SettingsCard *ink = rows.card(QStringLiteral("Ribbon & ink"));
    ink->rows()->addWidget(rows.toggle(QStringLiteral("Worn ribbon"), &WritingPreferences::wornInk));
    QWidget *buildup = rows.control(
        QStringLiteral("Ink buildup"), &WritingPreferences::inkBuildup, {0, 1, 0.01}, {}, true);
    QLabel *buildupNote
        = rows.note(QStringLiteral("Uneven strikes leave some letters darker and thicker, others faint."));
    buildupNote->setObjectName(QStringLiteral("Ink buildup note"));
    // The buildup slider and its note share one rule, so both appear only while the worn ribbon is
    // on.
    for (QWidget *row : {buildup, static_cast<QWidget *>(buildupNote)}) {
        rows.showWhen(row, [](const WritingPreferences &p) { return p.wornInk; });
        ink->rows()->addWidget(row);
    }
    // Ink darkness ends at 1 but starts at inkStrengthRange.minimum rather than 0.
    ink->rows()->addWidget(rows.control(QStringLiteral("Ink darkness"), &WritingPreferences::inkStrength,
        {WritingPreferences::inkStrengthRange.minimum, 1, 0.01}, {}, true));
    ink->rows()->addWidget(
        rows.swatches<RibbonColor>(QStringLiteral("Ribbon colour"), &WritingPreferences::ribbon,
            casesOf<RibbonColor>(), SettingsStyling::ribbonColor, capitalisedRawValue<RibbonColor>));
    column->addWidget(ink);
    column->addWidget(rows.note(
        QStringLiteral("Fonts and paper styling stay on your desk. Text exports contain your words.")));
}

void StudioSettingsView::buildSound(QLayout *column)
{
    StudioSettingsRows &rows = *m_rows;
    const bool wendle = m_options.usesWendleLayout;
    SettingsCard *sounds = wendle ? rows.card(QStringLiteral("Rapworth"))
                                  : rows.card(QStringLiteral("Typewriter sounds"),
                                      QStringLiteral("Give every keystroke its own character."));
    sounds->rows()->addWidget(
        rows.toggle(QStringLiteral("Mechanical sounds"), &WritingPreferences::soundEnabled));
    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("Sound sets"));
    auto *tiles = new QGridLayout(grid);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(12);
    // The application layout offers only the soft and classic sets with its own subtitles; the
    // other layout offers every TypewriterSound case with its subtitle.
    QList<std::pair<TypewriterSound, QString>> offered;
    if (wendle) {
        offered = {{TypewriterSound::soft, QStringLiteral("Recorded key presses")},
            {TypewriterSound::classic, QStringLiteral("Recorded key presses and releases")}};
    } else {
        for (TypewriterSound sound : casesOf<TypewriterSound>())
            offered.append({sound, subtitle(sound)});
    }
    for (int i = 0; i < offered.size(); ++i)
        tiles->addWidget(rows.soundChoice(offered[i].first, offered[i].second), i / 2, i % 2);
    // Set tiles stay visible but are disabled while mechanical sounds are off.
    rows.enableWhen(grid, [](const WritingPreferences &p) { return p.soundEnabled; });
    sounds->rows()->addWidget(grid);
    column->addWidget(sounds);

    SettingsCard *level = rows.card(QStringLiteral("Listening level"));
    QWidget *volume
        = rows.control(QStringLiteral("Volume"), &WritingPreferences::soundVolume, {0, 1, 0.01}, {}, true);
    rows.enableWhen(volume, [](const WritingPreferences &p) { return p.soundEnabled; });
    level->rows()->addWidget(volume);
    // m_previewButton is kept so that refresh can redraw its icon when night styling flips.
    auto *preview = new QPushButton(playSymbol(styling().ink), QStringLiteral("Preview sound"));
    m_previewButton = preview;
    preview->setObjectName(QStringLiteral("Preview sound"));
    preview->setFont(SettingsStyling::systemFont(13));
    preview->setMinimumHeight(30);
    preview->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(preview, &QPushButton::clicked, this, [this] { m_bindings->previewSound(); });
    // Preview is enabled only with sound on and a volume above 0, since it would be silent
    // otherwise.
    rows.enableWhen(preview, [](const WritingPreferences &p) { return p.soundEnabled && p.soundVolume > 0; });
    level->rows()->addWidget(preview);
    // The caption is added only outside the application layout, in the same muted colour as the
    // header caption.
    if (!wendle) {
        QLabel *caption = rows.note(QStringLiteral("A few keys and a carriage return"));
        caption->setStyleSheet(QStringLiteral("color: %1").arg(QColor(QRgb(DeskPalette::mutedInk)).name()));
        level->rows()->addWidget(caption);
    }
    column->addWidget(level);
    column->addWidget(rows.note(
        QStringLiteral("Preview plays only when you press the button. Mute stops the sounds immediately.")));
}

void StudioSettingsView::buildLight(QLayout *column)
{
    // With no appearance value from the bindings, the light section shows m_letter's night lamp
    // instead of a theme picker.
    if (!m_bindings->appearance()) {
        m_letter->buildNightLamp(column);
        return;
    }
    SettingsCard *appearance = m_rows->card(QStringLiteral("Appearance"));
    const QList<SettingsAppearance> choices = allSettingsAppearances();
    QStringList titles;
    for (SettingsAppearance choice : choices)
        titles.append(label(choice));
    appearance->rows()->addWidget(m_rows->segmented(
        QStringLiteral("Theme"), 245, titles,
        [this, choices] {
            // An empty appearance value shows as the system theme.
            return int(choices.indexOf(m_bindings->appearance().value_or(SettingsAppearance::system)));
        },
        [this, choices](int i) { m_bindings->setAppearance(choices[i]); }));
    column->addWidget(appearance);
}
