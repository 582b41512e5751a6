-- Closes the open opening of a register. Only the operator who opened it or a cash supervisor
-- (functionality 24) may close it. Inside the caller's transaction when there is one.
CREATE PROCEDURE dbo.SpCaixaEfetuarFechamento
    @IdCaixa INT
AS
BEGIN
    SET NOCOUNT ON

    DECLARE @Propria BIT
    DECLARE @Erro VARCHAR(255)
    DECLARE @IdUsuario INT
    DECLARE @NomeCaixa VARCHAR(30)
    DECLARE @IdCaixaAbertura INT
    DECLARE @IdUsuarioAbertura INT
    DECLARE @DataHoraFechamento DATETIME

    SET @Propria = 0
    IF @@TRANCOUNT = 0
    BEGIN
        BEGIN TRANSACTION
        SET @Propria = 1
    END

    IF OBJECT_ID('tempdb..#TempTable') IS NOT NULL
        SELECT @IdUsuario = MAX(IdUsuario) FROM #TempTable

    SELECT @NomeCaixa = NomeCaixa FROM dbo.TbCaixa WHERE IdCaixa = @IdCaixa
    SELECT @IdCaixaAbertura = MAX(IdCaixaAbertura) FROM dbo.TbCaixaAbertura WHERE IdCaixa = @IdCaixa

    -- Writing the opening's row first makes the closing wait for bookings in progress on it.
    UPDATE dbo.TbCaixaAbertura
    SET DataHoraFechamento = DataHoraFechamento
    WHERE IdCaixaAbertura = @IdCaixaAbertura

    SELECT @IdUsuarioAbertura = IdUsuarioAbertura, @DataHoraFechamento = DataHoraFechamento
    FROM dbo.TbCaixaAbertura
    WHERE IdCaixaAbertura = @IdCaixaAbertura

    IF @NomeCaixa IS NULL
        SET @Erro = 'O caixa informado não existe.'
    ELSE IF @IdCaixaAbertura IS NULL OR @DataHoraFechamento IS NOT NULL
        SET @Erro = 'O caixa ' + @NomeCaixa + ' não está aberto.'
    ELSE IF ISNULL(@IdUsuario, -1) <> ISNULL(@IdUsuarioAbertura, -1)
        AND dbo.FnUsuarioTipoAcesso(ISNULL(@IdUsuario, 0), 24) < 2
        SET @Erro = 'Somente o usuário que abriu o caixa ' + @NomeCaixa
            + ' ou um supervisor de caixa podem fechá-lo.'

    IF @Erro IS NOT NULL
    BEGIN
        IF @Propria = 1
            ROLLBACK TRANSACTION
        RAISERROR ('%s', 16, 1, @Erro)
        RETURN 1
    END

    UPDATE dbo.TbCaixaAbertura
    SET DataHoraFechamento = GETDATE()
    WHERE IdCaixaAbertura = @IdCaixaAbertura

    IF @Propria = 1
        COMMIT TRANSACTION
    RETURN 0
END
GO
