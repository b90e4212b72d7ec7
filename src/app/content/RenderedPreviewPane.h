#pragma once

#include "content/PreviewPane.h"

class RenderedMarkdownView;

/// The document window's preview pane: the rendered page in the web engine, following the
/// editor's scroll position and jumping to headings.
class RenderedPreviewPane : public PreviewPane {
    Q_OBJECT
public:
    explicit RenderedPreviewPane(QWidget *parent = nullptr);

    void showContent(const RenderedMarkdown &content) override;
    RenderedMarkdownView *view() const { return m_view; }

private:
    RenderedMarkdownView *m_view;
};
