#include "framework/PLista.h"

#include "Comum/Excecoes.h"
#include "Comum/Formatacao.h"
#include "Comum/Money.h"
#include "Comum/PFuncoes.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

void TLista::Adicionar(const QString &nome, const QVariant &valor)
{
    if (!m_permiteRepeticao) {
        const int i = Indice(nome);
        if (i >= 0) {
            m_itens[i].valor = valor;
            return;
        }
    }
    m_itens.append({nome, valor});
}

void TLista::AdicionarValor(const QVariant &valor)
{
    m_permiteRepeticao = true;
    m_itens.append({QString(), valor});
}

void TLista::Limpar()
{
    m_itens.clear();
}

int TLista::Indice(const QString &nome) const
{
    const Qt::CaseSensitivity cs = m_sensivelMaiusculas ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int i = 0; i < m_itens.size(); ++i) {
        if (m_itens[i].nome.compare(nome, cs) == 0)
            return i;
    }
    return -1;
}

QVariant TLista::Valor(const QString &nome) const
{
    const int i = Indice(nome);
    return i < 0 ? QVariant() : m_itens[i].valor;
}

const TLista::Item &TLista::item(int indice) const
{
    if (indice < 0 || indice >= m_itens.size())
        throw Exception(QStringLiteral("Índice fora dos limites da lista (%1).").arg(indice));
    return m_itens[indice];
}

QVariant TLista::ValorPorIndice(int indice) const
{
    return item(indice).valor;
}

QString TLista::NomePorIndice(int indice) const
{
    return item(indice).nome;
}

int TLista::IndiceValor(const QVariant &valor) const
{
    const QString procurado = TextoValor(valor);
    for (int i = 0; i < m_itens.size(); ++i) {
        const QVariant &v = m_itens[i].valor;
        if (v.isNull() || valor.isNull()) {
            if (v.isNull() && valor.isNull())
                return i;
            continue;
        }
        const bool igual = m_sensivelMaiusculas ? (v == valor || TextoValor(v) == procurado)
                                                : TextoValor(v).compare(procurado, Qt::CaseInsensitive) == 0;
        if (igual)
            return i;
    }
    return -1;
}

QString TLista::TextoValor(const QVariant &valor)
{
    if (valor.isNull())
        return QString();
    if (valor.metaType() == QMetaType::fromType<Money>()) {
        QString texto = valor.value<Money>().toString(Money::Decimals);
        while (texto.endsWith(QLatin1Char('0')))
            texto.chop(1);
        if (texto.endsWith(QLatin1Char('.')))
            texto.chop(1);
        return texto;
    }
    switch (valor.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(valor.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return valor.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QDate:
        return FormatarDataHora(QStringLiteral("dd/mm/yyyy"), valor.toDate());
    case QMetaType::QDateTime:
        return FormatarDataHora(QStringLiteral("dd/mm/yyyy hh:nn:ss"), valor.toDateTime());
    default:
        return valor.toString();
    }
}

QString TLista::ValoresSeparados(bool aspas) const
{
    QStringList partes;
    for (const Item &i : m_itens)
        partes.append(aspas ? QuotedStr(TextoValor(i.valor)) : TextoValor(i.valor));
    return partes.join(QLatin1Char(','));
}

QString TLista::Serializar() const
{
    QStringList partes;
    for (const Item &i : m_itens) {
        QString nome = i.nome;
        nome.replace(QLatin1Char(':'), QLatin1String("::")).replace(QLatin1Char(','), QLatin1String(",,"));
        QString valor = TextoValor(i.valor);
        valor.replace(QLatin1Char(','), QLatin1String(",,"));
        partes.append(nome + QLatin1Char(':') + valor);
    }
    return partes.join(QLatin1Char(','));
}

void TLista::Desserializar(const QString &texto, TLista &lista)
{
    if (texto.isEmpty())
        return;
    QString nome;
    QString valor;
    bool noValor = false;
    auto fechar = [&] {
        if (nome.isEmpty() && noValor)
            lista.AdicionarValor(valor);
        else
            lista.Adicionar(nome, noValor ? QVariant(valor) : QVariant());
        nome.clear();
        valor.clear();
        noValor = false;
    };
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        const bool dobrado = i + 1 < texto.size() && texto[i + 1] == c;
        if (c == QLatin1Char(',')) {
            if (dobrado) {
                (noValor ? valor : nome) += c;
                ++i;
            } else {
                fechar();
            }
        } else if (c == QLatin1Char(':') && !noValor) {
            if (dobrado) {
                nome += c;
                ++i;
            } else {
                noValor = true;
            }
        } else {
            (noValor ? valor : nome) += c;
        }
    }
    fechar();
}

QString TLista::ListaSQL() const
{
    if (m_itens.isEmpty())
        throw Exception(QStringLiteral("Lista vazia."));
    QStringList valores;
    for (const Item &i : m_itens) {
        const QString texto = TextoValor(i.valor);
        // Only numbers go bare: anything else could change the statement it is put into.
        static const QRegularExpression numero(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
        valores.append(numero.match(texto).hasMatch() ? texto : QuotedStr(texto));
    }
    return QStringLiteral("( ") + valores.join(QLatin1Char(',')) + QStringLiteral(" ) ###") +
           NomesComoFrase();
}

QString TLista::comoFrase(const QStringList &partes)
{
    QString frase;
    for (int i = 0; i < partes.size(); ++i) {
        if (i > 0)
            frase += i == partes.size() - 1 ? QStringLiteral(" e") : QStringLiteral(",");
        frase += QLatin1Char(' ') + partes[i];
    }
    return frase + QLatin1Char('.');
}

QString TLista::NomesComoFrase() const
{
    QStringList nomes;
    for (const Item &i : m_itens)
        nomes.append(i.nome);
    return comoFrase(nomes);
}

QString TLista::ValoresComoFrase() const
{
    QStringList valores;
    for (const Item &i : m_itens)
        valores.append(TextoValor(i.valor));
    return comoFrase(valores);
}
