#pragma once
// The one-row table of installation-wide settings, TbParametroGlobal: the whole row, and one data
// module for each report logo.

#include "framework/DModeloDataset.h"

// The whole row (with the constant key Id = 1). Saving writes every column but the two return
// flags and the logos, which keep what the table holds.
class TDmParametroGlobal : public T_DmModeloDataset
{
    Q_OBJECT

public:
    explicit TDmParametroGlobal(QObject *parent = nullptr, T_DmModeloConexao *conexao = nullptr);
};

// One logo column of the row: insert and update set it, delete sets it to NULL.
class TDmParametroGlobalLogotipo : public T_DmModeloDataset
{
    Q_OBJECT

public:
    const QString &Coluna() const { return m_coluna; }

protected:
    TDmParametroGlobalLogotipo(const QString &coluna, QObject *parent, T_DmModeloConexao *conexao);

private:
    QString m_coluna;
};

class TDmParametroGlobalLogotipoEsquerda : public TDmParametroGlobalLogotipo
{
    Q_OBJECT

public:
    explicit TDmParametroGlobalLogotipoEsquerda(QObject *parent = nullptr,
                                                T_DmModeloConexao *conexao = nullptr);
};

class TDmParametroGlobalLogotipoDireita : public TDmParametroGlobalLogotipo
{
    Q_OBJECT

public:
    explicit TDmParametroGlobalLogotipoDireita(QObject *parent = nullptr,
                                               T_DmModeloConexao *conexao = nullptr);
};
