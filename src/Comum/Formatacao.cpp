/*
 * Formats numbers and dates by Brazilian-style patterns. Each number first becomes a Decimal of
 * digit strings: exactly from the integer scale of Money and whole numbers, and through fifteen
 * significant digits from a double. Then formatar picks the positive, negative or zero section,
 * and analisar reads that section into prefix, suffix and digit counts. The Decimal is rounded to
 * the section's maximum decimals, and aplicar pads, groups and assembles the text. Dates are
 * written by scanning the pattern in runs of one letter, and FormatarValor sends a QVariant to
 * whichever of these fits its type.
 */
#include "Comum/Formatacao.h"

#include <QList>

#include <cmath>

namespace {

// A non-negative decimal as digit strings, so that money is formatted exactly.
struct Decimal
{
    QString inteiros; // without leading zeros ("" for zero)
    QString decimais; // any length, may end in zeros

    // True for zero at any length of digits, including both strings empty.
    bool zero() const
    {
        for (const QChar c : inteiros + decimais) {
            if (c != QLatin1Char('0'))
                return false;
        }
        return true;
    }

    // Half away from zero at the given number of decimals.
    Decimal arredondado(int casas) const
    {
        Decimal r;
        // Decimals are cut or padded to exactly casas and appended to the whole digits, so a
        // rounding carry runs through both parts as one digit string; only the first dropped digit
        // decides. Example: inteiros "9", decimais "995", casas 2 give digitos "999"; the dropped
        // 5 rounds up, every 9 becomes 0 and a 1 is prepended, giving "1000", that is inteiros
        // "10" and decimais "00".
        QString digitos = inteiros + decimais.leftJustified(casas, QLatin1Char('0'), true);
        const bool sobe = decimais.size() > casas && decimais[casas] >= QLatin1Char('5');
        if (sobe) {
            qsizetype i = digitos.size() - 1;
            while (i >= 0 && digitos[i] == QLatin1Char('9')) {
                digitos[i] = QLatin1Char('0');
                --i;
            }
            // The carry passed the first digit, so the number gains one digit.
            if (i < 0)
                digitos.prepend(QLatin1Char('1'));
            else
                digitos[i] = QChar(digitos[i].unicode() + 1);
        }
        r.inteiros = digitos.left(digitos.size() - casas);
        r.decimais = digitos.right(casas);
        // Keeps the rule that inteiros has no leading zeros and is empty for zero.
        while (r.inteiros.startsWith(QLatin1Char('0')))
            r.inteiros.remove(0, 1);
        return r;
    }
};

// Splits a scaled integer into whole and fraction digits; escala must be 10 to the casas for the
// fraction padding to line up. Example: valor 123456, casas 2, escala 100 give inteiros "1234" and
// decimais "56"; valor 5 gives inteiros "" and decimais "05".
Decimal deInteiro(quint64 valor, int casas, quint64 escala)
{
    Decimal d;
    d.inteiros = QString::number(valor / escala);
    if (casas > 0)
        d.decimais = QString::number(valor % escala).rightJustified(casas, QLatin1Char('0'));
    if (d.inteiros == QLatin1String("0"))
        d.inteiros.clear();
    return d;
}

// Fifteen significant digits first, as a double carries no more; then exact decimal rounding.
Decimal deDouble(double valor)
{
    // Example: 1234.5 prints as "1.23450000000000e+03", so the mantissa is "123450000000000" and
    // the exponent 3, making the first four digits whole and the rest decimals. For 0.05 the
    // exponent is -2, so one zero goes before the mantissa and every digit is decimal. The sign is
    // left to the callers.
    const QString e = QString::number(std::fabs(valor), 'e', 14); // "d.dddddddddddddde+XX"
    const qsizetype posE = e.indexOf(QLatin1Char('e'));
    QString mantissa = e.left(posE);
    mantissa.remove(QLatin1Char('.'));
    const int expoente = e.mid(posE + 1).toInt();
    Decimal d;
    if (expoente >= 0) {
        // A large exponent pads with zeros so that the whole part has exactly expoente + 1 digits.
        const QString completa = mantissa.leftJustified(expoente + 1, QLatin1Char('0'));
        d.inteiros = completa.left(expoente + 1);
        d.decimais = completa.mid(expoente + 1);
    } else {
        d.decimais = QString(-expoente - 1, QLatin1Char('0')) + mantissa;
    }
    while (d.inteiros.startsWith(QLatin1Char('0')))
        d.inteiros.remove(0, 1);
    return d;
}

// Splits at each ';' outside quotes; quoted text stays in its section, quotes included, for
// analisar to read. There is always at least one section, an empty one for an empty pattern.
QStringList secoes(const QString &formato)
{
    QStringList lista;
    QString atual;
    QChar aspas;
    for (const QChar c : formato) {
        if (!aspas.isNull()) {
            if (c == aspas)
                aspas = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            aspas = c;
        } else if (c == QLatin1Char(';')) {
            lista.append(atual);
            atual.clear();
            continue;
        }
        atual.append(c);
    }
    lista.append(atual);
    return lista;
}

// One section as analisar reads it: literal text before and after the digits, the zero-padded
// count of whole digits, the fixed and the maximum count of decimals, and whether thousands are
// grouped.
struct Secao
{
    QString prefixo;
    QString sufixo;
    int minimoInteiros = 0;
    int minimoDecimais = 0;
    int maximoDecimais = 0;
    bool agrupar = false;
};

// Reads one section left to right. Literals go to prefixo until the first digit placeholder or
// point, and to sufixo after it. Whole digits are counted from the first '0' on, so "#,##0.0#"
// gives minimoInteiros 1, minimoDecimais 1, maximoDecimais 2 and grouping. Only the first '.' is
// the decimal point; a later one is copied as a literal.
Secao analisar(const QString &texto)
{
    Secao s;
    bool numeroComecou = false;
    bool depoisDoPonto = false;
    int inteirosDesdePrimeiroZero = 0;
    bool zeroVisto = false;
    int posicaoDecimal = 0;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        QString literal;
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype fim = texto.indexOf(c, i + 1);
            // An unclosed quote takes the rest of the section as literal text.
            literal = texto.mid(i + 1, (fim < 0 ? texto.size() : fim) - i - 1);
            i = fim < 0 ? texto.size() : fim;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            numeroComecou = true;
            if (depoisDoPonto) {
                ++posicaoDecimal;
                // Each decimal placeholder raises the maximum, and a '0' also raises the minimum
                // to its own position, so "0.#0" still shows two decimals.
                s.maximoDecimais = posicaoDecimal;
                if (c == QLatin1Char('0'))
                    s.minimoDecimais = posicaoDecimal;
            } else {
                zeroVisto = zeroVisto || c == QLatin1Char('0');
                if (zeroVisto)
                    ++inteirosDesdePrimeiroZero;
            }
            continue;
        } else if (c == QLatin1Char('.') && !depoisDoPonto) {
            numeroComecou = true;
            depoisDoPonto = true;
            continue;
        } else if (c == QLatin1Char(',')) {
            s.agrupar = true;
            continue;
        } else {
            literal = c;
        }
        (numeroComecou ? s.sufixo : s.prefixo) += literal;
    }
    s.minimoInteiros = inteirosDesdePrimeiroZero;
    return s;
}

// Puts a '.' before every group of three digits counted from the right: "1234567" gives
// "1.234.567".
QString agrupado(const QString &digitos)
{
    QString r;
    for (qsizetype i = 0; i < digitos.size(); ++i) {
        if (i > 0 && (digitos.size() - i) % 3 == 0)
            r += QLatin1Char('.');
        r += digitos[i];
    }
    return r;
}

QString aplicar(const Secao &s, const Decimal &d, bool sinal)
{
    QString inteiros = d.inteiros;
    // Pads to the pattern's fixed whole digits; with no '0' before the point, a value under one
    // has no whole digits at all.
    if (inteiros.size() < s.minimoInteiros)
        inteiros = inteiros.rightJustified(s.minimoInteiros, QLatin1Char('0'));
    if (s.agrupar)
        inteiros = agrupado(inteiros);
    QString decimais = d.decimais;
    // Drops trailing zeros beyond the fixed decimals, so under "0.##" 1.50 shows 1,5 and 1.00
    // shows 1.
    while (decimais.size() > s.minimoDecimais && decimais.endsWith(QLatin1Char('0')))
        decimais.chop(1);
    QString numero = inteiros;
    if (!decimais.isEmpty())
        numero += QLatin1Char(',') + decimais;
    // The minus goes before the prefix, so "R$ ,0.00" gives -R$ 1.234,56.
    return (sinal ? QStringLiteral("-") : QString()) + s.prefixo + numero + s.sufixo;
}

QString formatar(const QString &formato, const Decimal &valor, bool negativo)
{
    const QStringList lista = secoes(formato);
    // The negative section is used only when it exists and is not empty; otherwise the positive
    // one is used and aplicar adds the minus.
    int indice = negativo && lista.size() > 1 && !lista[1].isEmpty() ? 1 : 0;
    Secao secao = analisar(lista[indice]);
    Decimal arredondado = valor.arredondado(secao.maximoDecimais);
    // Chosen by the rounded value: under ",0.00;;\"nada\"" 0.004 rounds to zero and shows "nada",
    // the zero section being rebuilt from zero with its own decimal count.
    if (arredondado.zero() && lista.size() > 2 && !lista[2].isEmpty()) {
        indice = 2;
        secao = analisar(lista[2]);
        arredondado = Decimal().arredondado(secao.maximoDecimais);
    }
    // No minus for the negative section, whose text carries its own sign, nor for a value that
    // rounded to zero, so -0.001 under "0.00" shows 0,00.
    return aplicar(secao, arredondado, negativo && indice == 0 && !arredondado.zero());
}

} // namespace

QString FormatarNumero(const QString &formato, double valor)
{
    // Non-finite values, magnitudes of 1e18 and above, and an empty pattern fall back to fifteen
    // significant digits with a decimal comma.
    if (!std::isfinite(valor) || std::fabs(valor) >= 1e18 || formato.isEmpty())
        return QString::number(valor, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    return formatar(formato, deDouble(valor), valor < 0);
}

QString FormatarNumero(const QString &formato, const Money &valor)
{
    const qint64 escalado = valor.scaled();
    // Negating in unsigned keeps the most negative scaled value representable.
    const quint64 absoluto = escalado < 0 ? 0 - static_cast<quint64>(escalado) : escalado;
    const Decimal d = deInteiro(absoluto, Money::Decimals, Money::Scale);
    if (formato.isEmpty()) {
        // Without a pattern the value shows its stored decimals with trailing zeros trimmed, then
        // a bare point removed.
        QString texto = valor.toString(Money::Decimals);
        while (texto.endsWith(QLatin1Char('0')))
            texto.chop(1);
        if (texto.endsWith(QLatin1Char('.')))
            texto.chop(1);
        return texto.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    return formatar(formato, d, escalado < 0);
}

QString FormatarNumero(const QString &formato, qint64 valor)
{
    // The same unsigned negation, so the most negative qint64 still yields its magnitude.
    const quint64 absoluto = valor < 0 ? 0 - static_cast<quint64>(valor) : valor;
    if (formato.isEmpty())
        return QString::number(valor);
    // Scale 1 and no decimals, so the Decimal holds just the whole digits.
    return formatar(formato, deInteiro(absoluto, 0, 1), valor < 0);
}

// --- Dates ---------------------------------------------------------------------------------------

const QStringList &NomesMesesAbreviados()
{
    // Built once on the first call and shared by every later caller.
    static const QStringList nomes = {QStringLiteral("Jan"), QStringLiteral("Fev"), QStringLiteral("Mar"),
                                      QStringLiteral("Abr"), QStringLiteral("Mai"), QStringLiteral("Jun"),
                                      QStringLiteral("Jul"), QStringLiteral("Ago"), QStringLiteral("Set"),
                                      QStringLiteral("Out"), QStringLiteral("Nov"), QStringLiteral("Dez")};
    return nomes;
}

const QStringList &NomesMeses()
{
    static const QStringList nomes = {
        QStringLiteral("janeiro"), QStringLiteral("fevereiro"), QStringLiteral("março"),
        QStringLiteral("abril"),   QStringLiteral("maio"),      QStringLiteral("junho"),
        QStringLiteral("julho"),   QStringLiteral("agosto"),    QStringLiteral("setembro"),
        QStringLiteral("outubro"), QStringLiteral("novembro"),  QStringLiteral("dezembro")};
    return nomes;
}

const QStringList &NomesDiasAbreviados()
{
    static const QStringList nomes = {QStringLiteral("dom"), QStringLiteral("seg"), QStringLiteral("ter"),
                                      QStringLiteral("qua"), QStringLiteral("qui"), QStringLiteral("sex"),
                                      QStringLiteral("sáb")};
    return nomes;
}

const QStringList &NomesDias()
{
    static const QStringList nomes = {QStringLiteral("domingo"),      QStringLiteral("segunda-feira"),
                                      QStringLiteral("terça-feira"),  QStringLiteral("quarta-feira"),
                                      QStringLiteral("quinta-feira"), QStringLiteral("sexta-feira"),
                                      QStringLiteral("sábado")};
    return nomes;
}

QString FormatarDataHora(const QString &formato, const QDateTime &dataHora)
{
    const QDate data = dataHora.date();
    const QTime hora = dataHora.time();
    // dayOfWeek runs from 1 for Monday to 7 for Sunday; the remainder maps Sunday to 0 to index
    // the Sunday-first name lists.
    const int diaSemana = data.dayOfWeek() % 7; // Sunday first
    auto dois = [](int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); };

    QString r;
    QChar ultimaLetra;
    for (qsizetype i = 0; i < formato.size();) {
        const QChar c = formato[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype fim = formato.indexOf(c, i + 1);
            r += formato.mid(i + 1, (fim < 0 ? formato.size() : fim) - i - 1);
            // Quoted text is copied without its quotes; an unclosed quote copies the rest of the
            // pattern.
            i = fim < 0 ? formato.size() : fim + 1;
            continue;
        }
        QChar letra = c.toUpper();
        // A run counts letters without regard to case, so "Dd" acts as "dd".
        qsizetype n = 1;
        while (i + n < formato.size() && formato[i + n].toUpper() == letra)
            ++n;
        if (letra.isLetter() && letra.unicode() < 0x80) {
            // An m run right after an hour means minutes. Only ASCII letters update ultimaLetra,
            // so the ':' in "hh:mm" keeps the link, while "dd/mm" stays a month.
            if (letra == QLatin1Char('M') && ultimaLetra == QLatin1Char('H'))
                letra = QLatin1Char('N');
            ultimaLetra = letra;
        }
        switch (letra.unicode()) {
        // One to four d give the day, the padded day, the short and the full weekday; five give
        // the date as dd/mm/yyyy and six or more the long written date, both by calling this
        // function again.
        case 'D':
            if (n == 1)
                r += QString::number(data.day());
            else if (n == 2)
                r += dois(data.day());
            else if (n == 3)
                r += NomesDiasAbreviados().at(diaSemana);
            else if (n == 4)
                r += NomesDias().at(diaSemana);
            else if (n == 5)
                r += FormatarDataHora(QStringLiteral("dd/mm/yyyy"), dataHora);
            else
                r += FormatarDataHora(QStringLiteral("dddd, d 'de' mmmm 'de' yyyy"), dataHora);
            break;
        case 'M':
            if (n == 1)
                r += QString::number(data.month());
            else if (n == 2)
                r += dois(data.month());
            else if (n == 3)
                r += NomesMesesAbreviados().at(data.month() - 1);
            else
                r += NomesMeses().at(data.month() - 1);
            break;
        case 'Y':
            // Two or fewer y give the last two digits, so 2026 gives 26; more give four digits,
            // zero-padded.
            r += n <= 2 ? dois(data.year() % 100) : QString::number(data.year()).rightJustified(4, '0');
            break;
        case 'H':
            r += n == 1 ? QString::number(hora.hour()) : dois(hora.hour());
            break;
        case 'N':
            r += n == 1 ? QString::number(hora.minute()) : dois(hora.minute());
            break;
        case 'S':
            r += n == 1 ? QString::number(hora.second()) : dois(hora.second());
            break;
        case 'Z':
            // One z gives milliseconds unpadded; more pad them to three digits.
            r += n == 1 ? QString::number(hora.msec()) : QString::number(hora.msec()).rightJustified(3, '0');
            break;
        default:
            // Any other run, letters and separators alike, is copied as written.
            r += QString(formato.mid(i, n));
            break;
        }
        i += n;
    }
    return r;
}

QString FormatarDataHora(const QString &formato, const QDate &data)
{
    // A date alone is formatted as its midnight.
    return FormatarDataHora(formato, QDateTime(data, QTime(0, 0)));
}

QString FormatarValor(const QString &formato, const QVariant &valor)
{
    if (valor.isNull())
        return QString();
    // Money is a custom type with no fixed type id, so it is matched before the switch.
    if (valor.metaType() == QMetaType::fromType<Money>())
        return FormatarNumero(formato, valor.value<Money>());
    switch (valor.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return FormatarNumero(formato, valor.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        // Unsigned 64-bit values can exceed qint64, so they take the double path along with the
        // floating types.
        return FormatarNumero(formato, valor.toDouble());
    case QMetaType::QDate:
        return FormatarDataHora(formato.isEmpty() ? QStringLiteral("dd/mm/yyyy") : formato, valor.toDate());
    case QMetaType::QDateTime:
        return FormatarDataHora(formato.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn:ss") : formato,
                                valor.toDateTime());
    case QMetaType::QTime:
        return FormatarDataHora(formato.isEmpty() ? QStringLiteral("hh:nn:ss") : formato,
                                QDateTime(QDate(1899, 12, 30), valor.toTime()));
    default:
        // Anything else, text included, is shown through QVariant's own string conversion.
        return valor.toString();
    }
}
