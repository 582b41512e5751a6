-- Inserts (an empty or zero @IdProduto) or updates a product; the key and the code come back.
-- A code of the form '?AUTO_COD:' + stock place asks for a generated code: the next number after
-- the highest all-digit code, at least four digits wide. A code another product already has is
-- refused, so that a typed or scanned code always reaches one product.
CREATE PROCEDURE dbo.spProdutoAtualizacao
    @IdProduto INT = NULL OUTPUT,
    @CodigoProduto VARCHAR(15) = NULL OUTPUT,
    @NomeProduto VARCHAR(50),
    @TipoProduto CHAR(3),
    @ValorPrecoVenda DECIMAL(12, 2) = 0,
    @DescricaoUnidade VARCHAR(50) = NULL,
    @DescricaoPreparoReceita VARCHAR(MAX) = NULL,
    @StAtivo BIT = 1,
    @StProdutoRefeicao BIT = 0,
    @StExibirAutoAtendimento BIT = 0,
    @IdProdutoGrupo INT = NULL,
    @IdFornecedor INT = NULL
AS
BEGIN
    SET NOCOUNT ON

    DECLARE @Proximo BIGINT

    SET @CodigoProduto = LTRIM(RTRIM(@CodigoProduto))
    IF @CodigoProduto = ''
        SET @CodigoProduto = NULL
    SET @NomeProduto = LTRIM(RTRIM(@NomeProduto))

    IF ISNULL(@NomeProduto, '') = ''
    BEGIN
        RAISERROR ('O nome do produto não foi informado.', 16, 1)
        RETURN 1
    END

    IF ISNULL(@ValorPrecoVenda, 0) < 0
    BEGIN
        RAISERROR ('O preço de venda não pode ser negativo.', 16, 1)
        RETURN 1
    END

    IF @CodigoProduto LIKE '?AUTO[_]COD:%'
    BEGIN
        SELECT @Proximo = ISNULL(MAX(
            CASE WHEN CodigoProduto NOT LIKE '%[^0-9]%' AND LEN(CodigoProduto) BETWEEN 1 AND 14
                THEN CAST(CodigoProduto AS BIGINT)
            END
        ), 0) + 1
        FROM dbo.TbProduto

        SET @CodigoProduto = CAST(@Proximo AS VARCHAR(15))
        IF LEN(@CodigoProduto) < 4
            SET @CodigoProduto = RIGHT('0000' + @CodigoProduto, 4)
    END

    IF @CodigoProduto IS NOT NULL AND EXISTS (
        SELECT 1 FROM dbo.TbProduto
        WHERE CodigoProduto = @CodigoProduto AND IdProduto <> ISNULL(@IdProduto, 0)
    )
    BEGIN
        RAISERROR ('O código "%s" já pertence a outro produto.', 16, 1, @CodigoProduto)
        RETURN 1
    END

    IF ISNULL(@IdProduto, 0) = 0
    BEGIN
        INSERT INTO dbo.TbProduto (
            CodigoProduto, NomeProduto, TipoProduto, ValorPrecoVenda, DescricaoUnidade,
            DescricaoPreparoReceita, StAtivo, StProdutoRefeicao, StExibirAutoAtendimento,
            IdProdutoGrupo, IdFornecedor
        )
        VALUES (
            @CodigoProduto, @NomeProduto, UPPER(@TipoProduto), ISNULL(@ValorPrecoVenda, 0), @DescricaoUnidade,
            @DescricaoPreparoReceita, ISNULL(@StAtivo, 1), ISNULL(@StProdutoRefeicao, 0),
            ISNULL(@StExibirAutoAtendimento, 0), @IdProdutoGrupo, @IdFornecedor
        )

        SET @IdProduto = SCOPE_IDENTITY()
        RETURN 0
    END

    UPDATE dbo.TbProduto
    SET CodigoProduto = @CodigoProduto,
        NomeProduto = @NomeProduto,
        TipoProduto = UPPER(@TipoProduto),
        ValorPrecoVenda = ISNULL(@ValorPrecoVenda, 0),
        DescricaoUnidade = @DescricaoUnidade,
        DescricaoPreparoReceita = @DescricaoPreparoReceita,
        StAtivo = ISNULL(@StAtivo, 1),
        StProdutoRefeicao = ISNULL(@StProdutoRefeicao, 0),
        StExibirAutoAtendimento = ISNULL(@StExibirAutoAtendimento, 0),
        IdProdutoGrupo = @IdProdutoGrupo,
        IdFornecedor = @IdFornecedor
    WHERE IdProduto = @IdProduto

    IF @@ROWCOUNT = 0
    BEGIN
        RAISERROR ('Produto %d não encontrado. Ele pode ter sido excluído por outro usuário.', 16, 1, @IdProduto)
        RETURN 1
    END

    RETURN 0
END
GO
