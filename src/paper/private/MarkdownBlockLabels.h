#pragma once

#include "MarkdownReferenceLabels.h"

#include <memory>

/// The reference labels a top-level block names, held apart and shared: most blocks name none,
/// and a long document keeps one per block, so an empty list costs a pointer rather than the
/// lists, keys and bits of one. Reads as the `MarkdownReferenceLabels` it holds.
class MarkdownBlockLabels {
public:
    MarkdownBlockLabels() = default;
    MarkdownBlockLabels(MarkdownReferenceLabels labels) // NOLINT: stands in for the labels it holds
        : m_labels(labels.isEmpty() ? nullptr
                                    : std::make_shared<const MarkdownReferenceLabels>(std::move(labels)))
    {
    }

    const MarkdownReferenceLabels &operator*() const { return m_labels ? *m_labels : none(); }
    const MarkdownReferenceLabels *operator->() const { return &**this; }
    operator const MarkdownReferenceLabels &() const { return **this; } // NOLINT: read as the labels

    friend bool operator==(const MarkdownBlockLabels &a, const MarkdownBlockLabels &b)
    {
        return a.m_labels == b.m_labels || *a == *b;
    }

private:
    static const MarkdownReferenceLabels &none();

    std::shared_ptr<const MarkdownReferenceLabels> m_labels;
};
