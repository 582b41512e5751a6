/*
 * Reads and rewrites a Windows-style INI file kept as a list of lines. Every public call reads the
 * whole file through ler and finds the section and key with localizar. It then either returns the
 * value, or edits that one line in memory and writes all lines back with the file's line ending
 * and final newline. The small helpers sort each line into section header, comment or key, so
 * localizar can stop at the next section and take the first matching key.
 */
#include "Comum/IniArquivo.h"

#include "Comum/Cp1252.h"
#include "Comum/Excecoes.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <cctype>
#include <climits>

namespace {

// The file's lines without endings, the ending to write them back with, and whether the file ended
// in one; the defaults describe a missing or empty file.
struct Linhas
{
    QStringList linhas;
    QString quebra = QStringLiteral("\r\n");
    bool quebraNoFim = true;
};

Linhas ler(const QString &caminho)
{
    Linhas resultado;
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return resultado;
    QString texto = cp1252::decode(arquivo.readAll());
    if (texto.isEmpty())
        return resultado;
    // LF is kept only for a file with no CRLF at all; a file mixing both is written back with
    // CRLF.
    if (!texto.contains(QLatin1String("\r\n")) && texto.contains(QLatin1Char('\n')))
        resultado.quebra = QStringLiteral("\n");
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    resultado.quebraNoFim = texto.endsWith(QLatin1Char('\n'));
    // The final newline is dropped before splitting so it does not become an empty last line.
    if (resultado.quebraNoFim)
        texto.chop(1);
    resultado.linhas = texto.split(QLatin1Char('\n'));
    return resultado;
}

// The name of a section line ("[ Login ]" gives "Login"); a null string for any other line.
QString nomeSecao(const QString &linha)
{
    const QString t = linha.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return QString();
    const qsizetype fim = t.indexOf(QLatin1Char(']'));
    if (fim < 0)
        return QString();
    const QString nome = t.mid(1, fim - 1).trimmed();
    // Forced to a non-null empty string so that "[]" still counts as a header, since callers test
    // isNull.
    return nome.isNull() ? QStringLiteral("") : nome;
}

bool ehComentario(const QString &linha)
{
    const QString t = linha.trimmed();
    return t.startsWith(QLatin1Char(';'));
}

// The key of a "key=value" line; a null string for any other line.
QString nomeChave(const QString &linha)
{
    if (ehComentario(linha) || !nomeSecao(linha).isNull())
        return QString();
    const qsizetype igual = linha.indexOf(QLatin1Char('='));
    if (igual < 0)
        return QString();
    const QString nome = linha.left(igual).trimmed();
    // Likewise a line "=x" counts as a key line with an empty key.
    return nome.isNull() ? QStringLiteral("") : nome;
}

QString valorLinha(const QString &linha)
{
    // Blanks around the value go first, then one pair of matching quotes, so a value opened and
    // closed by different quotes keeps both.
    QString valor = linha.mid(linha.indexOf(QLatin1Char('=')) + 1).trimmed();
    if (valor.size() >= 2) {
        const QChar q = valor.front();
        if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && valor.back() == q)
            valor = valor.mid(1, valor.size() - 2);
    }
    return valor;
}

bool mesmoNome(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

struct Posicao
{
    qsizetype secao = -1;       // line of the section header
    qsizetype chave = -1;       // line of the key
    qsizetype ultimaLinha = -1; // last key or comment line of the section
};

Posicao localizar(const QStringList &linhas, const QString &secao, const QString &chave)
{
    Posicao p;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QString s = nomeSecao(linhas[i]);
        if (!s.isNull()) {
            // The next section after the match ends the search, so a repeated section later in the
            // file is never read.
            if (p.secao >= 0)
                break;
            if (mesmoNome(s, secao.trimmed())) {
                p.secao = i;
                p.ultimaLinha = i;
            }
            continue;
        }
        if (p.secao < 0)
            continue;
        // Blank lines do not move ultimaLinha, so a new key goes right after the section's last
        // written line, before the blank lines that separate sections.
        if (!linhas[i].trimmed().isEmpty())
            p.ultimaLinha = i;
        // Only the first matching key counts.
        if (p.chave < 0 && mesmoNome(nomeChave(linhas[i]), chave.trimmed()))
            p.chave = i;
    }
    return p;
}

bool quebraLinha(const QString &texto)
{
    return texto.contains(QLatin1Char('\n')) || texto.contains(QLatin1Char('\r'));
}

bool inteiro(const QString &texto, int *valor)
{
    QString t = texto;
    bool negativo = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negativo = t.front() == QLatin1Char('-');
        t.remove(0, 1);
    }
    int base = 10;
    // A bare "0x" is not a prefix; its 'x' then fails the digit check.
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) && t.size() > 2) {
        base = 16;
        t.remove(0, 2);
    } else if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t.remove(0, 1);
    }
    if (t.isEmpty())
        return false;
    for (const QChar c : t) {
        // Each character must be an ASCII digit of the base, so blanks, a second sign or a second
        // prefix are refused.
        const bool digito = base == 10 ? c.isDigit() && c.unicode() < 0x80 : isxdigit(c.unicode()) != 0;
        if (!digito || c.unicode() >= 0x80)
            return false;
    }
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok, base);
    if (!ok)
        return false;
    const qlonglong assinado = negativo ? -n : n;
    // Hex from 0x80000000 to 0xFFFFFFFF is taken as a 32-bit pattern, so "$FFFFFFFF" gives -1.
    if (base == 16 && !negativo && n <= 0xFFFFFFFFLL && n > 0x7FFFFFFFLL) {
        *valor = static_cast<int>(static_cast<quint32>(n)); // hexadecimal covers the whole 32 bits
        return true;
    }
    if (assinado < INT_MIN || assinado > INT_MAX)
        return false;
    *valor = static_cast<int>(assinado);
    return true;
}

} // namespace

QString IniArquivo::lerTexto(const QString &secao, const QString &chave, const QString &padrao) const
{
    const Linhas arquivo = ler(m_caminho);
    const Posicao p = localizar(arquivo.linhas, secao, chave);
    if (p.chave < 0) {
        QString semBrancos = padrao;
        // Only the default loses trailing blanks; a found value was already trimmed by valorLinha.
        while (semBrancos.endsWith(QLatin1Char(' ')))
            semBrancos.chop(1);
        return semBrancos;
    }
    return valorLinha(arquivo.linhas[p.chave]);
}

int IniArquivo::lerInteiro(const QString &secao, const QString &chave, int padrao) const
{
    int valor = 0;
    // Read with an empty default, which inteiro refuses, so a missing key and an unreadable value
    // both give padrao.
    return inteiro(lerTexto(secao, chave, QString()), &valor) ? valor : padrao;
}

void IniArquivo::gravarTexto(const QString &secao, const QString &chave, const QString &valor) const
{
    // Refused: blank names, line breaks, a ']' that would close the header early, and in keys an
    // '=' or a leading '[' or ';' that would make the line read as a value, section or comment.
    if (secao.trimmed().isEmpty() || quebraLinha(secao) || secao.contains(QLatin1Char(']')))
        throw Exception(QStringLiteral("Seção inválida para o arquivo %1: \"%2\".").arg(m_caminho, secao));
    if (chave.trimmed().isEmpty() || quebraLinha(chave) || chave.contains(QLatin1Char('=')) ||
        chave.trimmed().startsWith(QLatin1Char('[')) || chave.trimmed().startsWith(QLatin1Char(';')))
        throw Exception(QStringLiteral("Chave inválida para o arquivo %1: \"%2\".").arg(m_caminho, chave));
    if (quebraLinha(valor))
        throw Exception(QStringLiteral("O valor da chave %1 não pode ter quebras de linha.").arg(chave));

    Linhas arquivo = ler(m_caminho);
    const Posicao p = localizar(arquivo.linhas, secao, chave);
    if (p.chave >= 0) {
        // The line is rebuilt from its trimmed key as spelled in the file, so blanks around the
        // key are not kept.
        arquivo.linhas[p.chave] = nomeChave(arquivo.linhas[p.chave]) + QLatin1Char('=') + valor;
    } else if (p.secao >= 0) {
        arquivo.linhas.insert(p.ultimaLinha + 1, chave + QLatin1Char('=') + valor);
    } else {
        arquivo.linhas.append(QLatin1Char('[') + secao + QLatin1Char(']'));
        arquivo.linhas.append(chave + QLatin1Char('=') + valor);
        // The appended lines must end with a newline in case the file had none.
        arquivo.quebraNoFim = true;
    }

    QString texto = arquivo.linhas.join(arquivo.quebra);
    if (arquivo.quebraNoFim)
        texto += arquivo.quebra;
    // Written beside the old file and renamed over it, so a failure never leaves half a file.
    QSaveFile saida(m_caminho);
    if (!saida.open(QIODevice::WriteOnly) || saida.write(cp1252::encode(texto)) < 0 || !saida.commit())
        throw Exception(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(m_caminho, saida.errorString()));
}

void IniArquivo::gravarInteiro(const QString &secao, const QString &chave, int valor) const
{
    // Written as decimal text, which lerInteiro reads back.
    gravarTexto(secao, chave, QString::number(valor));
}
