#pragma once
// Operators (TbUsuario): the register, the searches of the login, the sales screens and the
// operator administration, and the two stand-alone writes of password and lock time.

#include "framework/DModeloDatasetPesquisa.h"

class TDmUsuario : public T_DmModeloDatasetPesquisa, public IPesquisaRapida, public IPesquisaParaCadastro
{
    Q_OBJECT

public:
    explicit TDmUsuario(QObject *parent = nullptr, T_DmModeloConexao *conexao = nullptr);

    db::Command *cmdAlterarSenha = nullptr;
    db::Command *cmdAlterarTempoProtecaoTela = nullptr;

    // Searches (dtsPesquisa).
    void PesquisarPorTexto(const QString &texto);
    void PesquisarPorId(int idUsuario);
    void PesquisarPorIdOuLogin(const QString &texto);

    // Filters of the register (dts); the caller opens it.
    void FiltrarPorId(int idUsuario);
    void FiltrarPorLogin(const QString &login);
    void FiltrarAtendentes();
    void FiltrarResponsaveisMovimentacao();
    // Opens dts on the operator under the cursor of dtsPesquisa.
    void AbrirSelecionado();

    bool PodeUsarCantina(int idUsuario, int idCantina);
    // Raises "Usuário não encontrado." when there is no such operator; dts ends closed.
    void AlterarSenhaETempoBloqueio(int idUsuario, const QString &senhaCodificada, int minutos);
    void AlterarSenha(int idUsuario, const QString &senhaCodificada);
    void AlterarTempoProtecaoTela(int idUsuario, int minutos);

    // IPesquisaRapida, IPesquisaParaCadastro
    void ConfigurarPesquisaRapida() override;
    void FiltrarPesquisa(const QString &texto) override;
    void CarregarRegistroPesquisado() override;
};
