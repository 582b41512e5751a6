/*
 * Parses typed amounts into Money and formats them back.
 */
#include "cash/UValorDigitado.h"

#include "Comum/Formatacao.h"

#include <QRegularExpression>

namespace ValorDigitado {

bool Ler(const QString &texto, Money &valor, QString &erro, Sinal sinal)
{
    const QString t = texto.trimmed();
    erro.clear();
    if (t.isEmpty()) {
        valor = Money();
        return true;
    }
    const QString invalido = QStringLiteral("O valor ") + texto + QStringLiteral(" não é um valor válido.");
    // Integer part with or without thousands groups, then the decimals after "," (or after a point
    // followed by one or two digits).
    static const QRegularExpression comVirgula(
        QStringLiteral("^(-?)(\\d{1,3}(?:\\.\\d{3})+|\\d+)(?:,(\\d*))?$"));
    static const QRegularExpression comPonto(QStringLiteral("^(-?)(\\d+)\\.(\\d{1,2})$"));
    // The point pattern is tried first, so "12.50" reads as twelve and a half. "1.234", with three
    // digits after the point, falls through to the comma pattern and reads as 1234.
    QRegularExpressionMatch m = comPonto.match(t);
    if (!m.hasMatch())
        m = comVirgula.match(t);
    if (!m.hasMatch()) {
        erro = invalido;
        return false;
    }
    const QString decimais = m.captured(3);
    if (decimais.size() > 2) {
        erro = invalido;
        return false;
    }
    // Thousands points are stripped and the text rebuilt with a point for Money::fromString:
    // "1.234,5" becomes "1234.5", and "12," becomes "12.0".
    QString inteiro = m.captured(2);
    inteiro.remove(QLatin1Char('.'));
    // More than 12 integer digits is refused before parsing.
    if (inteiro.size() > 12) {
        erro = invalido;
        return false;
    }
    Money lido =
        Money::fromString(inteiro + QLatin1Char('.') + (decimais.isEmpty() ? QStringLiteral("0") : decimais));
    // The sign is applied after parsing, so the digit limits above hold for negative values too.
    if (!m.captured(1).isEmpty())
        lido = -lido;
    if (lido.isNegative() && sinal == Sinal::SemNegativo) {
        erro = QStringLiteral("O valor não pode ser negativo.");
        return false;
    }
    valor = lido;
    return true;
}

QString Formatar(const Money &valor)
{
    return FormatarNumero(QStringLiteral(",0.00"), valor);
}

} // namespace ValorDigitado
