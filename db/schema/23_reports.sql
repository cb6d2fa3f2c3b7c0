-- Reports: custom report definitions (their menu entries live in menurel). The report designer
-- adds its columns to this CREATE TABLE.
CREATE TABLE relatorio (
    relatoriocod serial NOT NULL,           -- drawn from "relatorio_relatoriocod_seq"
    relatoriodes varchar(100) NOT NULL,
    relatorioxml text,                      -- the whole filter definition file
    CONSTRAINT relatorio_pkey PRIMARY KEY (relatoriocod)
);
