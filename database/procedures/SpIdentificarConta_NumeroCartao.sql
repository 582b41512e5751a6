-- The account a card number reaches: one row, or none when the number reaches no account.
-- A customer's permanent card comes first, then a rotating card: linked, it reaches its customer's
-- account (and the cashier keeps it after the sale); not linked, its own account (a visitor's; card
-- 0 is the sale without a card), created when the card has none yet.
-- ValorLimiteConsumoDiarioRestante: the daily limit (the customer's own, else the type's) less what
-- the account spent in sales today; without a daily limit, what the balance and the allowed
-- negative balance still permit.
CREATE PROCEDURE dbo.SpIdentificarConta_NumeroCartao
    @NumeroCartao INT
AS
BEGIN
    SET NOCOUNT ON

    DECLARE @IdCliente INT
    DECLARE @IdConta INT
    DECLARE @Rotativo BIT
    DECLARE @Reter BIT
    DECLARE @Limite DECIMAL(12, 2)
    DECLARE @Negativo DECIMAL(12, 2)
    DECLARE @Saldo DECIMAL(12, 2)
    DECLARE @Consumido DECIMAL(12, 2)
    DECLARE @Restante DECIMAL(12, 2)
    DECLARE @Hoje DATETIME

    SET @Rotativo = 0
    SET @Reter = 0

    IF @NumeroCartao IS NOT NULL AND @NumeroCartao <> 0
        SELECT TOP 1 @IdCliente = c.IdCliente
        FROM dbo.TbCliente AS c
        WHERE c.NumeroCartaoPermanente = @NumeroCartao
        ORDER BY c.StAtivo DESC, c.IdCliente

    IF @IdCliente IS NULL AND EXISTS (SELECT 1 FROM dbo.TbCartaoRotativo WHERE NumeroCartaoRotativo = @NumeroCartao)
    BEGIN
        SET @Rotativo = 1
        SELECT @IdCliente = IdClienteVinculado FROM dbo.TbCartaoRotativo WHERE NumeroCartaoRotativo = @NumeroCartao
        IF @IdCliente IS NOT NULL
            SET @Reter = 1
    END

    IF @IdCliente IS NOT NULL
    BEGIN
        SELECT TOP 1 @IdConta = IdConta FROM dbo.TbConta WHERE IdCliente = @IdCliente ORDER BY IdConta
        IF @IdConta IS NULL
        BEGIN
            INSERT INTO dbo.TbConta (IdCliente, NumeroCartaoRotativo, SaldoAtual) VALUES (@IdCliente, NULL, 0)
            SET @IdConta = SCOPE_IDENTITY()
        END
    END
    ELSE IF @Rotativo = 1
    BEGIN
        SELECT TOP 1 @IdConta = IdConta
        FROM dbo.TbConta
        WHERE NumeroCartaoRotativo = @NumeroCartao AND IdCliente IS NULL
        ORDER BY IdConta
        IF @IdConta IS NULL
        BEGIN
            INSERT INTO dbo.TbConta (IdCliente, NumeroCartaoRotativo, SaldoAtual) VALUES (NULL, @NumeroCartao, 0)
            SET @IdConta = SCOPE_IDENTITY()
        END
    END

    SET @Hoje = DATEADD(DAY, DATEDIFF(DAY, 0, GETDATE()), 0)

    SELECT @Saldo = SaldoAtual FROM dbo.TbConta WHERE IdConta = @IdConta

    SELECT
        @Limite = ISNULL(c.ValorMaximoConsumoDiario, t.ValorMaximoConsumoDiario),
        @Negativo = ISNULL(c.ValorMaximoNegativoPermitido, t.ValorMaximoNegativoPermitido)
    FROM dbo.TbCliente AS c
    LEFT JOIN dbo.TbClienteTipo AS t ON t.IdClienteTipo = c.IdClienteTipo
    WHERE c.IdCliente = @IdCliente

    SELECT @Consumido = -SUM(lcr.Valor)
    FROM dbo.TbLancamentoCredito AS lcr
    WHERE lcr.IdConta = @IdConta
        AND lcr.IdLancamentoConsumo IS NOT NULL
        AND lcr.DataHoraLancamento >= @Hoje

    IF ISNULL(@Limite, 0) > 0
        SET @Restante = @Limite - ISNULL(@Consumido, 0)
    ELSE
        SET @Restante = ISNULL(@Saldo, 0) + ISNULL(@Negativo, 0)
    IF @Restante < 0
        SET @Restante = 0

    SELECT
        ct.IdConta,
        ContaDescricao = CAST(vct.ContaDescricao AS VARCHAR(50)),
        ct.SaldoAtual,
        Foto = cni.Foto,
        StAtendenteDeveReterCartaoRotativo = @Reter,
        ValorLimiteConsumoDiarioRestante = @Restante,
        NumeroCartaoUtilizado = @NumeroCartao,
        Cliente_Observacoes = c.Observacoes,
        IdCliente = c.IdCliente,
        ClienteTipo_StPermiteSaldoNegativo = CAST(CASE WHEN ISNULL(@Negativo, 0) > 0 THEN 1 ELSE 0 END AS BIT),
        StAtivo = CAST(CASE WHEN c.StAtivo = 0 THEN 'Não' ELSE 'Sim' END AS VARCHAR(3))
    FROM dbo.TbConta AS ct
    INNER JOIN dbo.vwConta AS vct ON vct.IdConta = ct.IdConta
    LEFT JOIN dbo.TbCliente AS c ON c.IdCliente = ct.IdCliente
    LEFT JOIN dbo.TbClienteNaoIntegrado AS cni ON cni.IdCliente = ct.IdCliente
    WHERE ct.IdConta = @IdConta

    RETURN 0
END
GO
