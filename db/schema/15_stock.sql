-- Stock, purchasing and production: the stock counts as the application shell reads them so far.
-- The stock-count screens add their columns to this CREATE TABLE.

-- Stock counts (inventories) of a company. While one is open ("AB") stock-moving screens refuse
-- to open: a full count ("N" in inv_parcial) stops all of them, a partial one only some.
CREATE TABLE inventario (
    inv_id serial NOT NULL,
    inv_empparcod integer NOT NULL,         -- company
    inv_dt timestamp,                       -- opened (closed, once applied)
    inv_usrid integer,                      -- user who opened it
    inv_sta varchar(2),                     -- AB open, FA finished and applied, FN not applied
    inv_ultcont integer,
    inv_parcial varchar(1),                 -- "S" rotating (partial), "N" full
    CONSTRAINT inventario_pkey PRIMARY KEY (inv_id),
    CONSTRAINT inventario_inv_empparcod_fkey FOREIGN KEY (inv_empparcod) REFERENCES emp (empparcod)
);
