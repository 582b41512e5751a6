#include "db/DisplayFormat.h"

#include "Comum/Formatacao.h"

namespace db {

QString formatNumber(const QString &format, double value)
{
    return FormatarNumero(format, value);
}

QString formatMoney(const QString &format, Money value)
{
    return FormatarNumero(format, value);
}

QString formatDateTime(const QString &format, const QDateTime &value)
{
    return FormatarDataHora(format, value);
}

} // namespace db
