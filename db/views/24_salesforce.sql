-- The payroll months still free: every month 1 to 14 (13 and 14 the thirteenth salary of
-- November and December) of last year, this year and next year that has no payroll yet.
CREATE VIEW vw_folhasdisponiveis AS
SELECT a.ano, m.mescod,
       CASE m.mescod
           WHEN 1 THEN 'Janeiro' WHEN 2 THEN 'Fevereiro' WHEN 3 THEN 'Março'
           WHEN 4 THEN 'Abril' WHEN 5 THEN 'Maio' WHEN 6 THEN 'Junho'
           WHEN 7 THEN 'Julho' WHEN 8 THEN 'Agosto' WHEN 9 THEN 'Setembro'
           WHEN 10 THEN 'Outubro' WHEN 11 THEN 'Novembro' WHEN 12 THEN 'Dezembro'
           WHEN 13 THEN '13º Novembro' ELSE '13º Dezembro'
       END AS mesdes
FROM generate_series(cast(extract(year FROM current_date) AS integer) - 1,
                     cast(extract(year FROM current_date) AS integer) + 1) AS a(ano)
CROSS JOIN generate_series(1, 14) AS m(mescod)
WHERE NOT EXISTS (SELECT 1 FROM folha f WHERE f.folhaano = a.ano AND f.folhames = m.mescod);
