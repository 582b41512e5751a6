#include "Comum/PFuncoes.h"

#include "Comum/Cp1252.h"

namespace {

QByteArray chaveNaoVazia(const QString &chave)
{
    const QByteArray bytes = cp1252::encode(chave);
    if (bytes.isEmpty())
        throw Exception(QStringLiteral("Chave de criptografia não informada."));
    return bytes;
}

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
    if (chave.isEmpty())
        throw Exception(QStringLiteral("Chave de criptografia não informada."));
    QByteArray resultado = texto;
    for (qsizetype i = 0; i < resultado.size(); ++i)
        resultado[i] = static_cast<char>(resultado[i] ^ chave[i % chave.size()]);
    return resultado;
}

QString CifrarXor(const QString &texto, const QString &chave)
{
    return cp1252::decode(CifrarXor(cp1252::encode(texto), chaveNaoVazia(chave)));
}

QString Codificar(const QString &texto, const QString &chave, int tamanho)
{
    QByteArray chave10 = chaveNaoVazia(chave);
    while (chave10.size() <= 9)
        chave10 += chave10;
    chave10.truncate(10);
    QString preenchido = texto;
    if (preenchido.size() < tamanho)
        preenchido += QString(tamanho - preenchido.size(), QLatin1Char(' '));
    return QString::fromLatin1(CifrarXor(cp1252::encode(preenchido), chave10).toHex().toUpper());
}

QString Decodificar(const QString &hex, const QString &chave)
{
    const QByteArray digitos = hex.toLatin1();
    QByteArray bytes;
    bytes.reserve(digitos.size() / 2);
    for (qsizetype i = 0; i < digitos.size(); i += 2) {
        const QString par = hex.mid(i, 2);
        const int alto = digitoHex(digitos[i]);
        const int baixo = i + 1 < digitos.size() ? digitoHex(digitos[i + 1]) : -1;
        if (alto < 0 || baixo < 0 || par.size() != 2 || par.at(0).unicode() > 0x7F ||
            par.at(1).unicode() > 0x7F)
            throw EErroConversao(QStringLiteral("'%1' não é um valor hexadecimal válido.").arg(par));
        bytes.append(static_cast<char>(alto * 16 + baixo));
    }
    return cp1252::decode(CifrarXor(bytes, chaveNaoVazia(chave)));
}
