#pragma once
// TValtDominio: the fixed code ↔ description pairs of columns that hold short codes. The names of
// the list are the descriptions, the values the codes.

#include "framework/PLista.h"

#include <QList>
#include <QPair>
#include <QString>

class QComboBox;

class TValtDominio : public TLista
{
public:
    // Description → code pairs, in the order shown. An empty list raises "Lista de domínio não definida.".
    explicit TValtDominio(const QList<QPair<QString, QString>> &descricoesCodigos);

    // The description of a code (ignoring case); empty when the code is unknown.
    QString Descricao(const QString &codigo) const;
    // The code of a description; empty when unknown.
    QString Codigo(const QString &descricao) const;
    // Fills the combo box: the descriptions as items, each code as the item's data.
    void PreencherComboBox(QComboBox *combo) const;
};

// Product types, in the order of the type choices: "Ingrediente" ING, "Final" FIN, "Preparado na
// cantina" PRE, "Combo" COM. The program keeps one instance for its whole life.
class TValtDominio_ProdutoTipo : public TValtDominio
{
public:
    TValtDominio_ProdutoTipo();
    static const TValtDominio_ProdutoTipo &Instancia();
};
// Backup types: "Incremental" I, "Completo" C.
const TValtDominio &TValtDominio_BackupTipo();
