-- Opens a register for the acting operator (#TempTable), who must be one of its users or a cash
-- supervisor (functionality 24). The new opening starts with the closing balances of the
-- register's previous opening. @IdCaixaAberturaAnterior is the last opening the workstation saw:
-- when another workstation opened the register meanwhile, the call is refused.
-- Inside the caller's transaction when there is one; refusals raise before anything is written.
CREATE PROCEDURE dbo.SpCaixaEfetuarAbertura
    @IdCaixaAberturaAnterior INT,
    @IdCaixa INT
AS
BEGIN
    SET NOCOUNT ON

    DECLARE @Propria BIT
    DECLARE @Erro VARCHAR(255)
    DECLARE @IdUsuario INT
    DECLARE @NomeCaixa VARCHAR(30)
    DECLARE @StAtivo BIT
    DECLARE @IdUltimaAbertura INT
    DECLARE @IdCaixaAbertura INT

    SET @Propria = 0
    IF @@TRANCOUNT = 0
    BEGIN
        BEGIN TRANSACTION
        SET @Propria = 1
    END

    IF OBJECT_ID('tempdb..#TempTable') IS NOT NULL
        SELECT @IdUsuario = MAX(IdUsuario) FROM #TempTable

    SELECT @NomeCaixa = NomeCaixa, @StAtivo = StAtivo FROM dbo.TbCaixa WHERE IdCaixa = @IdCaixa
    SELECT @IdUltimaAbertura = MAX(IdCaixaAbertura) FROM dbo.TbCaixaAbertura WHERE IdCaixa = @IdCaixa

    IF @IdUsuario IS NULL
        SET @Erro = 'Não foi possível identificar o usuário que está abrindo o caixa.'
    ELSE IF @NomeCaixa IS NULL
        SET @Erro = 'O caixa informado não existe.'
    ELSE IF @StAtivo = 0
        SET @Erro = 'O caixa ' + @NomeCaixa + ' não está ativo.'
    ELSE IF NOT EXISTS (SELECT 1 FROM dbo.TbCaixaUsuario WHERE IdCaixa = @IdCaixa AND IdUsuario = @IdUsuario)
        AND dbo.FnUsuarioTipoAcesso(@IdUsuario, 24) < 2
        SET @Erro = 'Somente os usuários do caixa ' + @NomeCaixa + ' ou um supervisor de caixa podem abri-lo.'
    ELSE IF EXISTS (
        SELECT 1 FROM dbo.TbCaixaAbertura
        WHERE IdCaixaAbertura = @IdUltimaAbertura AND DataHoraFechamento IS NULL
    )
        SET @Erro = 'O caixa ' + @NomeCaixa + ' já está aberto.'
    ELSE IF ISNULL(@IdCaixaAberturaAnterior, 0) <> ISNULL(@IdUltimaAbertura, 0)
        SET @Erro = 'O caixa ' + @NomeCaixa
            + ' foi aberto ou fechado em outra estação. Atualize a tela e tente novamente.'

    IF @Erro IS NOT NULL
    BEGIN
        IF @Propria = 1
            ROLLBACK TRANSACTION
        RAISERROR ('%s', 16, 1, @Erro)
        RETURN 1
    END

    INSERT INTO dbo.TbCaixaAbertura (IdCaixa, DataHoraAbertura, IdUsuarioAbertura, IdCaixaAberturaAnterior)
    VALUES (@IdCaixa, GETDATE(), @IdUsuario, @IdUltimaAbertura)

    SET @IdCaixaAbertura = SCOPE_IDENTITY()

    INSERT INTO dbo.TbCaixaAberturaSaldo (IdCaixaAbertura, CdTipoRecebimento, SaldoInicial)
    SELECT @IdCaixaAbertura, cs.CdTipoRecebimento, cs.SaldoAtual
    FROM dbo.VwCaixaSaldo AS cs
    WHERE cs.IdCaixaAbertura = @IdUltimaAbertura
      AND cs.SaldoAtual <> 0

    IF @Propria = 1
        COMMIT TRANSACTION
    RETURN 0
END
GO
