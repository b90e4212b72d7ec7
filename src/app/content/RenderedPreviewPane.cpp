/*
 * Wraps a RenderedMarkdownView in a layout without margins and passes every showContent call
 * straight to it.
 */
#include "content/RenderedPreviewPane.h"

#include "RenderedMarkdownView.h"

#include <QVBoxLayout>

RenderedPreviewPane::RenderedPreviewPane(QWidget *parent)
    : PreviewPane(parent)
    , m_view(new RenderedMarkdownView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setAccessibleName(QStringLiteral("Preview"));
}

void RenderedPreviewPane::showContent(const RenderedMarkdown &content)
{
    m_view->apply(content);
}
