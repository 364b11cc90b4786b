#pragma once

#include <QString>
#include <QStringView>

// A file-name pattern with the wildcards "*" (any run of characters) and "?" (one character),
// matched the way Windows matches it: letter case ignored; "*" or "*.*" matches every name, with or
// without a dot; a pattern ending in ".*" also matches names without a dot ("a*.*" matches "abc"),
// and one ending in "." matches names without a dot ("*." matches "README"). No other character
// is special, so "[1].pdf" means just that. The pattern is prepared once, so matching many names
// costs no set-up per name.
class WildcardPattern
{
public:
    explicit WildcardPattern(const QString& pattern);

    bool matches(QStringView name) const;

private:
    enum class Kind
    {
        Everything,
        Suffix, // "*" followed by text without wildcards, such as "*.pdf"
        General,
    };

    bool matchGeneral(QStringView name) const;
    static bool matchWildcards(QStringView pattern, QStringView name);

    QString m_pattern;
    Kind m_kind = Kind::General;
};
