#pragma once

#include "platform/rtl/Variant.h"

#include <QList>
#include <QString>

// The loadings of the effectivation screen's first page, one row per loading not cancelled,
// from the outgoing documents not cancelled that it carries: its invoices, the CT-e and the
// service notes its invoices refer to (a CT-e with its XML row, a service note with its
// electronic-note row), each document once however many invoices refer to it. Columns:
// carcod, carempparcod, carcadhorario, carsta, carobs (100 characters), parfan (driver),
// qttit, qttitefet, vl, vlaberto, vlefet, situacao ("PENDENTE"/"EFETIVADO"). A document with
// titles counts its instalments not cancelled; one without titles counts 1 and its own total,
// effectivated once its effectivating user is filled. Ordered by carcod descending.
QString SqlCarregamentosEfetivacao();

// The filter of the first page, in the statement's parameter order.
struct TFiltroCarregamentosEfetivacao
{
    int Empresa = 0;  // the document's company; 0: every company
    int Nota = 0;     // an invoice number the loading holds; 0: any
    int Cliente = 0;  // a client of the loading's invoices; 0: any
    int Situacao = 0; // 0 "Pendentes", 1 "Efetivados", 2 "Todos"
};
Variant ParametrosCarregamentosEfetivacao(const TFiltroCarregamentosEfetivacao &filtro);

// The documents of one loading on the effectivation screen's second page, cancelled ones
// included: tipo, temconta ('S'/'N'), chk (blank, marked in memory), empparcod, codigo, numero,
// sta, dtemi, creddevol, natureza, parcod, parfan, plpgdes, tcdes, tctdoc, qttit, qttitefet, vl,
// vlefet (every instalment of the titles whatever its status), vltotal and situacao
// ("CANCELADO", "PENDENTE", "EFETIVADO"). Ordered by tipo, codigo, numero.
QString SqlDocumentosEfetivacao();

struct TFiltroDocumentosEfetivacao
{
    int Carregamento = 0;
    int Empresa = 0;      // the document's company; 0: every company
    int Situacao = 0;     // 0 "Pendentes", 1 "Efetivadas", 2 "Canceladas", 3 "Todas"
    int Origem = 0;       // 0 "Todas", 1 "Nota Fiscal", 2 "Serviço", 3 "CTe"
    int TipoCobranca = 0; // 0: any
};
Variant ParametrosDocumentosEfetivacao(const TFiltroDocumentosEfetivacao &filtro);

// The three summaries of a loading's documents not cancelled, each bound with
// ParametrosResumosEfetivacao: by the document's collection type (tctdoc, tcdes, qttit,
// qttitefet, vl, vlefet; ordered by tcdes), the documents the instalments were unfolded into,
// each once, by their collection type (doctccod, tcdes, qtdoc, docv; ordered by tcdes), and by
// fiscal operation (natureza, qttit, qttitefet, vl, vlefet; ordered by natureza).
QString SqlResumoCobrancaOriginal();
QString SqlResumoCobrancaDesdobrada();
QString SqlResumoOperacao();
Variant ParametrosResumosEfetivacao(int carregamento);

// The unfolding page's instalments: the open instalments ('A') of the titles of the marked
// documents of kind `tipo` (0 invoices through cprnfcod, 1 service notes through cprservcod, 2
// CT-e through cprctecod; another kind raises "Não foi possível encontrar o tipo de
// efetivação"), with their collection type, debtor, account, cost centre and bank, a blank
// marking column "check", the payment date empty and "parcela" (number-series/instalment, 10
// characters). Ordered by cprdocnum, cprpgdvenc.
QString SqlParcelasDesdobramento(int tipo);
// The documents' company, their codes (bound as one array) and the loading, which the rows show
// as "carcod".
Variant ParametrosParcelasDesdobramento(int empresa, const QList<int> &documentos,
                                        int carregamento = 0);

// The cash register of the user's employee record (code 0 and no description when none).
struct TCaixaEfetivacao
{
    int Codigo = 0;
    QString Descricao;
};
TCaixaEfetivacao CaixaDoUsuario(int usuario);

// The collection-type lookup of the documents page: kind 1 the type and description by code,
// kind 2 the listing by code pattern ordered by description. Without the right to change the
// collection type only public types ("tcpublica" 'S') are offered.
QString SqlTipoCobrancaEfetivacao(int tipo, bool permiteAlterarCobranca);
