#pragma once
// Amounts typed by the cashier, in the Brazilian way: "1.234,56", "1234,56", "12,5", "10". A point
// with one or two digits after it is also taken as the decimal separator ("12.50"); points
// grouping thousands must group exactly three digits. At most two decimals.

#include "Comum/Money.h"

#include <QString>

namespace ValorDigitado {

enum class Sinal { SemNegativo, ComNegativo };

// The value, or false with the message to show: "O valor " + text + " não é um valor válido." for
// letters, misplaced separators or more than two decimals, "O valor não pode ser negativo." for a
// minus sign where none is allowed. An empty text is zero.
bool Ler(const QString &texto, Money &valor, QString &erro, Sinal sinal = Sinal::SemNegativo);

// ",0.00" of a value: "1.234,56".
QString Formatar(const Money &valor);

} // namespace ValorDigitado
