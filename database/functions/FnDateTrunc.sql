-- The same date at midnight. Style 112 (yyyymmdd) is read alike under every DATEFORMAT.
CREATE FUNCTION dbo.FnDateTrunc (@DataHora DATETIME)
RETURNS DATETIME
AS
BEGIN
    RETURN CAST(CONVERT(CHAR(8), @DataHora, 112) AS DATETIME)
END
GO
