-- Sales force and payroll: employees and company sections as the application shell reads them.
-- The employee and section screens add their columns to these CREATE TABLEs.

-- Company sections, numbered from 1 inside each department.
CREATE TABLE sece (
    secedepecod integer NOT NULL,
    sececod integer NOT NULL,
    secedes varchar(40) NOT NULL,
    CONSTRAINT sece_pkey PRIMARY KEY (secedepecod, sececod),
    CONSTRAINT sece_secedepecod_fkey FOREIGN KEY (secedepecod) REFERENCES depe (depecod)
);

-- Employees (every user's login belongs to one).
CREATE TABLE fun (
    funparcod integer NOT NULL,
    funfunccod integer,                     -- job function
    funsecedepecod integer,                 -- department of the section
    funsececod integer,                     -- section
    funcxcod integer,                       -- the employee's cash register
    CONSTRAINT fun_pkey PRIMARY KEY (funparcod),
    CONSTRAINT fun_funparcod_fkey FOREIGN KEY (funparcod) REFERENCES par (parcod),
    CONSTRAINT fun_funfunccod_fkey FOREIGN KEY (funfunccod) REFERENCES func (funccod),
    CONSTRAINT fun_sece_fkey FOREIGN KEY (funsecedepecod, funsececod)
        REFERENCES sece (secedepecod, sececod),
    CONSTRAINT fun_funcxcod_fkey FOREIGN KEY (funcxcod) REFERENCES cx (cxcod)
);
