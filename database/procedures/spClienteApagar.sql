-- Deletes a customer with its account, its personal data and the link of its rotating card.
-- A customer whose account was ever used stays (the history needs it): deactivate it instead.
CREATE PROCEDURE dbo.spClienteApagar
    @IdCliente INT
AS
BEGIN
    SET NOCOUNT ON
    SET XACT_ABORT ON

    IF NOT EXISTS (SELECT 1 FROM dbo.TbCliente WHERE IdCliente = @IdCliente)
    BEGIN
        RAISERROR ('Cliente %d não encontrado.', 16, 1, @IdCliente)
        RETURN 1
    END

    IF EXISTS (
        SELECT 1
        FROM dbo.TbConta AS ct
        WHERE ct.IdCliente = @IdCliente
            AND (
                ct.SaldoAtual <> 0
                OR EXISTS (SELECT 1 FROM dbo.TbLancamentoCredito AS lcr WHERE lcr.IdConta = ct.IdConta)
                OR EXISTS (SELECT 1 FROM dbo.TbLancamentoConsumo AS lc WHERE lc.IdConta = ct.IdConta)
            )
    )
    BEGIN
        RAISERROR ('O cliente não pode ser excluído porque sua conta possui saldo ou lançamentos. Desative o cliente.', 16, 1)
        RETURN 1
    END

    BEGIN TRANSACTION

    UPDATE dbo.TbCartaoRotativo SET IdClienteVinculado = NULL WHERE IdClienteVinculado = @IdCliente
    DELETE FROM dbo.TbConta WHERE IdCliente = @IdCliente
    DELETE FROM dbo.TbClienteNaoIntegrado WHERE IdCliente = @IdCliente
    DELETE FROM dbo.TbCliente WHERE IdCliente = @IdCliente

    COMMIT TRANSACTION

    RETURN 0
END
GO
