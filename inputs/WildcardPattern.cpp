/*
 * Sorts each pattern into one of three kinds once, in the constructor, and matches names by the
 * cheapest route: accept everything, compare a suffix ignoring case, or run general wildcard
 * matching with the dot rules.
 */
#include "inputs/WildcardPattern.h"

namespace
{
bool hasWildcard(QStringView text)
{
    return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'));
}

bool sameLetter(QChar a, QChar b)
{
    // Comparing for equality first skips case folding for the common exact match.
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}
} // namespace

WildcardPattern::WildcardPattern(const QString& pattern)
    : m_pattern(pattern)
{
    // A suffix pattern must have no further wildcard and must not end in ".", because a trailing
    // dot needs matchGeneral's no-dot retry. For example, "*.pdf" becomes a suffix of ".pdf",
    // while "*." stays general.
    if (pattern == QLatin1String("*") || pattern == QLatin1String("*.*"))
        m_kind = Kind::Everything;
    else if (pattern.startsWith(QLatin1Char('*')) && !hasWildcard(QStringView(pattern).mid(1))
        && !pattern.endsWith(QLatin1Char('.')))
        m_kind = Kind::Suffix;
}

bool WildcardPattern::matches(QStringView name) const
{
    switch (m_kind) {
    case Kind::Everything:
        return true;
    case Kind::Suffix:
        return name.endsWith(QStringView(m_pattern).mid(1), Qt::CaseInsensitive);
    case Kind::General:
        break;
    }
    return matchGeneral(name);
}

bool WildcardPattern::matchGeneral(QStringView name) const
{
    const QStringView pattern(m_pattern);
    if (matchWildcards(pattern, name))
        return true;
    // The retry runs only for names without a dot. For example, "a*.*" fails on "abc" as written,
    // then "a*" matches once ".*" is chopped.
    const bool noDot = !name.contains(QLatin1Char('.'));
    if (noDot && pattern.endsWith(QLatin1String(".*")))
        return matchWildcards(pattern.chopped(2), name);
    if (noDot && pattern.endsWith(QLatin1Char('.')))
        return matchWildcards(pattern.chopped(1), name);
    return false;
}

// Greedy matching with one point of return: after a "*", a mismatch retries one character
// further along the name. Linear in practice, and never exponential.
bool WildcardPattern::matchWildcards(QStringView pattern, QStringView name)
{
    qsizetype p = 0;
    qsizetype n = 0;
    qsizetype starAt = -1;
    qsizetype resumeAt = 0;
    while (n < name.size()) {
        // Each new "*" replaces the earlier return point. For example, "*b" on "ab": the star is
        // at 0 and resumeAt is 0; "b" fails against "a", so p returns to 1 and n moves to 1, where
        // "b" matches.
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size()
            && (pattern[p] == QLatin1Char('?') || sameLetter(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (starAt >= 0) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    // Stars left at the end of the pattern match an empty remainder, so "a*" matches "a".
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}
