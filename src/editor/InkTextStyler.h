#pragma once

class InkTextView;

/// What the paper editor asks of whoever styles its text: the Markdown paper styler in Markdown
/// mode, and the Markdown block handling of letter mode. The editor calls it from its deferred
/// update, never while an input method composes, with its own delegate callbacks silenced.
class InkTextStyler {
public:
    virtual ~InkTextStyler() = default;

    /// Restyles the paper of a Markdown-mode view: `showingSource` shows the raw source with the
    /// plain paper look; `reset` rebuilds everything even when the text did not change.
    virtual void refresh(InkTextView &view, bool showingSource, bool reset) = 0;

    /// Between keys, once the paper is still: readies what the next caret moves will show. True
    /// when there is more to ready, in another call.
    virtual bool foresee(InkTextView &view)
    {
        (void)view;
        return false;
    }

    /// Between keys: styles some of the blocks a refresh left for later (far from view in a long
    /// document), in a slice of a few milliseconds. True when some remain, for another call.
    virtual bool catchUp(InkTextView &view)
    {
        (void)view;
        return false;
    }

    /// Letter mode: restyles the Markdown blocks of the paragraphs in [location, location + length).
    virtual void refreshBlocks(InkTextView &view, int location, int length)
    {
        (void)view;
        (void)location;
        (void)length;
    }
};
