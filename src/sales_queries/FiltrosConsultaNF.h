#pragma once

#include <QDate>
#include <QString>

class TSQLParametrizado;

// What the filter tab of the invoice query holds, as typed: codes as the edits' texts (a
// "VÁRIOS" code with its list from the description edit), the combo and radio items by number.
struct TFiltrosConsultaNF
{
    QString Empresa;      // a code, or "VÁRIOS"
    QString EmpresaLista; // the codes of "VÁRIOS", separated by commas
    int Natureza = 1;     // 0 "Entrada", 1 "Saída", 2 "Todas"
    bool QualquerData = false;
    int ItemData = 0; // 0 entry, 1 issue, 2 exit date
    QDate DataInicial;
    QDate DataFinal;
    int ItemValor = 0; // 0 ">=", 1 "<", 2 between
    QString Valor1;
    QString Valor2;
    int Mostrar = 0; // 0 "Não Excluídas", 1 "Excluídas", 2 "Todas"
    QString Carregamento;
    QString Numero;
    QString Serie;
    QString Parceiro;
    QString Opnf;      // a code, or "VÁRIOS"
    QString OpnfLista; // the codes of "VÁRIOS"
    QString TipoOpnf;  // a code (letters), or "VÁRIOS"
    QString TipoOpnfLista;
    QString Especie;
    QString GrupoCliente;
    QString AreaVenda;
    QString Pedido;
    QString Rca;
    QString RcaAlt;
    QString Produto;
    QString Embalagem;
    QString Lote;
    QString NumeroDevolvida;
    QString SerieDevolvida;
    QString TipoCobranca;
    QString Plano;
    QString Cfop;
    QString Instituicao; // empty or "Todos": any
    QString Investidor;
    QString Transportadora;
    int SituacaoReceita = 0; // 0 any, 1 not authorised … 7 DPEC contingency
    int StatusOperacao = 0;  // 0 GC, C and G; 1 to 6 as in the order query
    int NfDevolvida = 0;     // 0 any, 1 returned, 2 not returned
    int ItemNotas = 0;       // 0 ">=", 1 "<", 2 between
    QString Notas1;
    QString Notas2;
    QString Fornecedor;
    int TipoFornecedor = 0; // 0 main ('P'), 1 alternative ('A')
    int ItemUF = 0;         // 0 any, 1 equal to, 2 different from
    QString UF;
    int Ordem = 0; // 0 entry, 1 issue, 2 exit date, 3 party, 4 loading
    bool Crescente = false;
};

// A typed invoice number as a whole number; otherwise "Número inválido: " + the text.
int NumeroFiltroConsultaNF(const QString &texto);

// Codes (a "VÁRIOS" list as the lookups keep it, quoted or not) as a PostgreSQL text array
// literal, each item quoted, for "= any(cast(:p as varchar[]))".
QString ArrayTextos(const QString &codigos);

// The found invoices: the select list, the joins (the supplier's and the UF's only when asked),
// the filter lines in the screen's order with every typed value bound as a named parameter,
// and the chosen order. Work copies (a key of 0 or less) and "AJ" operations are never read. A
// code or number that is not a whole number raises before anything is read.
void MontaSQLConsultaNF(const TFiltrosConsultaNF &filtros, TSQLParametrizado &sql);
// Invoices, goods value (to the cent) and invoice total of the found invoices.
QString SQLTotaisConsultaNF(const TSQLParametrizado &consulta);
