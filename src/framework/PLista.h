#pragma once
// TLista: an ordered list of named values that carries parameters between screens, searches and
// reports.

#include <QList>
#include <QString>
#include <QVariant>

class TLista
{
public:
    TLista() = default;
    virtual ~TLista() = default;

    // Replaces the value of an existing name unless repeated names are allowed; otherwise appends.
    void Adicionar(const QString &nome, const QVariant &valor);
    // Appends a value without a name and allows repeated names from then on.
    void AdicionarValor(const QVariant &valor);
    void Limpar();
    int Quantidade() const { return static_cast<int>(m_itens.size()); }

    // Position of the first item with the name; -1 when absent.
    int Indice(const QString &nome) const;
    // Value of the first item with the name; an invalid QVariant when absent.
    QVariant Valor(const QString &nome) const;
    QVariant ValorPorIndice(int indice) const;
    QString NomePorIndice(int indice) const;
    // Position of the first item whose value equals this one (as text, ignoring case when the list
    // is not case-sensitive); -1 when absent.
    int IndiceValor(const QVariant &valor) const;

    // The values as text joined by ","; each quoted for SQL when asked.
    QString ValoresSeparados(bool aspas) const;
    // name:value,name:value — ":" and "," inside names and "," inside values are doubled.
    QString Serializar() const;
    // Adds every pair of a serialized text to the list.
    static void Desserializar(const QString &texto, TLista &lista);
    // "( 1,2,3 ) ### a, b e c.": the values for an IN clause and the names as a sentence. Values that
    // are not numbers are quoted. An empty list raises "Lista vazia.".
    QString ListaSQL() const;
    // " a, b e c."
    QString NomesComoFrase() const;
    QString ValoresComoFrase() const;

    bool PermiteRepeticao() const { return m_permiteRepeticao; }
    void SetPermiteRepeticao(bool permite) { m_permiteRepeticao = permite; }
    bool SensivelMaiusculas() const { return m_sensivelMaiusculas; }
    void SetSensivelMaiusculas(bool sensivel) { m_sensivelMaiusculas = sensivel; }

    // A value as the list writes it: numbers with "." as decimal point, dates as dd/mm/yyyy.
    static QString TextoValor(const QVariant &valor);

private:
    struct Item
    {
        QString nome;
        QVariant valor;
    };

    const Item &item(int indice) const;
    static QString comoFrase(const QStringList &partes);

    QList<Item> m_itens;
    bool m_permiteRepeticao = false;
    bool m_sensivelMaiusculas = true;
};
