#pragma once
// Display formats of fields, in Brazilian Portuguese: number patterns such as ",0.00" (1.234,56),
// "#,##0.000", "0", "R$ ,0.00" (literal text around the number), optionally with ";" sections for
// negative and zero values; date and time patterns with dd, mm, yyyy, hh, nn, ss, zzz ("mm" after
// "hh" is minutes).

#include "Comum/Money.h"

#include <QDateTime>
#include <QString>

namespace db {

QString formatNumber(const QString &format, double value);
QString formatMoney(const QString &format, Money value);
QString formatDateTime(const QString &format, const QDateTime &value);

} // namespace db
