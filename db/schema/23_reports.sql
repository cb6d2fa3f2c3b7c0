-- Reports: custom report definitions (their menu entries live in menurel).
CREATE TABLE relatorio (
    relatoriocod serial NOT NULL,           -- drawn from "relatorio_relatoriocod_seq"
    relatoriodes varchar(100) NOT NULL,     -- the name: menu text and title of the filter form
    relatorioarqjasper varchar(254) NOT NULL, -- the report file chosen in the designer
    relatorioxml text,                      -- the whole filter definition file
    CONSTRAINT relatorio_pkey PRIMARY KEY (relatoriocod)
);
