#include "sales/DLancamentoConsumo.h"

#include "Comum/PFuncoes.h"
#include "cash/UServicosCaixa.h"
#include "printing/PCaixaImpressaoMatricial.h"
#include "db/Command.h"
#include "framework/DModeloConexao.h"

#include <QLocale>

#include <memory>

TDmLancamentoConsumo::TDmLancamentoConsumo(QObject *parent, T_DmModeloConexao *conexao)
    : T_DmModeloDataset(parent, conexao)
{
    setObjectName(QStringLiteral("DmLancamentoConsumo"));
    dts->setSql(QStringLiteral("SELECT lco.*, NumeroCartaoPermanente = lco.NumeroCartao \r\n"
                               "FROM   vwLancamentoConsumo lco \r\n"
                               "--FILTRO-- \r\n"
                               "ORDER  BY lco.DataHoraConsumo"));
    auto inteiro = [this](const char *nome, const char *rotulo) {
        db::Field *f = dts->addField(QString::fromLatin1(nome), db::FieldType::Integer);
        if (rotulo)
            f->setDisplayLabel(QString::fromUtf8(rotulo));
        else
            f->setVisible(false);
        return f;
    };
    auto dinheiro = [this](const char *nome, const char *rotulo, int casas) {
        db::Field *f = dts->addField(QString::fromLatin1(nome), db::FieldType::Bcd, casas);
        f->setDisplayLabel(QString::fromUtf8(rotulo));
        f->setDisplayFormat(QStringLiteral(",0.00"));
        return f;
    };
    inteiro("IdLancamentoConsumo", nullptr)->setReadOnly(true);
    inteiro("IdConta", "Conta")->setRequired(true);
    db::Field *momento = dts->addField(QStringLiteral("DataHoraConsumo"), db::FieldType::DateTime);
    momento->setDisplayLabel(QStringLiteral("Data/hora consumo"));
    momento->setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn:ss"));
    inteiro("IdCantina", "Cantina")->setRequired(true);
    inteiro("NumeroCartaoUtilizado", "Número do cartão");
    inteiro("IdUsuarioAtendente", "Atendente");
    db::Field *conta = dts->addField(QStringLiteral("ContaDescricao"), db::FieldType::String, 50);
    conta->setDisplayLabel(QStringLiteral("Conta"));
    conta->setReadOnly(true);
    dts->addField(QStringLiteral("NomeCantina"), db::FieldType::String, 50)
        ->setDisplayLabel(QStringLiteral("Estoque"));
    dts->addField(QStringLiteral("NomeUsuario"), db::FieldType::String, 40)
        ->setDisplayLabel(QStringLiteral("Nome do usuário"));
    inteiro("IdCaixaMovimentacao", nullptr);
    db::Field *total = dinheiro("ValorTotal", "Valor total", 6);
    total->setPrecision(32);
    total->setReadOnly(true);
    inteiro("QtdeItens", "Qtd. Itens")->setReadOnly(true);
    dinheiro("ValorDesconto", "Valor desconto", 2)->setPrecision(12);
    db::Field *dia = dts->addField(QStringLiteral("DataHoraConsumoTrunc"), db::FieldType::DateTime);
    dia->setReadOnly(true);
    dia->setVisible(false);
    inteiro("NumeroCartao", nullptr)->setReadOnly(true);
    inteiro("NumeroCartaoPermanente", nullptr);
    dts->addField(QStringLiteral("Observacao"), db::FieldType::String, 8000)
        ->setDisplayLabel(QStringLiteral("Observação"));
    dinheiro("SaldoAtual", "Saldo atual", 2)->setPrecision(12);
    db::Field *geral = dts->addCalculatedField(QStringLiteral("_TotalGeral"), db::FieldType::Bcd, 4);
    geral->setDisplayLabel(QStringLiteral("Total geral"));
    geral->setDisplayFormat(QStringLiteral(",0.00"));
    dts->onCalcFields = [](db::DataSet &d) {
        d.fieldByName(QStringLiteral("_TotalGeral"))
            ->setValue(QVariant::fromValue(d.fieldByName(QStringLiteral("ValorTotal"))->asMoney() -
                                           d.fieldByName(QStringLiteral("ValorDesconto"))->asMoney()));
    };
    Criar();
}

int TDmLancamentoConsumo::Inserir(const DadosVenda &dados)
{
    auto sp = std::make_unique<db::Command>(Conexao()->Conexao);
    sp->setCommandType(db::Command::CommandType::StoredProc);
    sp->setSql(QStringLiteral("SpLancamentoConsumoInserir"));
    sp->refreshParameters();
    db::Parameters &p = sp->parameters();
    p.setValue(QStringLiteral("@IdCantina"), dados.IdCantina);
    p.setValue(QStringLiteral("@IdUsuarioAtendente"), dados.IdUsuarioAtendente);
    p.setValue(QStringLiteral("@IdConta"), dados.IdConta);
    p.setValue(QStringLiteral("@NumeroCartaoUtilizado"), dados.NumeroCartaoUtilizado);
    p.setValue(QStringLiteral("@IdCaixaMovimentacao"), dados.IdCaixaMovimentacao);
    // Money goes to the server cut to its two decimals, never rounded.
    p.setValue(QStringLiteral("@ValorDesconto"), QVariant::fromValue(dados.ValorDesconto.truncated(2)));
    p.setValue(QStringLiteral("@Observacao"), dados.Observacao);
    p.setValue(QStringLiteral("@IdLancamentoConsumo"), 0);
    Conexao()->ExecutarComando(*sp);
    return p.value(QStringLiteral("@IdLancamentoConsumo")).toInt();
}

void TDmLancamentoConsumo::AtivarModoLocal()
{
    GravacaoEmLote = true;
}

void TDmLancamentoConsumo::AbrirVazio()
{
    FiltrarPorId(0);
    dts->open();
}

void TDmLancamentoConsumo::IniciarVenda(int idConta, int numeroCartaoUtilizado, int idCantina)
{
    AtivarModoLocal();
    dts->append();
    dts->fieldByName(QStringLiteral("IdConta"))->setValue(idConta);
    dts->fieldByName(QStringLiteral("NumeroCartaoUtilizado"))->setValue(numeroCartaoUtilizado);
    dts->fieldByName(QStringLiteral("IdCantina"))->setValue(idCantina);
    dts->post();
}

void TDmLancamentoConsumo::FiltrarPorId(int idLancamentoConsumo)
{
    Filtrar(QStringLiteral("WHERE  lco.IdLancamentoConsumo = :IdLancamentoConsumo"));
    DefinirParametroDts(QStringLiteral("IdLancamentoConsumo"), db::FieldType::Integer, idLancamentoConsumo);
}

void TDmLancamentoConsumo::FiltrarPorCaixaMovimentacao(int idCaixaMovimentacao)
{
    Filtrar(QStringLiteral("WHERE  lco.IdCaixaMovimentacao = :IdCaixaMovimentacao"));
    DefinirParametroDts(QStringLiteral("IdCaixaMovimentacao"), db::FieldType::Integer, idCaixaMovimentacao);
}

void TDmLancamentoConsumo::FiltrarVendas(int idCantina, int idUsuario, int tipo, const QString &textoConta,
                                         const QDate &inicial, const QDate &final)
{
    QString filtro = QStringLiteral("WHERE lco.IdCantina = ") + QString::number(idCantina);
    if (tipo == 0)
        filtro += QStringLiteral(" AND lco.NumeroCartaoUtilizado = 0");
    else if (tipo == 1)
        filtro += QStringLiteral(" AND NOT EXISTS( SELECT * FROM TbConta c2 WHERE c2.IdConta = lco.IdConta "
                                 "AND c2.NumeroCartaoRotativo = 0 )");
    if (idUsuario > 0)
        filtro += QStringLiteral(" AND lco.IdUsuarioAtendente = ") + QString::number(idUsuario);
    if (inicial.isValid() && final.isValid()) {
        const QLocale br(QLocale::Portuguese, QLocale::Brazil);
        const QString formato = QStringLiteral("dd/MM/yyyy");
        filtro += QStringLiteral(" AND dbo.FnDateTrunc( lco.DataHoraConsumo ) BETWEEN ") +
                  QuotedStr(br.toString(inicial, formato)) + QStringLiteral(" AND ") +
                  QuotedStr(br.toString(final, formato));
    }
    // The typed text is a value, never SQL: it goes quoted.
    if (!textoConta.trimmed().isEmpty())
        filtro += QStringLiteral(" AND lco.ContaDescricao LIKE ") +
                  QuotedStr(QLatin1Char('%') + textoConta.trimmed() + QLatin1Char('%'));
    Filtrar(filtro);
}

void TDmLancamentoConsumo::ImprimirComprovante()
{
    if (!dts->isActive() || dts->isEmpty())
        throw Exception(QStringLiteral("Nenhuma venda selecionada para imprimir o comprovante."));
    ImprimirComprovante(dts->fieldByName(QStringLiteral("IdLancamentoConsumo"))->asInteger(), Conexao());
}

void TDmLancamentoConsumo::ImprimirComprovante(int idLancamentoConsumo, T_DmModeloConexao *conexao)
{
    const QString titulo = QStringLiteral("Comprovante de entrega de produto");
    const TServicosCaixa &servicos = TServicosCaixa::atual();
    if (LerIniInteiro(QStringLiteral("ImpressoraMatricial"), QStringLiteral("Matricial"), 1) != 0) {
        QString texto;
        if (servicos.ImprimirTextoComprovante) {
            TCaixaImpressaoMatricial comprovante(true, 0, conexao);
            comprovante.ImprimirComprovanteConsumo(idLancamentoConsumo, titulo, texto);
            servicos.ImprimirTextoComprovante(texto);
            return;
        }
        TCaixaImpressaoMatricial comprovante(false, 0, conexao);
        comprovante.ImprimirComprovanteConsumo(idLancamentoConsumo, titulo, texto);
        return;
    }
    if (!servicos.ExecutarRelatorio)
        throw Exception(QStringLiteral("O relatório \"ComprovanteDeConsumo\" não está disponível nesta estação."));
    TLista parametros;
    parametros.Adicionar(QStringLiteral("IdLancamentoConsumo"), idLancamentoConsumo);
    servicos.ExecutarRelatorio(QStringLiteral("ComprovanteDeConsumo"), parametros);
}
