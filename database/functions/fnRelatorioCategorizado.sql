-- The report catalogue by category: every report once under 'Todos', once under each category written
-- between '#' marks in ListaCategoria and, when it is not one of the maker's models (StModelo = 0), once
-- under 'Relatórios personalizados', with ' (Personalizado)' after its name in every row.
CREATE FUNCTION dbo.fnRelatorioCategorizado ()
RETURNS @Catalogo TABLE (
    IdRelatorio INT NOT NULL,
    CdRelatorio VARCHAR(40) NULL,
    NomeRelatorio VARCHAR(120) NULL,
    Formato CHAR(3) NULL,
    StModelo BIT NOT NULL,
    Modulo CHAR(3) NULL,
    ModuloDescricao VARCHAR(15) NULL,
    Tamanho INT NULL,
    Versao CHAR(7) NULL,
    ListaUnidadeVisivel VARCHAR(1000) NULL,
    ListaUnidadeNaoVisivel VARCHAR(1000) NULL,
    ListaCategoria VARCHAR(1000) NULL,
    DataRelatorio DATETIME NULL,
    Categoria VARCHAR(200) NOT NULL
)
AS
BEGIN
    DECLARE @IdRelatorio INT
    DECLARE @Lista VARCHAR(1000)
    DECLARE @Posicao INT
    DECLARE @Categoria VARCHAR(1000)

    INSERT INTO @Catalogo (
        IdRelatorio, CdRelatorio, NomeRelatorio, Formato, StModelo, Modulo, ModuloDescricao, Tamanho, Versao,
        ListaUnidadeVisivel, ListaUnidadeNaoVisivel, ListaCategoria, DataRelatorio, Categoria
    )
    SELECT
        r.IdRelatorio,
        r.CdRelatorio,
        CASE WHEN r.StModelo = 1 THEN r.NomeRelatorio ELSE ISNULL(r.NomeRelatorio, '') + ' (Personalizado)' END,
        r.Formato,
        r.StModelo,
        r.Modulo,
        CASE r.Modulo
            WHEN 'VDA' THEN 'Vendas'
            WHEN 'AMX' THEN 'Almoxarifado'
            WHEN 'FDA' THEN 'Fardamento'
            WHEN 'REQ' THEN 'Requisição'
            ELSE r.Modulo
        END,
        DATALENGTH(r.Conteudo),
        r.Versao,
        r.ListaUnidadeVisivel,
        r.ListaUnidadeNaoVisivel,
        r.ListaCategoria,
        r.DataRelatorio,
        'Todos'
    FROM dbo.TbRelatorio AS r

    INSERT INTO @Catalogo (
        IdRelatorio, CdRelatorio, NomeRelatorio, Formato, StModelo, Modulo, ModuloDescricao, Tamanho, Versao,
        ListaUnidadeVisivel, ListaUnidadeNaoVisivel, ListaCategoria, DataRelatorio, Categoria
    )
    SELECT
        IdRelatorio, CdRelatorio, NomeRelatorio, Formato, StModelo, Modulo, ModuloDescricao, Tamanho, Versao,
        ListaUnidadeVisivel, ListaUnidadeNaoVisivel, ListaCategoria, DataRelatorio, 'Relatórios personalizados'
    FROM @Catalogo
    WHERE StModelo = 0

    -- One row per category of the list; a category written twice, or named like a fixed one, counts once.
    SELECT @IdRelatorio = MIN(IdRelatorio) FROM @Catalogo WHERE ISNULL(ListaCategoria, '') <> ''
    WHILE @IdRelatorio IS NOT NULL
    BEGIN
        SELECT @Lista = ListaCategoria FROM @Catalogo WHERE IdRelatorio = @IdRelatorio AND Categoria = 'Todos'
        WHILE LEN(@Lista) > 0
        BEGIN
            SET @Posicao = CHARINDEX('#', @Lista)
            IF @Posicao = 0
                SET @Posicao = LEN(@Lista) + 1
            SET @Categoria = LEFT(LTRIM(RTRIM(LEFT(@Lista, @Posicao - 1))), 200)
            SET @Lista = SUBSTRING(@Lista, @Posicao + 1, 1000)
            IF @Categoria <> ''
                AND NOT EXISTS (
                    SELECT 1 FROM @Catalogo WHERE IdRelatorio = @IdRelatorio AND Categoria = @Categoria
                )
                INSERT INTO @Catalogo (
                    IdRelatorio, CdRelatorio, NomeRelatorio, Formato, StModelo, Modulo, ModuloDescricao, Tamanho,
                    Versao, ListaUnidadeVisivel, ListaUnidadeNaoVisivel, ListaCategoria, DataRelatorio, Categoria
                )
                SELECT
                    IdRelatorio, CdRelatorio, NomeRelatorio, Formato, StModelo, Modulo, ModuloDescricao, Tamanho,
                    Versao, ListaUnidadeVisivel, ListaUnidadeNaoVisivel, ListaCategoria, DataRelatorio, @Categoria
                FROM @Catalogo
                WHERE IdRelatorio = @IdRelatorio AND Categoria = 'Todos'
        END
        SELECT @IdRelatorio = MIN(IdRelatorio)
        FROM @Catalogo
        WHERE ISNULL(ListaCategoria, '') <> '' AND IdRelatorio > @IdRelatorio
    END

    RETURN
END
GO
