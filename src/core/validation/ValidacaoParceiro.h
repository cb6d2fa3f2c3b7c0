#pragma once

#include <QString>

class TDataSet;
class TDataSource;

// The document rule of the party registration screens, run when `parcnpjcpf` of the party
// dataset changes (the party data module calls it with its data source and the open role
// screen's dataset).
//
// The document is reduced to its letters and digits, and the active screen decides what it
// must be:
// - "FormCli", "FormRep", "FormForn", "FormRCA", "FormMot", "FormProm", "FormSup",
//   "FormConferente", and any other screen: fewer than 12 characters a CPF, otherwise a CNPJ
//   (alphanumeric when it holds a letter: 14 characters; numeric: its check digits);
// - "FormFun": an alphanumeric CNPJ when it holds a letter and is longer than 11, else a CPF;
// - "FormEmp": always a numeric CNPJ.
// A CPF of one digit repeated and a CNPJ of zeros are refused. A refused document shows
// "Informe um CPF válido." (or the CNPJ text) as a warning and aborts silently. "*" (no
// document) is not checked.
//
// While the party is being inserted and a role dataset is given, a party already holding the
// document is looked for (the document is bound, never written into the statement):
// - when it already has a row in the role table (the role dataset's name after "Query", its
//   first field the key), "Registro já Cadastrado!" is shown, the insertion cancelled and the
//   role dataset reopened on that party, unless the role is `cli` and the company's
//   `conf_permite_cpf_repetido` is "S";
// - otherwise the user is asked whether to take that party into this registration: yes
//   cancels the insertion, reopens the role dataset on it and, when it has no row there,
//   reopens the party dataset on it, inserts a role row and edits the party; no cancels the
//   insertion.
// Finally the document field takes the edit mask of its kind.
void ValidaCNPJCPFParceiro(TDataSource *dsParceiro, TDataSet *cadastro);
