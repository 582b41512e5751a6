-- Links a rotating card of the pool to a customer. A customer holds at most one rotating card; a
-- card linked to somebody else, card 0 and a visitor's card with a balance are refused.
CREATE PROCEDURE dbo.SpClienteAssociarCartaoRotativo
    @IdCliente INT,
    @NumeroCartaoRotativo INT
AS
BEGIN
    SET NOCOUNT ON
    SET XACT_ABORT ON

    DECLARE @Vinculado INT
    DECLARE @Nome VARCHAR(50)
    DECLARE @Outro INT

    IF NOT EXISTS (SELECT 1 FROM dbo.TbCliente WHERE IdCliente = @IdCliente)
    BEGIN
        RAISERROR ('Cliente %d não encontrado.', 16, 1, @IdCliente)
        RETURN 1
    END

    IF ISNULL(@NumeroCartaoRotativo, 0) <= 0
    BEGIN
        RAISERROR ('O cartão rotativo 0 (zero) não pode ser vinculado a um cliente.', 16, 1)
        RETURN 1
    END

    IF NOT EXISTS (SELECT 1 FROM dbo.TbCartaoRotativo WHERE NumeroCartaoRotativo = @NumeroCartaoRotativo)
    BEGIN
        RAISERROR ('O cartão rotativo %d não está cadastrado.', 16, 1, @NumeroCartaoRotativo)
        RETURN 1
    END

    SELECT @Vinculado = IdClienteVinculado
    FROM dbo.TbCartaoRotativo
    WHERE NumeroCartaoRotativo = @NumeroCartaoRotativo

    IF @Vinculado = @IdCliente
        RETURN 0

    IF @Vinculado IS NOT NULL
    BEGIN
        SELECT @Nome = NomeCliente FROM dbo.vwCliente WHERE IdCliente = @Vinculado
        SET @Nome = ISNULL(@Nome, CAST(@Vinculado AS VARCHAR(12)))
        RAISERROR ('O cartão rotativo %d já está vinculado ao cliente %s.', 16, 1, @NumeroCartaoRotativo, @Nome)
        RETURN 1
    END

    SELECT TOP 1 @Outro = NumeroCartaoRotativo
    FROM dbo.TbCartaoRotativo
    WHERE IdClienteVinculado = @IdCliente
    IF @Outro IS NOT NULL
    BEGIN
        RAISERROR ('O cliente já está vinculado ao cartão rotativo %d. Desassocie-o antes.', 16, 1, @Outro)
        RETURN 1
    END

    IF EXISTS (
        SELECT 1 FROM dbo.TbConta
        WHERE NumeroCartaoRotativo = @NumeroCartaoRotativo AND IdCliente IS NULL AND SaldoAtual <> 0
    )
    BEGIN
        RAISERROR ('O cartão rotativo %d tem saldo de visitante e não pode ser vinculado a um cliente.', 16, 1, @NumeroCartaoRotativo)
        RETURN 1
    END

    UPDATE dbo.TbCartaoRotativo
    SET IdClienteVinculado = @IdCliente
    WHERE NumeroCartaoRotativo = @NumeroCartaoRotativo

    IF NOT EXISTS (SELECT 1 FROM dbo.TbConta WHERE IdCliente = @IdCliente)
        INSERT INTO dbo.TbConta (IdCliente, NumeroCartaoRotativo, SaldoAtual) VALUES (@IdCliente, NULL, 0)

    RETURN 0
END
GO
