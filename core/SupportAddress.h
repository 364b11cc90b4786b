/*
 * Defines, as inline constants, the support mail address and the home page shown to users.
 */
#pragma once

#include <QString>

inline const QString kSupportAddress = QStringLiteral("support@quorvane.example");
inline const QString kHomePage = QStringLiteral("https://www.quorvane.example/folioscope");
