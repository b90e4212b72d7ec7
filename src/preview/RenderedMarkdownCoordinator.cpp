/*
 * Drives a PreviewSurface from successive descriptions. A changed PreviewInput starts a load and
 * parks the scroll position, and an unchanged one only scrolls. A new jump token either reveals
 * its heading at once or waits. loadFinished applies what waited, the jump before the scroll, and
 * invalidate clears the input so that the next update counts as a change.
 */
#include "RenderedMarkdownCoordinator.h"

#include "PreviewScripts.h"

RenderedMarkdownCoordinator::RenderedMarkdownCoordinator(PreviewSurface &surface)
    : m_surface(surface)
{
}

void RenderedMarkdownCoordinator::update(const RenderedMarkdown &preview)
{
    const RenderedMarkdown::PreviewInput input = preview.input();
    bool reloaded = false;
    if (m_input == input) {
        // A scroll equal to the last one applied is not sent again. While a load is unfinished,
        // applyScrollFraction only stores it.
        if (preview.scrollFraction && m_lastAppliedScrollFraction != preview.scrollFraction) {
            m_lastAppliedScrollFraction = preview.scrollFraction;
            applyScrollFraction(*preview.scrollFraction);
        }
    } else {
        m_input = input;
        m_isLoaded = false;
        m_pendingScrollFraction = preview.scrollFraction;
        m_surface.loadPage(input);
        reloaded = true;
    }

    // Only a new token is a new jump: the slug stays in the description long after it was
    // revealed, and revealing it again on every scroll would pull the page back.
    if (preview.jumpToken == m_lastJumpToken)
        return;
    m_lastJumpToken = preview.jumpToken;
    m_pendingJumpSlug = preview.jumpSlug;
    // After a reload, or while the page still loads, the slug stays pending for loadFinished. A
    // new token without a slug clears any pending jump.
    if (!reloaded && m_isLoaded && preview.jumpSlug) {
        m_pendingJumpSlug.reset();
        revealAnchor(*preview.jumpSlug);
    }
}

void RenderedMarkdownCoordinator::loadFinished()
{
    m_isLoaded = true;
    if (m_pendingJumpSlug) {
        const QString slug = *m_pendingJumpSlug;
        m_pendingJumpSlug.reset();
        revealAnchor(slug);
    } else if (m_pendingScrollFraction) {
        m_lastAppliedScrollFraction = m_pendingScrollFraction;
        applyScrollFraction(*m_pendingScrollFraction);
    }
}

void RenderedMarkdownCoordinator::invalidate()
{
    m_input.reset();
    m_isLoaded = false;
}

void RenderedMarkdownCoordinator::applyScrollFraction(double fraction)
{
    if (!m_isLoaded) {
        m_pendingScrollFraction = fraction;
        return;
    }
    m_surface.runScript(PreviewScripts::scroll(fraction));
}

void RenderedMarkdownCoordinator::revealAnchor(const QString &slug)
{
    m_surface.runScript(PreviewScripts::anchor(slug));
}
