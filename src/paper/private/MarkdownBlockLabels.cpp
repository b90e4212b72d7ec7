/*
 * Supplies the one shared empty list read for blocks naming none.
 */
#include "MarkdownBlockLabels.h"

const MarkdownReferenceLabels &MarkdownBlockLabels::none()
{
    static const MarkdownReferenceLabels empty;
    return empty;
}
