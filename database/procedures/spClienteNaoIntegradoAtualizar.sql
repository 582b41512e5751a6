-- Insert and update of a customer, the register's command for both. @IdCliente NULL (or 0) makes a
-- new customer and returns its key:
-- - with @ChaveCliente a key of the integration, a customer of that person (personal data stay the
--   academic system's);
-- - otherwise a customer registered here, with its personal data and a new local key ('R' + n).
-- Every new customer gets its prepaid account. Everything happens in one transaction.
CREATE PROCEDURE dbo.spClienteNaoIntegradoAtualizar
    @IdCliente INT OUTPUT,
    @ChaveCliente VARCHAR(20) = NULL,
    @IdClienteTipo INT = NULL,
    @NomeCliente VARCHAR(50) = NULL,
    @Login VARCHAR(15) = NULL,
    @Senha VARCHAR(32) = NULL,
    @Sexo VARCHAR(1) = NULL,
    @DataNascimento DATETIME = NULL,
    @RG VARCHAR(20) = NULL,
    @Email VARCHAR(40) = NULL,
    @Fone VARCHAR(20) = NULL,
    @Celular VARCHAR(20) = NULL,
    @Logradouro VARCHAR(50) = NULL,
    @Complemento VARCHAR(30) = NULL,
    @Bairro VARCHAR(40) = NULL,
    @Cidade VARCHAR(40) = NULL,
    @UF VARCHAR(2) = NULL,
    @Cep VARCHAR(9) = NULL,
    @ValorMaximoConsumoDiario DECIMAL(12, 2) = NULL,
    @ValorMaximoNegativoPermitido DECIMAL(12, 2) = NULL,
    @NumeroCartaoPermanente INT = NULL,
    @PercentualDescontoAutomatico DECIMAL(5, 2) = NULL,
    @Observacoes VARCHAR(MAX) = NULL,
    @CampoAgrupamento1 VARCHAR(100) = NULL,
    @CampoAgrupamento2 VARCHAR(100) = NULL,
    @CampoAgrupamento3 VARCHAR(100) = NULL,
    @CampoAgrupamento4 VARCHAR(100) = NULL,
    @CampoAgrupamento5 VARCHAR(100) = NULL,
    @StAtivo BIT = 1
AS
BEGIN
    SET NOCOUNT ON
    SET XACT_ABORT ON

    DECLARE @Integrado BIT
    DECLARE @Local BIT
    DECLARE @ChaveLocal INT
    DECLARE @OutroCliente VARCHAR(50)

    SET @ChaveCliente = NULLIF(LTRIM(RTRIM(@ChaveCliente)), '')
    IF ISNULL(@IdCliente, 0) <= 0
        SET @IdCliente = NULL

    IF @IdClienteTipo IS NULL OR NOT EXISTS (SELECT 1 FROM dbo.TbClienteTipo WHERE IdClienteTipo = @IdClienteTipo)
    BEGIN
        RAISERROR ('Informe um tipo de cliente cadastrado.', 16, 1)
        RETURN 1
    END

    IF @PercentualDescontoAutomatico < 0 OR @PercentualDescontoAutomatico > 100
    BEGIN
        RAISERROR ('O percentual de desconto deve ser informado no intervalo de 0 a 100%%.', 16, 1)
        RETURN 1
    END

    IF @ValorMaximoConsumoDiario < 0 OR @ValorMaximoNegativoPermitido < 0
    BEGIN
        RAISERROR ('Os limites do cliente não podem ser negativos.', 16, 1)
        RETURN 1
    END

    IF @IdCliente IS NOT NULL AND NOT EXISTS (SELECT 1 FROM dbo.TbCliente WHERE IdCliente = @IdCliente)
    BEGIN
        RAISERROR ('Cliente %d não encontrado.', 16, 1, @IdCliente)
        RETURN 1
    END

    -- A customer of an integration person that already is one is that customer.
    IF @IdCliente IS NULL AND @ChaveCliente IS NOT NULL AND LEFT(@ChaveCliente, 1) <> 'R'
        SELECT @IdCliente = IdCliente FROM dbo.TbCliente WHERE ChaveCliente = @ChaveCliente

    SET @Local = 0
    SET @Integrado = 0
    IF @IdCliente IS NOT NULL
    BEGIN
        IF EXISTS (SELECT 1 FROM dbo.TbClienteNaoIntegrado WHERE IdCliente = @IdCliente)
            SET @Local = 1
        ELSE
            SET @Integrado = 1
    END
    ELSE IF @ChaveCliente IS NOT NULL AND LEFT(@ChaveCliente, 1) <> 'R'
    BEGIN
        IF NOT EXISTS (SELECT 1 FROM dbo.TbClienteIntegracao WHERE ChaveCliente = @ChaveCliente)
        BEGIN
            RAISERROR ('A pessoa de chave "%s" não foi encontrada na integração de clientes.', 16, 1, @ChaveCliente)
            RETURN 1
        END
        SET @Integrado = 1
    END
    ELSE
        SET @Local = 1

    IF @Local = 1 AND LTRIM(RTRIM(ISNULL(@NomeCliente, ''))) = ''
    BEGIN
        RAISERROR ('Informe o nome do cliente.', 16, 1)
        RETURN 1
    END

    IF @NumeroCartaoPermanente IS NOT NULL
    BEGIN
        SELECT TOP 1 @OutroCliente = ISNULL(vc.NomeCliente, CAST(c.IdCliente AS VARCHAR(12)))
        FROM dbo.TbCliente AS c
        LEFT JOIN dbo.vwCliente AS vc ON vc.IdCliente = c.IdCliente
        WHERE c.NumeroCartaoPermanente = @NumeroCartaoPermanente
            AND (@IdCliente IS NULL OR c.IdCliente <> @IdCliente)
        IF @OutroCliente IS NOT NULL
        BEGIN
            RAISERROR ('O cartão permanente %d já pertence ao cliente %s.', 16, 1, @NumeroCartaoPermanente, @OutroCliente)
            RETURN 1
        END
    END

    BEGIN TRANSACTION

    IF @IdCliente IS NULL
    BEGIN
        INSERT INTO dbo.TbCliente (
            ChaveCliente, IdClienteTipo, ValorMaximoConsumoDiario, ValorMaximoNegativoPermitido,
            NumeroCartaoPermanente, PercentualDescontoAutomatico, Observacoes, CampoAgrupamento1,
            CampoAgrupamento2, CampoAgrupamento3, CampoAgrupamento4, CampoAgrupamento5, StAtivo
        )
        VALUES (
            CASE WHEN @Integrado = 1 THEN @ChaveCliente END, @IdClienteTipo, @ValorMaximoConsumoDiario,
            @ValorMaximoNegativoPermitido, @NumeroCartaoPermanente, @PercentualDescontoAutomatico,
            @Observacoes, @CampoAgrupamento1, @CampoAgrupamento2, @CampoAgrupamento3, @CampoAgrupamento4,
            @CampoAgrupamento5, ISNULL(@StAtivo, 1)
        )
        SET @IdCliente = SCOPE_IDENTITY()

        IF @Local = 1
        BEGIN
            INSERT INTO dbo.TbClienteNaoIntegrado (
                IdCliente, NomeCliente, Login, Senha, Sexo, DataNascimento, RG, Email, Fone, Celular,
                Logradouro, Complemento, Bairro, Cidade, UF, Cep
            )
            VALUES (
                @IdCliente, LTRIM(RTRIM(@NomeCliente)), @Login, @Senha, @Sexo, @DataNascimento, @RG, @Email,
                @Fone, @Celular, @Logradouro, @Complemento, @Bairro, @Cidade, @UF, @Cep
            )
            SET @ChaveLocal = SCOPE_IDENTITY()
            UPDATE dbo.TbCliente
            SET ChaveCliente = 'R' + CAST(@ChaveLocal AS VARCHAR(20))
            WHERE IdCliente = @IdCliente
        END
    END
    ELSE
    BEGIN
        UPDATE dbo.TbCliente
        SET
            IdClienteTipo = @IdClienteTipo,
            ValorMaximoConsumoDiario = @ValorMaximoConsumoDiario,
            ValorMaximoNegativoPermitido = @ValorMaximoNegativoPermitido,
            NumeroCartaoPermanente = @NumeroCartaoPermanente,
            PercentualDescontoAutomatico = @PercentualDescontoAutomatico,
            Observacoes = @Observacoes,
            CampoAgrupamento1 = @CampoAgrupamento1,
            CampoAgrupamento2 = @CampoAgrupamento2,
            CampoAgrupamento3 = @CampoAgrupamento3,
            CampoAgrupamento4 = @CampoAgrupamento4,
            CampoAgrupamento5 = @CampoAgrupamento5,
            StAtivo = ISNULL(@StAtivo, 1)
        WHERE IdCliente = @IdCliente

        -- The personal data of an integrated customer are the academic system's.
        IF @Local = 1
            UPDATE dbo.TbClienteNaoIntegrado
            SET
                NomeCliente = LTRIM(RTRIM(@NomeCliente)),
                Login = @Login,
                Senha = @Senha,
                Sexo = @Sexo,
                DataNascimento = @DataNascimento,
                RG = @RG,
                Email = @Email,
                Fone = @Fone,
                Celular = @Celular,
                Logradouro = @Logradouro,
                Complemento = @Complemento,
                Bairro = @Bairro,
                Cidade = @Cidade,
                UF = @UF,
                Cep = @Cep
            WHERE IdCliente = @IdCliente
    END

    IF NOT EXISTS (SELECT 1 FROM dbo.TbConta WHERE IdCliente = @IdCliente)
        INSERT INTO dbo.TbConta (IdCliente, NumeroCartaoRotativo, SaldoAtual) VALUES (@IdCliente, NULL, 0)

    COMMIT TRANSACTION

    RETURN 0
END
GO
