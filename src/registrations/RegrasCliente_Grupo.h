#pragma once

class TDataSet;
class TQuery;

// The client group (cliente_grupo) as every dataset of it keeps it: the sales data module's
// QueryCliente_Grupo and the client-group screen's own module share these rules.

// The fields of a query of cliente_grupo by key: cg_codigo shown "0000", the description (80)
// and the abbreviation (10), both required.
void DeclaraCamposCliente_Grupo(TQuery &query);
// Before a delete: a group some client belongs to is refused with "Exclusão Rejeitada. Grupo de
// Cliente está sendo utilizado em Cliente!". The check gives the text early; the client's
// foreign key is the guarantee, and its refusal reads the same.
void VerificaExclusaoCliente_Grupo(TDataSet &dataSet);
