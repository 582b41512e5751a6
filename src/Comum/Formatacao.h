#pragma once
// Numbers and dates in the Brazilian patterns the screens, receipts and reports use:
// ",0.00" shows 1.234,56; "R$ ,0.00" shows R$ 1.234,56; "dd/mm/yyyy hh:nn:ss" shows 31/12/2026 23:59:00.
//
// Number patterns: "0" a digit always shown, "#" a digit shown when significant, the first "."
// the decimal point (shown as ","), a "," among the digits groups thousands (shown as "."), text in
// single or double quotes and any other character are copied. Up to three sections separated by
// ";": positive; negative (written without sign); zero. Rounding is half away from zero.
//
// Date patterns: d dd ddd dddd, m mm mmm mmmm (mmmm or more: the full name), yy yyyy, h hh,
// n nn (and m mm right after an hour), s ss, z zzz, "/" and ":", quoted text; case is ignored.

#include "Comum/Money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

QString FormatarNumero(const QString &formato, double valor);
QString FormatarNumero(const QString &formato, const Money &valor);
QString FormatarNumero(const QString &formato, qint64 valor);
QString FormatarDataHora(const QString &formato, const QDateTime &dataHora);
QString FormatarDataHora(const QString &formato, const QDate &data);
// Any value: money, whole numbers and floating point by the number pattern, dates and times by the
// date pattern, texts as they are; null gives the empty text.
QString FormatarValor(const QString &formato, const QVariant &valor);

// Month names, January first: "Jan", "Fev" … and "janeiro", "fevereiro" …
const QStringList &NomesMesesAbreviados();
const QStringList &NomesMeses();
// Day names, Sunday first.
const QStringList &NomesDiasAbreviados();
const QStringList &NomesDias();
