-- The digits of a text, in order ('12/34' gives '1234'). A text without digits gives NULL, so
-- that comparing the digits of two such texts ('foto', 'secretaria') never finds them equal.
CREATE FUNCTION dbo.FnExtrairNumero (@Texto VARCHAR(8000))
RETURNS VARCHAR(8000)
AS
BEGIN
    DECLARE @Resultado VARCHAR(8000)
    DECLARE @Posicao INT
    DECLARE @Codigo INT

    IF @Texto IS NULL
        RETURN NULL

    SET @Resultado = ''
    SET @Posicao = 1
    WHILE @Posicao <= DATALENGTH(@Texto)
    BEGIN
        -- ASCII codes, not a character range: a collation may sort other characters among the digits.
        SET @Codigo = ASCII(SUBSTRING(@Texto, @Posicao, 1))
        IF @Codigo BETWEEN 48 AND 57
            SET @Resultado = @Resultado + CHAR(@Codigo)
        SET @Posicao = @Posicao + 1
    END
    IF @Resultado = ''
        RETURN NULL
    RETURN @Resultado
END
GO
