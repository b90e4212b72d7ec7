#pragma once

#include "RenderedMarkdown.h"

#include <QWidget>

/// The rendered preview as the document desk drives it: the desk says what to show each time
/// something changes, and the pane decides whether that needs a new page or only a scroll.
/// Creating one may start the web engine, so the desk makes it only when a mode first shows it.
class PreviewPane : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual void showContent(const RenderedMarkdown &content) = 0;
};
