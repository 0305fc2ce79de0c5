#pragma once

#include <QString>

// The labels of a card's phone numbers, e-mail addresses, postal addresses and web addresses. A label
// the vCard gives in its own words (an item's X-ABLabel) is kept as written.
namespace kit::contacts::labels {

inline const QString Home = QStringLiteral("home");
inline const QString Work = QStringLiteral("work");
inline const QString Other = QStringLiteral("other");
inline const QString Main = QStringLiteral("main");
inline const QString Mobile = QStringLiteral("mobile");
inline const QString IPhone = QStringLiteral("iPhone");
inline const QString HomeFax = QStringLiteral("homeFax");
inline const QString WorkFax = QStringLiteral("workFax");
inline const QString OtherFax = QStringLiteral("otherFax");
inline const QString Pager = QStringLiteral("pager");
inline const QString HomePage = QStringLiteral("homePage");

} // namespace kit::contacts::labels
