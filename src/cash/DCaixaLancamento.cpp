#include "cash/DCaixaLancamento.h"

#include "Comum/Formatacao.h"
#include "db/Command.h"
#include "db/DataSource.h"
#include "framework/DModeloConexao.h"
#include "framework/UProcedimento.h"

#include <QScopeGuard>

QString CodigoLancamento::Nome(const QString &codigo, const Money &valor)
{
    if (codigo == Recebimento) {
        if (valor > Money())
            return QStringLiteral("Recebimento");
        if (valor < Money())
            return QStringLiteral("Troco");
        return QStringLiteral("n/a");
    }
    if (codigo == Retirada)
        return QStringLiteral("Retirada");
    if (codigo == Troco)
        return QStringLiteral("Troco");
    if (codigo == Ajuste)
        return QStringLiteral("Ajuste");
    if (codigo == Transferencia)
        return QStringLiteral("Transferência");
    if (codigo == Devolucao)
        return QStringLiteral("Devolução");
    return QStringLiteral("n/a");
}

void DefinirParametrosCheque(db::Parameters &p, const TDadosCheque *cheque)
{
    const auto texto = [cheque](QString TDadosCheque::*campo) {
        return cheque ? TextoOuNulo(cheque->*campo) : QVariant();
    };
    p.setValue(QStringLiteral("@CHQ_CodigoBanco"), texto(&TDadosCheque::CodigoBanco));
    p.setValue(QStringLiteral("@CHQ_NumeroCheque"), texto(&TDadosCheque::NumeroCheque));
    p.setValue(QStringLiteral("@CHQ_SerieCheque"), texto(&TDadosCheque::SerieCheque));
    p.setValue(QStringLiteral("@CHQ_DataParaDeposito"), cheque && cheque->DataParaDeposito.isValid()
                                                            ? QVariant(cheque->DataParaDeposito)
                                                            : QVariant());
    p.setValue(QStringLiteral("@CHQ_NomeTitular"), texto(&TDadosCheque::NomeTitular));
    p.setValue(QStringLiteral("@CHQ_TelefoneTitular"), texto(&TDadosCheque::TelefoneTitular));
    p.setValue(QStringLiteral("@CHQ_CPFCNPJTitular"), texto(&TDadosCheque::CPFCNPJTitular));
}

TDmCaixaLancamento::TDmCaixaLancamento(QObject *parent, T_DmModeloConexao *conexao)
    : T_DmModeloDataset(parent, conexao)
{
    setObjectName(QStringLiteral("DmCaixaLancamento"));

    dts->setSql(QStringLiteral(
        "SELECT cl.IdCaixaLancamento, cl.IdCaixaMovimentacao, cl.CdCaixaTipoLancamento, "
        "cl.CdTipoRecebimento, \r\n"
        "       tr.NomeTipoRecebimento, cl.Valor, cl.CHQ_CodigoBanco, cl.CHQ_NumeroCheque, "
        "cl.CHQ_SerieCheque, \r\n"
        "       cl.CHQ_DataParaDeposito, cl.CHQ_NomeTitular, cl.CHQ_TelefoneTitular, cl.CHQ_CPFCNPJTitular, "
        "\r\n"
        "       cm.DataHoraMovimentacao, CaixaObservacao = cm.Observacao, u.NomeUsuario, c.IdCaixa, \r\n"
        "       c.NomeCaixa \r\n"
        "FROM   TbCaixaLancamento cl \r\n"
        "INNER  JOIN TbCaixaTipoRecebimento tr ON tr.CdTipoRecebimento = cl.CdTipoRecebimento \r\n"
        "INNER  JOIN TbCaixaMovimentacao cm ON cm.IdCaixaMovimentacao = cl.IdCaixaMovimentacao \r\n"
        "INNER  JOIN TbCaixaAbertura ca ON ca.IdCaixaAbertura = cm.IdCaixaAbertura \r\n"
        "LEFT   JOIN TbUsuario u ON u.IdUsuario = ca.IdUsuarioAbertura \r\n"
        "INNER  JOIN TbCaixa c ON c.IdCaixa = ca.IdCaixa \r\n"
        "--FILTRO-- \r\n"
        "ORDER  BY cl.IdCaixaLancamento"));
    dts->addField(QStringLiteral("IdCaixaLancamento"), db::FieldType::Integer)->setVisible(false);
    dts->addField(QStringLiteral("IdCaixaMovimentacao"), db::FieldType::Integer)->setVisible(false);
    dts->addField(QStringLiteral("CdCaixaTipoLancamento"), db::FieldType::String, 3)->setVisible(false);
    db::Field *tipo = dts->addField(QStringLiteral("CdTipoRecebimento"), db::FieldType::String, 3);
    tipo->setDisplayLabel(QStringLiteral("Tipo de recebimento"));
    tipo->setRequired(true);
    tipo->setVisible(false);
    dts->addField(QStringLiteral("NomeTipoRecebimento"), db::FieldType::String, 20)
        ->setDisplayLabel(QStringLiteral("Tipo de recebimento"));
    db::Field *valor = dts->addField(QStringLiteral("Valor"), db::FieldType::Bcd, 2);
    valor->setDisplayLabel(QStringLiteral("Valor"));
    valor->setDisplayFormat(QStringLiteral(",0.00"));
    valor->setRequired(true);
    const struct
    {
        const char *nome;
        const char *legenda;
        int tamanho;
    } cheque[] = {{"CHQ_CodigoBanco", "Banco", 3},         {"CHQ_NumeroCheque", "Nº do cheque", 10},
                  {"CHQ_SerieCheque", "Série", 5},         {"CHQ_NomeTitular", "Nome do emissor", 50},
                  {"CHQ_TelefoneTitular", "Telefone", 20}, {"CHQ_CPFCNPJTitular", "CPF/CNPJ", 18}};
    for (const auto &c : cheque) {
        db::Field *f = dts->addField(QString::fromLatin1(c.nome), db::FieldType::String, c.tamanho);
        f->setDisplayLabel(QString::fromUtf8(c.legenda));
        f->setVisible(false);
    }
    db::Field *bomPara = dts->addField(QStringLiteral("CHQ_DataParaDeposito"), db::FieldType::DateTime);
    bomPara->setDisplayLabel(QStringLiteral("Bom para"));
    bomPara->setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    bomPara->setVisible(false);
    dts->addField(QStringLiteral("DataHoraMovimentacao"), db::FieldType::DateTime)->setVisible(false);
    dts->addField(QStringLiteral("CaixaObservacao"), db::FieldType::String, 255)->setVisible(false);
    dts->addField(QStringLiteral("NomeUsuario"), db::FieldType::String, 40)->setVisible(false);
    dts->addField(QStringLiteral("IdCaixa"), db::FieldType::Integer)->setVisible(false);
    dts->addField(QStringLiteral("NomeCaixa"), db::FieldType::String, 30)->setVisible(false);
    dts->addCalculatedField(QStringLiteral("_NomeCaixaTipoLancamento"), db::FieldType::String, 20)
        ->setDisplayLabel(QStringLiteral("Tipo de lançamento"));
    dts->addCalculatedField(QStringLiteral("_DadosChequeExibicao"), db::FieldType::String, 255)
        ->setDisplayLabel(QStringLiteral("Dados do cheque"));
    dts->onCalcFields = [](db::DataSet &d) {
        d.fieldByName(QStringLiteral("_NomeCaixaTipoLancamento"))
            ->setValue(
                CodigoLancamento::Nome(d.fieldByName(QStringLiteral("CdCaixaTipoLancamento"))->asString(),
                                       d.fieldByName(QStringLiteral("Valor"))->asMoney()));
        QString cheque;
        const QString banco = d.fieldByName(QStringLiteral("CHQ_CodigoBanco"))->asString();
        if (!banco.isEmpty())
            cheque = banco + QStringLiteral(" > ") +
                     d.fieldByName(QStringLiteral("CHQ_NumeroCheque"))->asString() + QStringLiteral(" > ") +
                     d.fieldByName(QStringLiteral("CHQ_DataParaDeposito"))->displayText() +
                     QStringLiteral(" > ") + d.fieldByName(QStringLiteral("CHQ_NomeTitular"))->asString();
        d.fieldByName(QStringLiteral("_DadosChequeExibicao"))->setValue(cheque);
    };
    dts->onNewRecord = [](db::DataSet &d) {
        d.fieldByName(QStringLiteral("Valor"))->setValue(QVariant::fromValue(Money()));
    };

    const QString colunas = QStringLiteral(
        "IdCaixaMovimentacao, CdCaixaTipoLancamento, CdTipoRecebimento, Valor, CHQ_CodigoBanco, "
        "CHQ_NumeroCheque, CHQ_SerieCheque, CHQ_DataParaDeposito, CHQ_NomeTitular, CHQ_TelefoneTitular, "
        "CHQ_CPFCNPJTitular");
    cmdInsert->setSql(
        QStringLiteral("INSERT INTO TbCaixaLancamento ( ") + colunas + QStringLiteral(" ) \r\n") +
        QStringLiteral("VALUES ( :IdCaixaMovimentacao, :CdCaixaTipoLancamento, :CdTipoRecebimento, "
                       ":Valor, :CHQ_CodigoBanco, :CHQ_NumeroCheque, :CHQ_SerieCheque, "
                       ":CHQ_DataParaDeposito, :CHQ_NomeTitular, :CHQ_TelefoneTitular, "
                       ":CHQ_CPFCNPJTitular )"));
    cmdUpdate->setSql(QStringLiteral(
        "UPDATE TbCaixaLancamento SET CdTipoRecebimento = :CdTipoRecebimento, Valor = :Valor, \r\n"
        "       CHQ_CodigoBanco = :CHQ_CodigoBanco, CHQ_NumeroCheque = :CHQ_NumeroCheque, \r\n"
        "       CHQ_SerieCheque = :CHQ_SerieCheque, CHQ_DataParaDeposito = :CHQ_DataParaDeposito, \r\n"
        "       CHQ_NomeTitular = :CHQ_NomeTitular, CHQ_TelefoneTitular = :CHQ_TelefoneTitular, \r\n"
        "       CHQ_CPFCNPJTitular = :CHQ_CPFCNPJTitular \r\n"
        "WHERE  IdCaixaLancamento = :OLD_IdCaixaLancamento"));
    cmdDelete->setSql(
        QStringLiteral("DELETE FROM TbCaixaLancamento WHERE IdCaixaLancamento = :IdCaixaLancamento"));

    Criar();
}

void TDmCaixaLancamento::GravarLancamento(int idCaixaMovimentacao, const QString &cdTipoRecebimento,
                                          bool troco, const TDadosCheque &cheque, const Money &valor,
                                          const QString &cdCaixaTipoLancamento)
{
    auto sp = Procedimento(Conexao(), QStringLiteral("SpCaixaMovimentacaoGravarTipoRecebimento"));
    db::Parameters &p = sp->parameters();
    p.setValue(QStringLiteral("@IdCaixaMovimentacao"), idCaixaMovimentacao);
    p.setValue(QStringLiteral("@CdTipoRecebimento"), cdTipoRecebimento);
    p.setValue(QStringLiteral("@CdCaixaTipoLancamento"), cdCaixaTipoLancamento);
    p.setValue(QStringLiteral("@Valor"), QVariant::fromValue(valor));
    const bool comCheque =
        cdCaixaTipoLancamento == CodigoLancamento::Recebimento &&
        (cdTipoRecebimento == QLatin1String("CHQ") || cdTipoRecebimento == QLatin1String("CHP"));
    DefinirParametrosCheque(p, comCheque ? &cheque : nullptr);
    p.setValue(QStringLiteral("@StLancamentoTroco"), troco);
    Conexao()->ExecutarComando(*sp);
}

void TDmCaixaLancamento::VincularAMovimentacao(db::DataSource *movimentacoes)
{
    Filtrar(QStringLiteral("WHERE    cl.IdCaixaMovimentacao = :IdCaixaMovimentacao"));
    dts->setMasterSource(movimentacoes);
}

void TDmCaixaLancamento::FiltrarPorId(int idCaixaLancamento)
{
    Filtrar(QStringLiteral("WHERE   cl.IdCaixaLancamento = :IdCaixaLancamento"));
    DefinirParametroDts(QStringLiteral("IdCaixaLancamento"), db::FieldType::Integer, idCaixaLancamento);
}

void TDmCaixaLancamento::FiltrarPorMovimentacao(int idCaixaMovimentacao, bool somenteCheques)
{
    QString filtro = QStringLiteral("WHERE   cl.IdCaixaMovimentacao = :IdCaixaMovimentacao ");
    if (somenteCheques)
        filtro += QStringLiteral("AND cl.CdTipoRecebimento IN ( 'CHQ', 'CHP' )");
    Filtrar(filtro);
    DefinirParametroDts(QStringLiteral("IdCaixaMovimentacao"), db::FieldType::Integer, idCaixaMovimentacao);
}

Money TDmCaixaLancamento::SomaValores()
{
    return Totalizar(1, QStringLiteral("Valor"));
}

bool TDmCaixaLancamento::TemDinheiro()
{
    if (!dts->isActive())
        return false;
    return dts->locate(QStringLiteral("CdTipoRecebimento"), QStringLiteral("DIN"));
}

TDadosCheque TDmCaixaLancamento::DadosCheque() const
{
    TDadosCheque c;
    c.CodigoBanco = dts->fieldByName(QStringLiteral("CHQ_CodigoBanco"))->asString();
    c.NumeroCheque = dts->fieldByName(QStringLiteral("CHQ_NumeroCheque"))->asString();
    c.SerieCheque = dts->fieldByName(QStringLiteral("CHQ_SerieCheque"))->asString();
    const db::Field *data = dts->fieldByName(QStringLiteral("CHQ_DataParaDeposito"));
    c.DataParaDeposito = data->isNull() ? QDateTime() : data->asDateTime();
    c.NomeTitular = dts->fieldByName(QStringLiteral("CHQ_NomeTitular"))->asString();
    c.TelefoneTitular = dts->fieldByName(QStringLiteral("CHQ_TelefoneTitular"))->asString();
    c.CPFCNPJTitular = dts->fieldByName(QStringLiteral("CHQ_CPFCNPJTitular"))->asString();
    return c;
}

void TDmCaixaLancamento::DefinirDadosCheque(const TDadosCheque &c)
{
    dts->fieldByName(QStringLiteral("CHQ_CodigoBanco"))->setValue(TextoOuNulo(c.CodigoBanco));
    dts->fieldByName(QStringLiteral("CHQ_NumeroCheque"))->setValue(TextoOuNulo(c.NumeroCheque));
    dts->fieldByName(QStringLiteral("CHQ_SerieCheque"))->setValue(TextoOuNulo(c.SerieCheque));
    dts->fieldByName(QStringLiteral("CHQ_DataParaDeposito"))
        ->setValue(c.DataParaDeposito.isValid() ? QVariant(c.DataParaDeposito) : QVariant());
    dts->fieldByName(QStringLiteral("CHQ_NomeTitular"))->setValue(TextoOuNulo(c.NomeTitular));
    dts->fieldByName(QStringLiteral("CHQ_TelefoneTitular"))->setValue(TextoOuNulo(c.TelefoneTitular));
    dts->fieldByName(QStringLiteral("CHQ_CPFCNPJTitular"))->setValue(TextoOuNulo(c.CPFCNPJTitular));
}
