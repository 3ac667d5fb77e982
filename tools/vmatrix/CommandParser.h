#pragma once

#include "MatrixCommand.h"
#include "TemplateMatcher.h"

#include <optional>

// Turns one frame into what it means to the matrix. Pure: it knows the command forms and
// the template, not the matrix's size or state (the caller checks the numbers).
class CommandParser final
{
public:
    explicit CommandParser(std::optional<TemplateMatcher> matcher = std::nullopt);

    MatrixCommand parse(const QByteArray &frame) const;

    const TemplateMatcher *templateMatcher() const { return m_matcher ? &*m_matcher : nullptr; }

private:
    std::optional<TemplateMatcher> m_matcher;
};
