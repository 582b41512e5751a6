/*
 * Implements the free routines declared in the header as independent functions that keep no state
 * between calls, apart from the workstation INI file on disk. The cipher routines turn text into
 * Windows-1252 bytes through cp1252, combine them with a repeating key by exclusive or, and carry
 * the result as upper-case hexadecimal. CPF and CNPJ checks share one weighted-sum routine, and
 * each number type supplies its own weight functions. Amounts in words are spelled by a recursive
 * speller that is fed whole cents, and the INI helpers open the file afresh on every call.
 */
#include "Comum/PFuncoes.h"

#include "Comum/Cp1252.h"
#include "Comum/IniArquivo.h"

#include "platform/AppContext.h"

#include <QPartialOrdering>

#include <cmath>

namespace {

// Converts the key to bytes and refuses an empty result. Every cipher routine indexes the key
// modulo its length, so an empty key would divide by zero.
QByteArray chaveNaoVazia(const QString &chave)
{
    const QByteArray bytes = cp1252::encode(chave);
    if (bytes.isEmpty())
        throw Exception(QStringLiteral("Chave de criptografia não informada."));
    return bytes;
}

// Returns -1 for anything that is not a hexadecimal digit in either case, so Decodificar can
// reject the pair.
int digitoHex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

// --- Password cipher -------------------------------------------------------------------------

QString TextoParaHex(const QString &texto)
{
    return QString::fromLatin1(cp1252::encode(texto).toHex().toUpper());
}

QByteArray CifrarXor(const QByteArray &texto, const QByteArray &chave)
{
    // The modulo on the next lines needs at least one key byte.
    if (chave.isEmpty())
        throw Exception(QStringLiteral("Chave de criptografia não informada."));
    QByteArray resultado = texto;
    // The key repeats in a cycle. With a 3-byte text and a 2-byte key, bytes 0, 1 and 2 use key
    // bytes 0, 1 and 0. Applying the same key a second time gives back the original bytes, and
    // Decodificar relies on that.
    for (qsizetype i = 0; i < resultado.size(); ++i)
        resultado[i] = static_cast<char>(resultado[i] ^ chave[i % chave.size()]);
    return resultado;
}

QString CifrarXor(const QString &texto, const QString &chave)
{
    // Both directions go through cp1252, so each character of the result stands for exactly one
    // enciphered byte.
    return cp1252::decode(CifrarXor(cp1252::encode(texto), chaveNaoVazia(chave)));
}

QString Codificar(const QString &texto, const QString &chave, int tamanho)
{
    QByteArray chave10 = chaveNaoVazia(chave);
    // Doubles a short key until it has at least 10 bytes. The key "ABC" grows to 6 and then 12
    // bytes, and the next line cuts it to "ABCABCABCA". A key of 10 or more bytes keeps only its
    // first 10.
    while (chave10.size() <= 9)
        chave10 += chave10;
    chave10.truncate(10);
    QString preenchido = texto;
    // A text that is already as long as the width, or longer, is enciphered whole and is never
    // cut. The hex result therefore has 2 × max(length, tamanho) digits.
    if (preenchido.size() < tamanho)
        preenchido += QString(tamanho - preenchido.size(), QLatin1Char(' '));
    return QString::fromLatin1(CifrarXor(cp1252::encode(preenchido), chave10).toHex().toUpper());
}

QString Decodificar(const QString &hex, const QString &chave)
{
    // The digits are read from the Latin-1 bytes, while the pair quoted in the error message comes
    // from the original text.
    const QByteArray digitos = hex.toLatin1();
    QByteArray bytes;
    bytes.reserve(digitos.size() / 2);
    for (qsizetype i = 0; i < digitos.size(); i += 2) {
        const QString par = hex.mid(i, 2);
        const int alto = digitoHex(digitos[i]);
        const int baixo = i + 1 < digitos.size() ? digitoHex(digitos[i + 1]) : -1;
        // Rejects a non-hex digit, a lone last digit in a text of odd length (baixo stays -1), and
        // characters outside ASCII. For "415", the loop reaches i = 2 with the pair "5", and the
        // call raises EErroConversao.
        if (alto < 0 || baixo < 0 || par.size() != 2 || par.at(0).unicode() > 0x7F ||
            par.at(1).unicode() > 0x7F)
            throw EErroConversao(QStringLiteral("'%1' não é um valor hexadecimal válido.").arg(par));
        // High digit first: "5A" gives 5 × 16 + 10 = 90.
        bytes.append(static_cast<char>(alto * 16 + baixo));
    }
    // The key is not stretched to 10 bytes here. The first 10 bytes of the cycled raw key are the
    // same as Codificar's 10-byte key, so the two match only up to the tenth character.
    return cp1252::decode(CifrarXor(bytes, chaveNaoVazia(chave)));
}

// --- Fixed-width text --------------------------------------------------------------------------

QString StrZero(const QString &texto, int largura)
{
    // A text exactly as wide as requested is returned unchanged.
    if (texto.size() > largura)
        throw ENumeroMuitoGrande(QStringLiteral("Erro na execução da função StrZero."));
    return QString(largura - texto.size(), QLatin1Char('0')) + texto;
}

QString StrZero(qint64 numero, int largura)
{
    // The sign counts as a character and gets zeros in front of it: -5 with width 4 gives "00-5".
    return StrZero(QString::number(numero), largura);
}

QString StrLeft(const QString &texto, int largura, bool cortar)
{
    if (texto.size() > largura) {
        if (!cortar)
            throw EStringMuitoGrande(QStringLiteral("Erro na execução da função StrLeft. Parâmetro: ") +
                                     texto);
        // A negative width with cortar set yields the empty text.
        return texto.left(qMax(largura, 0));
    }
    return texto + QString(largura - texto.size(), QLatin1Char(' '));
}

QString Replicar(const QString &pedaco, int largura)
{
    QString resultado;
    // Without this early return, an empty piece would never lengthen the result and the loop would
    // not end.
    if (pedaco.isEmpty())
        return resultado;
    // The loop stops only once the length reaches the width, so "ab" with width 5 gives "ababab".
    while (resultado.size() < largura)
        resultado += pedaco;
    return resultado;
}

QString Centralizar(const QString &texto, int largura)
{
    QString resultado = texto;
    // Each pass adds a blank in front, and then one behind if the text is still short. "ab" with
    // width 5 becomes " ab " and then "  ab ", so the extra blank ends up in front.
    while (resultado.size() < largura) {
        resultado.prepend(QLatin1Char(' '));
        if (resultado.size() < largura)
            resultado.append(QLatin1Char(' '));
    }
    return resultado;
}

// --- CPF and CNPJ ------------------------------------------------------------------------------

QString RemoverMascara(const QString &texto)
{
    // Only these three mask characters go. Blanks inside the text and any other characters stay.
    QString resultado = texto.trimmed();
    resultado.remove(QLatin1Char('.'));
    resultado.remove(QLatin1Char('-'));
    resultado.remove(QLatin1Char('/'));
    return resultado;
}

QString ApenasDigitos(const QString &texto)
{
    QString resultado;
    for (const QChar c : texto) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            resultado.append(c);
    }
    return resultado;
}

namespace {

// True only for exactly tamanho characters, all the same digit. A masked "111.111.111-11" has 14
// characters, so it does not match and goes on to the digit check.
bool digitoRepetido(const QString &texto, int tamanho)
{
    if (texto.size() != tamanho)
        return false;
    for (char d = '0'; d <= '9'; ++d) {
        if (texto == QString(tamanho, QLatin1Char(d)))
            return true;
    }
    return false;
}

// A remainder of 0 or 1 gives the digit 0. A sum of 295 leaves 9, which gives 2.
int digitoVerificador(int soma)
{
    const int resto = soma % 11;
    return resto <= 1 ? 0 : 11 - resto;
}

// Both check digits over all but the last two characters, the weights given per digit taken (k from
// 1); "." "-" "/" are skipped. False for any other character.
bool conferirDigitos(const QString &texto, int (*peso1)(int), int (*peso2)(int))
{
    int soma1 = 0;
    int soma2 = 0;
    int k = 0;
    // If the text has fewer than two characters, the bound is negative and the loop does not run.
    // The check at the return then fails.
    for (qsizetype i = 0; i < texto.size() - 2; ++i) {
        const QChar c = texto[i];
        if (c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('/'))
            continue;
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        const int d = c.unicode() - '0';
        ++k;
        soma1 += peso1(k) * d;
        soma2 += peso2(k) * d;
    }
    const int digito1 = digitoVerificador(soma1);
    // The first check digit enters the second sum with weight 2, the weight that follows the body
    // digits.
    soma2 += digito1 * 2;
    const int digito2 = digitoVerificador(soma2);
    // The size test comes first, so right(2) is only compared when there are two characters to
    // compare.
    return texto.size() >= 2 && QString::number(digito1) + QString::number(digito2) == texto.right(2);
}

} // namespace

// For "11144477735", the weights 10 down to 2 give a sum of 162, remainder 8, digit 3. The weights
// 11 down to 3 give 198, plus 3 × 2 makes 204, remainder 6, digit 5, and "35" matches the last two
// characters.
bool ValidarCPF(const QString &cpf)
{
    // A repeated-digit number ends the operation here through the exception, instead of returning
    // false.
    if (digitoRepetido(cpf, 11))
        throw EAbortSilencioso();
    return conferirDigitos(
        cpf, [](int k) { return 11 - k; }, [](int k) { return 12 - k; });
}

bool ValidarCNPJ(const QString &cnpj)
{
    if (digitoRepetido(cnpj, 14))
        throw EAbortSilencioso();
    // The 12 body digits take the weights 5, 4, 3, 2 and then 9 down to 2 for the first digit. For
    // the second digit they take 6 down to 2 and then 9 down to 3.
    return conferirDigitos(
        cnpj, [](int k) { return k <= 4 ? 6 - k : 14 - k; }, [](int k) { return k <= 5 ? 7 - k : 15 - k; });
}

QString FormatarCPFCNPJ(const QString &texto)
{
    // Validation runs on the unmasked text. A repeated-digit number lets EAbortSilencioso from the
    // validators pass through, and a non-digit character makes validation fail, which raises the
    // "incorreto" message.
    const QString n = RemoverMascara(texto);
    if (n.isEmpty())
        return n;
    if (n.size() == 11) {
        if (!ValidarCPF(n))
            throw ECPFCNPJInvalido(QStringLiteral("CPF incorreto."));
        return n.mid(0, 3) + QLatin1Char('.') + n.mid(3, 3) + QLatin1Char('.') + n.mid(6, 3) +
               QLatin1Char('-') + n.mid(9, 2);
    }
    if (n.size() == 14) {
        if (!ValidarCNPJ(n))
            throw ECPFCNPJInvalido(QStringLiteral("CNPJ incorreto."));
        return n.mid(0, 2) + QLatin1Char('.') + n.mid(2, 3) + QLatin1Char('.') + n.mid(5, 3) +
               QLatin1Char('/') + n.mid(8, 4) + QLatin1Char('-') + n.mid(12, 2);
    }
    throw ECPFCNPJInvalido(QStringLiteral("CPF/CNPJ fora do padrão."));
}

// --- Amount in words ---------------------------------------------------------------------------

namespace {

// Index 0 is empty so that a zero remainder adds no word. The tens table is indexed by n / 10 - 1.
const char *const unidades[] = {"",         "um",     "dois",      "três",      "quatro",  "cinco",   "seis",
                                "sete",     "oito",   "nove",      "dez",       "onze",    "doze",    "treze",
                                "quatorze", "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
const char *const dezenas[] = {"dez",      "vinte",   "trinta",  "quarenta", "cinqüenta",
                               "sessenta", "setenta", "oitenta", "noventa"};
const char *const centenas[] = {"cem",        "duzentos",   "trezentos",  "quatrocentos", "quinhentos",
                                "seiscentos", "setecentos", "oitocentos", "novecentos"};

QString palavra(const char *texto)
{
    return QString::fromUtf8(texto);
}

// Recursive speller whose pieces carry their own leading and trailing blanks, which
// extensoCentavos later collapses. For 1234: extenso(1) "um" + " mil " + extenso(234), and 234 is
// "duzentos" + " e " + "trinta e quatro". A round thousand still says "um mil".
QString extenso(quint32 n)
{
    if (n == 0)
        return QString();
    if (n < 20)
        return palavra(unidades[n]);
    if (n < 100) {
        if (n % 10 == 0)
            return palavra(dezenas[n / 10 - 1]) + QLatin1Char(' ');
        return palavra(dezenas[n / 10 - 1]) + QLatin1String(" e ") + extenso(n % 10);
    }
    if (n == 100)
        return QStringLiteral("cem ");
    // Exactly 100 is "cem". From 101 to 199 the text is "cento e" followed by the remainder.
    if (n < 200)
        return QLatin1String(" cento e ") + extenso(n % 100);
    if (n < 1000) {
        if (n % 100 == 0)
            return palavra(centenas[n / 100 - 1]) + QLatin1Char(' ');
        return palavra(centenas[n / 100 - 1]) + QLatin1String(" e ") + extenso(n % 100);
    }
    if (n < 1000000)
        return extenso(n / 1000) + QLatin1String(" mil ") + extenso(n % 1000);
    if (n < 2000000)
        return extenso(n / 1000000) + QStringLiteral(" milhão ") + extenso(n % 1000000);
    if (n < 1000000000)
        return extenso(n / 1000000) + QStringLiteral(" milhões ") + extenso(n % 1000000);
    if (n < 2000000000)
        return extenso(n / 1000000000) + QStringLiteral(" bilhão ") + extenso(n % 1000000000);
    return extenso(n / 1000000000) + QStringLiteral(" bilhões ") + extenso(n % 1000000000);
}

// Formats numbers for the range error only: up to 15 significant digits with a decimal comma.
QString numeroG(double valor)
{
    return QString::number(valor, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

// 4294967295 reais and 99 centavos in cents, so the reais part always fits the quint32 used below.
const qint64 maximoCentavos = 429496729599LL;

// 123456 cents splits into 1234 reais and 56 centavos. The singular "real" or "centavo" is used
// only for exactly 1.
QString extensoCentavos(qint64 totalCentavos)
{
    const auto reais = static_cast<quint32>(totalCentavos / 100);
    const auto centavos = static_cast<quint32>(totalCentavos % 100);
    QString texto = extenso(reais);
    if (reais == 1)
        texto += QLatin1String(" real ");
    else if (reais != 0)
        texto += QLatin1String(" reais ");
    if (centavos != 0) {
        if (reais != 0)
            texto += QLatin1String(" e ");
        texto += extenso(centavos);
        texto += centavos == 1 ? QLatin1String(" centavo ") : QLatin1String(" centavos ");
    }
    // Collapses the doubled blanks that the joins leave, such as "vinte " followed by " reais ".
    // Trimming then removes the blanks at the ends.
    texto.replace(QLatin1String("  "), QLatin1String(" "));
    return texto.trimmed();
}

[[noreturn]] void foraDaFaixa(double valor)
{
    throw EErroFaixa(QStringLiteral("%1 Valor fora da faixa da função NumeroParaExtenso %2..%3")
                         .arg(numeroG(valor), numeroG(0.01), numeroG(4294967295.99)));
}

} // namespace

QString NumeroParaExtenso(double valor)
{
    // Written as a negated range check, so a NaN also counts as out of range, because it fails
    // every comparison.
    if (!(valor >= 0.01 && valor <= 4294967295.99))
        foraDaFaixa(valor);
    // Rounds to the nearest cent before splitting.
    return extensoCentavos(std::llround(valor * 100.0));
}

QString NumeroParaExtenso(const Money &valor)
{
    // Rounds to cents first: 12.3456 becomes 12.35, scaled 123500, which is 1235 cents.
    const qint64 centavos = valor.rounded(2).scaled() / 100;
    // The unrounded value is also checked against 0.01. A value of 0.005 rounds to 1 cent but is
    // still rejected, matching the double overload, which tests the raw value.
    if (centavos < 1 || centavos > maximoCentavos || valor < Money::fromScaled(100))
        foraDaFaixa(valor.toDouble());
    return extensoCentavos(centavos);
}

// --- Values and comparison ---------------------------------------------------------------------

QVariant SeNulo(const QVariant &valor, const QVariant &substituto)
{
    return valor.isNull() ? substituto : valor;
}

bool NaoNulo(const QVariant &valor)
{
    return !valor.isNull();
}

QVariant Maior(const QVariant &a, const QVariant &b)
{
    // Ties, and pairs that QVariant cannot order (for example different or invalid types), return
    // b.
    return QVariant::compare(a, b) == QPartialOrdering::Greater ? a : b;
}

QVariant Menor(const QVariant &a, const QVariant &b)
{
    // As in Maior, ties and unordered pairs return b.
    return QVariant::compare(a, b) == QPartialOrdering::Less ? a : b;
}

bool EhNumeroInteiro(const QString &texto)
{
    QString t = texto;
    // Blanks anywhere are dropped, so "1 234" counts as a whole number.
    t.remove(QLatin1Char(' '));
    qsizetype inicio = 0;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')))
        inicio = 1;
    if (t.size() <= inicio)
        return false;
    for (qsizetype i = inicio; i < t.size(); ++i) {
        if (t[i] < QLatin1Char('0') || t[i] > QLatin1Char('9'))
            return false;
    }
    // Every character is already known to be a digit, so this parse fails only when the value
    // overflows 64 bits, as "9223372036854775808" does.
    bool ok = false;
    t.toLongLong(&ok);
    return ok;
}

bool EhEnderecoIP(const QString &texto)
{
    // Each entry holds the position just after a dot, which is where the next group starts.
    int pontos[3] = {0, 0, 0};
    int quantos = 0;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c == QLatin1Char('.')) {
            if (quantos == 3)
                return false;
            pontos[quantos++] = static_cast<int>(i) + 1;
        } else if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    if (quantos != 3)
        return false;
    const int p1 = pontos[0], p2 = pontos[1], p3 = pontos[2];
    const int tamanho = static_cast<int>(texto.size());
    if (p1 < 2 || p3 == tamanho || p2 < p1 + 2 || p3 < p2 + 2)
        return false;
    // The first three groups may have at most three characters. The fourth group has no length
    // limit here.
    if (p1 > 4 || p2 > p1 + 4 || p3 > p2 + 4)
        return false;
    const QStringList grupos = texto.split(QLatin1Char('.'));
    for (int g = 0; g < 4; ++g) {
        const QString &grupo = grupos[g];
        // The fourth group may be long: only its value counts.
        const QString semZeros = RemoverZerosEsquerda(grupo);
        // Only significant digits count toward the limit, so "0255" as a fourth group is accepted
        // by this test.
        if (semZeros.size() > 3 || semZeros.toInt() > 255)
            return false;
        const bool zeroNaFrente = grupo.startsWith(QLatin1Char('0'));
        if (g == 0 && zeroNaFrente)
            return false;
        // After the first group, a lone "0" or a run of zeros is accepted. A zero in front of
        // another digit, as in "01", is not.
        if (g > 0 && zeroNaFrente && !semZeros.isEmpty())
            return false;
    }
    return true;
}

// --- Texts ---------------------------------------------------------------------------------------

QString RemoverAcentos(const QString &texto)
{
    // The patterns are UTF-8 text and are converted for each character that gets past the filter
    // below. A character with no entry stays as it is.
    static const struct
    {
        const char *de;
        char para;
    } trocas[] = {
        {"ª", 'a'},    {"º", 'o'},     {"ÀÁÂÃÄ", 'A'}, {"Ç", 'C'},     {"ÈÉÊË", 'E'}, {"ÌÍÎÏ", 'I'},
        {"Ñ", 'N'},    {"ÒÓÔÕÖ", 'O'}, {"ÙÚÛÜ", 'U'},  {"àáâãä", 'a'}, {"ç", 'c'},    {"èéêë", 'e'},
        {"ìíîï", 'i'}, {"ñ", 'n'},     {"òóôõö", 'o'}, {"ùúûü", 'u'},
    };
    QString resultado = texto;
    for (QChar &c : resultado) {
        // No entry in the table lies below U+00AA, so plain ASCII skips the lookup.
        if (c.unicode() < 0xAA)
            continue;
        for (const auto &troca : trocas) {
            if (QString::fromUtf8(troca.de).contains(c)) {
                c = QLatin1Char(troca.para);
                break;
            }
        }
    }
    return resultado;
}

QString RemoverTexto(const QString &texto, const QString &pedaco, bool todos)
{
    // An empty piece returns the text unchanged.
    if (pedaco.isEmpty())
        return texto;
    QString resultado = texto;
    if (todos)
        return resultado.remove(pedaco, Qt::CaseInsensitive);
    const qsizetype i = resultado.indexOf(pedaco, 0, Qt::CaseInsensitive);
    if (i >= 0)
        resultado.remove(i, pedaco.size());
    return resultado;
}

QString RemoverZerosEsquerda(const QString &texto)
{
    qsizetype i = 0;
    while (i < texto.size() && texto[i] == QLatin1Char('0'))
        ++i;
    return texto.mid(i);
}

int ContarOcorrencias(const QString &pedaco, const QString &texto)
{
    if (pedaco.isEmpty() || texto.isEmpty())
        return 0;
    int n = 0;
    // The search resumes after each match, so "aa" occurs twice in "aaaa", not three times.
    for (qsizetype i = texto.indexOf(pedaco); i >= 0; i = texto.indexOf(pedaco, i + pedaco.size()))
        ++n;
    return n;
}

int ContarOcorrenciasRemovendo(const QString &pedaco, const QString &texto)
{
    if (pedaco.isEmpty())
        return 0;
    QString copia = texto;
    int n = 0;
    // Each search starts again from the beginning of the shortened copy. In "aabb", removing "ab"
    // leaves "ab", which gives a count of 2, while ContarOcorrencias gives 1.
    for (qsizetype i = copia.indexOf(pedaco); i >= 0; i = copia.indexOf(pedaco)) {
        copia.remove(i, pedaco.size());
        ++n;
    }
    return n;
}

int ContarVirgulas(const QString &texto)
{
    return static_cast<int>(texto.count(QLatin1Char(',')));
}

QString ParteArgumento(const QString &texto, int parte)
{
    const qsizetype marca = texto.indexOf(QLatin1String("###"));
    // Part 1 also drops the character before the marker, and part 2 starts one character after it.
    // In "first ### second" the marker is at 6, so the parts are left(5) "first" and mid(10)
    // "second".
    if (parte == 1)
        return marca < 0 ? texto : texto.left(qMax<qsizetype>(marca - 1, 0));
    if (parte == 2 && marca >= 0)
        return texto.mid(marca + 4);
    // A missing part returns this message as an ordinary result; no exception is raised.
    return QStringLiteral("Argumento %1 não encontrado.").arg(parte);
}

QString QuotedStr(const QString &texto)
{
    QString resultado = texto;
    // "d'água" becomes "'d''água'".
    resultado.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + resultado + QLatin1Char('\'');
}

void SepararTexto(QChar delimitador, const QString &texto, QStringList &lista)
{
    lista.clear();
    const QChar aspas = QLatin1Char('"');
    // Code points 1 to 32 count as blanks, but NUL does not.
    auto branco = [&](qsizetype i) { return i < texto.size() && texto[i].unicode() >= 1 && texto[i] <= ' '; };
    qsizetype i = 0;
    while (branco(i))
        ++i;
    while (i < texto.size()) {
        QString item;
        // A quoted item runs until its closing quote, or to the end of the text if the quote is
        // never closed.
        if (texto[i] == aspas) {
            ++i;
            while (i < texto.size()) {
                if (texto[i] == aspas) {
                    // A doubled quote inside quotes stands for one literal quote.
                    if (i + 1 < texto.size() && texto[i + 1] == aspas) {
                        item += aspas;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += texto[i++];
            }
        } else {
            const qsizetype inicio = i;
            // An unquoted item ends at the delimiter or at any character up to a blank, so "a b"
            // with ',' gives the two items "a" and "b".
            while (i < texto.size() && texto[i] > QLatin1Char(' ') && texto[i] != delimitador)
                ++i;
            item = texto.mid(inicio, i - inicio);
        }
        lista.append(item);
        while (branco(i))
            ++i;
        // Two delimiters in a row yield an empty item, and a delimiter at the very end adds a
        // final empty item. `a, "b,c" ,` gives "a", "b,c" and "".
        if (i < texto.size() && texto[i] == delimitador) {
            if (i + 1 == texto.size())
                lista.append(QString());
            do {
                ++i;
            } while (branco(i));
        }
    }
}

QString FormatarVersao(int versao)
{
    if (versao <= 0)
        return QString();
    const QString t = QString::number(versao);
    // Takes one digit and then two groups of three. 12 gives "1.2.", and digits past the seventh
    // are dropped.
    return t.mid(0, 1) + QLatin1Char('.') + t.mid(1, 3) + QLatin1Char('.') + t.mid(4, 3);
}

// --- Time and date -----------------------------------------------------------------------------

QString MinutosParaHora(int minutos)
{
    // The value is widened before qAbs so that the absolute value of the smallest int fits.
    const qint64 absoluto = qAbs(static_cast<qint64>(minutos));
    return (minutos < 0 ? QStringLiteral("-") : QString()) + QString::number(absoluto / 60) +
           QLatin1Char(':') + QString::number(absoluto % 60).rightJustified(2, QLatin1Char('0'));
}

int HoraParaMinutos(const QString &texto)
{
    QString t = texto.isEmpty() ? QStringLiteral("0") : texto;
    // "1:35" becomes "135", which is read as hours × 100 + minutes. "1:5" becomes 15 and means 15
    // minutes, not 1:05.
    t.remove(QLatin1Char(':'));
    bool ok = false;
    const int n = t.trimmed().toInt(&ok);
    if (!ok)
        throw EErroConversao(QStringLiteral("'%1' não é um valor inteiro válido.").arg(t));
    // Minutes of 60 or more end the operation silently instead of returning a value.
    if (n % 100 >= 60)
        throw EAbortSilencioso();
    // A negative text keeps the sign in both parts: "-1:35" gives -1 × 60 - 35 = -95.
    return (n / 100) * 60 + n % 100;
}

int ParteDataHora(int parte, const QDateTime &dataHora)
{
    const QDate d = dataHora.date();
    const QTime t = dataHora.time();
    switch (parte) {
    case 0:
        return d.day();
    case 1:
        return d.month();
    case 2:
        return d.year();
    case 3:
        return t.hour();
    case 4:
        return t.minute();
    case 5:
        return t.second();
    case 6:
        return t.msec();
    default:
        return -1;
    }
}

// --- Workstation INI file ----------------------------------------------------------------------

QString ArquivoIniEstacao()
{
    // The file name is appended directly, with no separator added.
    return platform::AppContext::programFolder() + QStringLiteral("ORBE.INI");
}

QString LerIniTexto(const QString &secao, const QString &chave, const QString &padrao)
{
    // A new IniArquivo is built on every call, and these helpers keep nothing between calls.
    return IniArquivo(ArquivoIniEstacao()).lerTexto(secao, chave, padrao);
}

int LerIniInteiro(const QString &secao, const QString &chave, int padrao)
{
    return IniArquivo(ArquivoIniEstacao()).lerInteiro(secao, chave, padrao);
}

void GravarIniTexto(const QString &secao, const QString &chave, const QString &texto)
{
    IniArquivo(ArquivoIniEstacao()).gravarTexto(secao, chave, texto);
}

void GravarIniInteiro(const QString &secao, const QString &chave, int valor)
{
    IniArquivo(ArquivoIniEstacao()).gravarInteiro(secao, chave, valor);
}
