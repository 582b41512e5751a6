#include "framework/UDominio.h"

#include "Comum/Excecoes.h"

#include <QComboBox>

TValtDominio::TValtDominio(const QList<QPair<QString, QString>> &descricoesCodigos)
{
    if (descricoesCodigos.isEmpty())
        throw Exception(QStringLiteral("Lista de domínio não definida."));
    for (const auto &[descricao, codigo] : descricoesCodigos)
        Adicionar(descricao, codigo);
}

QString TValtDominio::Descricao(const QString &codigo) const
{
    for (int i = 0; i < Quantidade(); ++i) {
        if (ValorPorIndice(i).toString().compare(codigo, Qt::CaseInsensitive) == 0)
            return NomePorIndice(i);
    }
    return QString();
}

QString TValtDominio::Codigo(const QString &descricao) const
{
    return Valor(descricao).toString();
}

void TValtDominio::PreencherComboBox(QComboBox *combo) const
{
    combo->clear();
    for (int i = 0; i < Quantidade(); ++i)
        combo->addItem(NomePorIndice(i), ValorPorIndice(i));
}

TValtDominio_ProdutoTipo::TValtDominio_ProdutoTipo()
    : TValtDominio({
          {QStringLiteral("Ingrediente"), QStringLiteral("ING")},
          {QStringLiteral("Final"), QStringLiteral("FIN")},
          {QStringLiteral("Preparado na cantina"), QStringLiteral("PRE")},
          {QStringLiteral("Combo"), QStringLiteral("COM")},
      })
{}

const TValtDominio_ProdutoTipo &TValtDominio_ProdutoTipo::Instancia()
{
    static const TValtDominio_ProdutoTipo dominio;
    return dominio;
}

const TValtDominio &TValtDominio_BackupTipo()
{
    static const TValtDominio dominio({
        {QStringLiteral("Incremental"), QStringLiteral("I")},
        {QStringLiteral("Completo"), QStringLiteral("C")},
    });
    return dominio;
}
