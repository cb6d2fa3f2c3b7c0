/*
 * Prints a selection of invoices row by row on a matrix-printer form or into a file, driven by a
 * TQuadroNota that holds a layout's statements, options and line tables. Executa leads the run: it
 * reads the selection, locks and marks it where needed, opens the output, has LeDadosSelecao read
 * the related rows in one batch and calls ImprimeNota per invoice. CarregaNota then narrows the
 * shared datasets to that invoice by filter and works out its lines and pages. The page rule
 * exists twice, ahead in ContaPaginas and while printing in Encaixa, and the two must stay equal
 * for the printed page total to hold.
 */
#include "printing/invoice_layouts/LayoutNota.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "core/validation/Documentos.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/Processes.h"
#include "sales/ParecerDesconto.h"

#include <QFileInfo>
#include <algorithm>

#include <optional>

#include <vector>

namespace {

// The rows of the whole selection are read once per run, one statement per kind: ":0" the
// selection's nfcod (ListaInteirosSQL), every row keyed by its invoice ("chavenota") and read in
// that key's order, so that the frame finds an invoice's rows by a key filter.
// The codes as a set the planner joins (estimated as a whole), rather than a list it would
// estimate code by code while planning each statement.
#define NOTAS_SELECAO " nf.nfcod in (select unnest(cast(:0 as integer[]))) "
// The items are the invoice's own (its key) and carry its number: the whole key of the items'
// foreign key, so that the planner counts ten items an invoice rather than one in all.
#define ITENS_DA_NOTA                                                                              \
    " nfinfcod = nf.nfcod and nfinfnum = nf.nfnum and nfinfserie = nf.nfserie and nfinfparcod = "  \
    "nf.nfparcod and nfinfempparcod = nf.nfempparcod and nfinfcod > 0 "
// The parties of the selection's invoices as a subquery. It reuses :0, so a statement naming it in
// several places still takes a single parameter.
#define PARCEIROS_SELECAO " (select nf.nfparcod from nf where" NOTAS_SELECAO ") "

// A recipient that is not a client is read from its own address columns. Every branch is
// filtered by the selection's parties.
const char *const SqlCliente =
    "Select nf.nfcod as chavenota,cliparcod,pardes,parcnpjcpf,parierg,parfan,cliruaent,clibaient,"
    "clicepent,mundes,clifoneent,munufsigla,clicontricms,cliloccod From nf join par on parcod = "
    "nf.nfparcod join (select cliparcod,cliruaent,clibaient,clicepent,mundes,clifoneent,"
    "munufsigla,clicontricms,cliloccod from cli join mun on climuncodent=muncod where cliparcod "
    "in" PARCEIROS_SELECAO "union (select p.parcod,p.parrua,p.parbai,p.parcep,mundes,p.parfone,"
    "munufsigla,'S' as c,0 as l from par as p join mun on p.parmuncod=muncod where p.parcod "
    "in" PARCEIROS_SELECAO "and not exists (select 1 from cli where cliparcod = p.parcod))) as m "
    "on m.cliparcod=parcod where" NOTAS_SELECAO "order by 1";

// By party: the state of the delivery municipality for a client, of the party's own for
// another party.
const char *const SqlIESubstituto =
    "Select m.cliparcod,ufie from uf join (select cliparcod,munufsigla from cli join mun on "
    "climuncodent = muncod where cliparcod in" PARCEIROS_SELECAO "union (select p.parcod,"
    "munufsigla from par as p join mun on p.parmuncod=muncod where p.parcod in" PARCEIROS_SELECAO
    "and not exists (select 1 from cli where cliparcod = p.parcod))) as m on ufsigla = "
    "munufsigla";

// The instalments are matched through cpr by number, series, party and company. Those with status
// 'D' are left out, and so is one with a null status, because null fails the <> test; an
// instalment whose tccod has no tc row is dropped by the inner join.
const char *const SqlParcelas =
    "Select nf.nfcod as chavenota,cprpgcprcod,cprpgcod,cprpgdvenc,cprpgv,tctdoc from nf join cpr "
    "on cprtipo='CRC' and cprdocnum = nf.nfnum and cprdocserie = nf.nfserie and cprparcod = "
    "nf.nfparcod and cprempparcod = nf.nfempparcod join cprpg on cprpgcprempparcod = "
    "cprempparcod and cprpgcprcod = cprcod and cprpgsta <> 'D' join tc on tccod = cprpgtccod "
    "where" NOTAS_SELECAO "order by 1,cprpgcprcod,cprpgcod";

// The loading's own party with its address. The joins are all inner, so an invoice without a
// loading has no row here and the "car" set is empty for it.
const char *const SqlCarregamento =
    "Select nf.nfcod as chavenota,carparcod,pardes,cartf,parcnpjcpf,parrua,parbai,mundes,"
    "munufsigla,parierg from nf join car on carcod = nf.nfpvcarcod and carempparcod = "
    "nf.nfempparcod join par on carparcod = parcod join mun on parmuncod = muncod "
    "where" NOTAS_SELECAO "order by 1";

// The items, the grouped ones (est_agrupamento above 0) last by grouping id descending; a
// quantity of 0 has a unit value of 0, a product without a vw_produto row prints ungrouped.
const char *const SqlItens =
    "select nf.nfcod as chavenota,nfipprocod,prodes,nfigtcst,nfipuveun,nfiqtde,(nfivt/"
    "nullif(nfiqtde,0)) as vun,nfivt,nfialiqicms,proref,nfippcod,nfigtcfopcod,gtlegenda,"
    "coalesce(est_agrupamento,0) as est_agrupamento,nfi_val_vendido,nfiseq from nf join nfi "
    "on" ITENS_DA_NOTA "left join vw_produto on nfipprocod = procod and ssegcod = "
    "nfipuvessegcod and estempparcod = nfinfempparcod left join gt on nfigtcod=gtcod "
    "where" NOTAS_SELECAO "Order by 1, est_agrupamento desc, prodes, nfiseq";

// Every order of the invoice's items (each invoice's distinct orders, then their rows); the
// frame places the one of the first or the last item.
const char *const SqlPedido =
    "select nf.nfcod as chavenota,pvcod,pvparcod,pardes,pvcodrem,pvpedcli,parcel,parfan,"
    "pv_apelido,ppdes,pvdlanc,tcdes,tctdoc from nf join "
    "lateral (select distinct nfippcod from nfi where" ITENS_DA_NOTA ") i on true join pv on "
    "pvcod = i.nfippcod and pvempparcod = nf.nfempparcod join par on pvparcod=parcod left join pp "
    "on ppcod = pvppcod left join tc on tccod = pvtccod where" NOTAS_SELECAO "order by 1,2";

// The party of nftranspcod (1 or more), else of nfmotcod, as the carrier of the loading.
const char *const SqlTransportadoraNota =
    "Select nf.nfcod as chavenota,parcod as carparcod,pardes,cartf,parcnpjcpf,parrua,parbai,"
    "mundes,munufsigla,parierg from nf join car on carcod = nf.nfpvcarcod and carempparcod = "
    "nf.nfempparcod join par on parcod = case when nf.nftranspcod >= 1 then nf.nftranspcod else "
    "nf.nfmotcod end join mun on parmuncod = muncod where" NOTAS_SELECAO "order by 1";

// This one does not go through car, so an invoice without a loading still gets its party, but
// there is no cartf column for a layout to print. A null nftranspcod fails the >= 1 test and falls
// to nfmotcod.
const char *const SqlTransportadoraOuMotoristaNota =
    "Select nf.nfcod as chavenota,parcod as carparcod,pardes,parcnpjcpf,parrua,parbai,mundes,"
    "munufsigla,parierg from nf join par on parcod = case when nf.nftranspcod >= 1 then "
    "nf.nftranspcod else nf.nfmotcod end join mun on parmuncod = muncod where" NOTAS_SELECAO
    "order by 1";

// The items' tax messages (one row per distinct message, in its order), with whether the
// invoice's party is an ICMS-contributor client and whether it is a supplier: each kind of
// message source takes the messages of the invoices of its party.
const char *const SqlMensagensFiscais =
    "select distinct nf.nfcod as chavenota,nfigtmens,exists (select 1 from cli where cliparcod = "
    "nf.nfparcod and clicontricms='S') as contribuinte,exists (select 1 from forn where forparcod "
    "= nf.nfparcod) as fornecedor from nf join nfi on" ITENS_DA_NOTA "where trim(nfigtmens)<>'' "
    "and" NOTAS_SELECAO "order by 1,2";

// The type of each operation of the selection.
const char *const SqlTiposOperacao =
    "select opnfcod,opnftopnfcod from opnf where opnfcod in (select nf.nfopnfcod from nf "
    "where" NOTAS_SELECAO ")";

// The first note of the orders of the items.
const char *const SqlObservacaoPedidos =
    "select distinct on (nf.nfcod) nf.nfcod,cast(pvobs as varchar(255)) from nf join lateral "
    "(select distinct nfippcod from nfi where" ITENS_DA_NOTA ") i on true join pv on "
    "pvcod=i.nfippcod and pvempparcod = nf.nfempparcod where" NOTAS_SELECAO "order by nf.nfcod,2";

// One row per invoice that has items: how many distinct codes they carry and the smallest of them,
// which is the code itself when the count is 1. LeDadosSelecao turns the pair into the printed
// text.
const char *const SqlCfops =
    "select nf.nfcod,count(distinct nfigtcfopcod),min(nfigtcfopcod) from nf join nfi "
    "on" ITENS_DA_NOTA "where" NOTAS_SELECAO "group by nf.nfcod";

#undef NOTAS_SELECAO
#undef ITENS_DA_NOTA
#undef PARCEIROS_SELECAO

QString Campo(const TDataSet &conjunto, const char *nome)
{
    return conjunto.FieldByName(QString::fromLatin1(nome)).AsString();
}

// Only run-value parts count: a part of another kind with the same text does not make the
// description use the value.
bool PartesUsamValor(const QList<TParteSegmento> &partes, const QString &nome)
{
    return std::any_of(partes.begin(), partes.end(), [&](const TParteSegmento &parte) {
        return parte.Tipo == TTipoParte::ValorExecucao && parte.Texto == nome;
    });
}

bool SegmentosUsamValor(const QList<TSegmento> &segmentos, const QString &nome)
{
    return std::any_of(segmentos.begin(), segmentos.end(), [&](const TSegmento &segmento) {
        return PartesUsamValor(segmento.Partes, nome);
    });
}

// Whether any line, cell, item or observation of the description prints run value `nome`.
bool DescricaoUsaValor(const TDescricaoLayout &descricao, const QString &nome)
{
    // LeDadosSelecao skips a statement when this search finds no use of its value, so a new place
    // in the description that can print run values has to be searched here too, or it would print
    // blank.
    for (const QList<TLinhaLayout> &tabela : descricao.Tabelas)
        for (const TLinhaLayout &linha : tabela)
            if (SegmentosUsamValor(linha.Segmentos, nome))
                return true;
    return SegmentosUsamValor(descricao.Parcela.Partes, nome) ||
           PartesUsamValor(descricao.Observacao.Fontes, nome) ||
           SegmentosUsamValor(descricao.TitulosRascunho, nome) ||
           SegmentosUsamValor(descricao.TitulosAutorizacao, nome) ||
           SegmentosUsamValor(descricao.ItemRascunho, nome) ||
           SegmentosUsamValor(descricao.ItemAutorizacao, nome);
}

} // namespace

// Starting values for a layout to adjust. An empty SqlVeiculo keeps the vehicle statement out of
// the batch, and the %1 of the plural message receives the number of invoices in Executa.
TQuadroNota QuadroNotaPadrao()
{
    TQuadroNota quadro;
    quadro.SqlCliente = QString::fromLatin1(SqlCliente);
    quadro.SqlParcelas = QString::fromLatin1(SqlParcelas);
    quadro.SqlItens = QString::fromLatin1(SqlItens);
    quadro.SqlCarregamento = QString::fromLatin1(SqlCarregamento);
    quadro.SqlPedido = QString::fromLatin1(SqlPedido);
    quadro.Descricao.Pagina.LinhaEmBranco = QStringLiteral(" ");
    quadro.Descricao.Pagina.MensagemUm = QStringLiteral("Foi impressa 1 Nota Fiscal.");
    quadro.Descricao.Pagina.MensagemVarios = QStringLiteral("Foram impressas %1 Notas Fiscais.");
    return quadro;
}

// A replacement for SqlCarregamento in the description of a layout. It returns the same column
// names, so rows and conditions that read the "car" set work with either statement.
QString SqlTransportadoraDaNota()
{
    return QString::fromLatin1(SqlTransportadoraNota);
}

QString SqlTransportadoraOuMotorista()
{
    return QString::fromLatin1(SqlTransportadoraOuMotoristaNota);
}

TLayoutNota::TLayoutNota(TQuadroNota quadro) : quadro_(std::move(quadro)) {}

TLayoutNota::~TLayoutNota() = default;

std::unique_ptr<TQuery> TLayoutNota::Consulta(const QString &sql, const Variant &parametros) const
{
    return AbreConsultaSQL(sql, parametros);
}

// The items of the current invoice, on one cursor shared by the whole class. Code that walks them
// leaves the cursor moved for whatever reads an item field next.
TDataSet &TLayoutNota::Itens()
{
    return *itens_;
}

// The current row is the invoice being printed. Moving this cursor while an invoice prints would
// disturb the loop in Executa and the conditions that read the row.
TDataSet &TLayoutNota::Selecao()
{
    return *selecao_;
}

TDataSet &TLayoutNota::Cliente()
{
    return *cliente_;
}

// Valid only for a layout whose Parcelas is not Nenhuma, since the instalments are not opened
// otherwise.
TDataSet &TLayoutNota::Parcelas()
{
    return *parcelas_;
}

// Placed by CarregaNota on the order of the first or last item; it shows no rows when that order
// was not found.
TDataSet &TLayoutNota::Pedido()
{
    return *pedido_;
}

// For items of one line each: 12 item lines become a list of twelve blocks of 1.
int TLayoutNota::ContaPaginas(int linhasItens, int linhasObservacao, int contagem, int elqinf,
                              int desconto)
{
    return ContaPaginas(QList<int>(linhasItens, 1), linhasObservacao, contagem, elqinf, desconto);
}

// Simulates the printing to know the page total before the first header goes out. With elqinf 10,
// desconto 1 and 12 one-line blocks, the counter reaches 10 after nine blocks, the tenth finds 10
// > 9 and opens page 2, and the last three fit there: 2 pages.
int TLayoutNota::ContaPaginas(const QList<int> &linhasPorBloco, int linhasObservacao, int contagem,
                              int elqinf, int desconto)
{
    int paginas = 1;
    int contador = 1;
    const auto quebra = [&] {
        // An invoice whose line count is exactly the capacity is kept on one page, even though the
        // discount would otherwise break it: 10 lines on a capacity of 10 give 1 page, 11 lines
        // give 2.
        if (contagem == elqinf || contador <= elqinf - desconto)
            return;
        ++paginas;
        contador = 1;
    };
    for (int linhas : linhasPorBloco) {
        quebra();
        // The test comes once per block and the lines are added after it, so a block is not split.
        // With a limit of 9, a 3-line block starting at 9 takes the counter to 12 and the break
        // waits for the next block.
        contador += linhas;
    }
    // Observation lines are tested but do not advance the counter, just as Encaixa(false) leaves
    // linhaItem_ alone. After a full page of items the first of them breaks and the others follow
    // on the new page.
    for (int i = 0; i < linhasObservacao; ++i)
        quebra();
    return paginas;
}

// Returns the warning to show, or an empty string when the selection can be printed. The capacity
// is read once per pair of operation and company and kept in elqinfPorOperacao_, where CarregaNota
// looks it up.
QString TLayoutNota::ValidaCapacidade()
{
    for (selecao_->First(); !selecao_->Eof(); selecao_->Next()) {
        const QPair<int, int> chave{
            selecao_->FieldByName(QStringLiteral("nfopnfcod")).AsInteger(),
            selecao_->FieldByName(QStringLiteral("nfempparcod")).AsInteger()};
        if (!elqinfPorOperacao_.contains(chave))
            elqinfPorOperacao_.insert(
                chave, RetornaValorSQL(QStringLiteral("Select elqinf from el join eol on "
                                                      "eolopnfcod=:0 and eolempparcod=:1 and "
                                                      "eollaycod=ellaycod and "
                                                      "eolempparcod=elempparcod"),
                                       VarArrayOf({chave.first, chave.second}))
                           .AsInteger());
        // With a discount of 1, a capacity of 1 would leave a limit of 0, and a fresh page, whose
        // counter starts at 1, would already be over it.
        if (elqinfPorOperacao_.value(chave) < 2)
            return QStringLiteral("Layout %1: a quantidade de itens por formulário deve ser 2 "
                                  "ou mais.")
                .arg(quadro_.Codigo);
    }
    // The walk left the cursor past the last row.
    selecao_->First();
    return QString();
}

// Has to run inside the savepoint of Executa and before GravaImpressao. The row locks last until
// the transaction ends, and a selection reread after the marking could miss the very invoices
// about to be printed.
void TLayoutNota::TravaSelecao()
{
    std::vector<int> codigos;
    for (selecao_->First(); !selecao_->Eof(); selecao_->Next())
        codigos.push_back(selecao_->FieldByName(QStringLiteral("nfcod")).AsInteger());
    // Without codes there is nothing to lock, and selecao_ stays the empty set that Executa tests
    // next.
    if (codigos.empty())
        return;
    // invoices in code order, as every writer of nf takes them
    Consulta(QStringLiteral("select nfcod from nf where nfcod = any (cast(:0 as integer[])) "
                            "order by nfcod for update"),
             ListaInteirosSQL(codigos));
    // what another workstation marked meanwhile is no longer selected
    selecao_ = Consulta(sql_.Texto, sql_.Parametros);
}

// A run can end early twice: on a capacity warning, before a lock is taken, and on an empty
// selection, before output is opened. The avisar flag governs just the message with the number of
// invoices; the capacity warning is shown regardless of it.
void TLayoutNota::Executa(const TSQLNotasLayout &sql, const QString &observacao,
                          const QString &destino, bool avisar)
{
    sql_ = sql;
    observacao_ = observacao;
    const TPaginaLayout &pagina = quadro_.Descricao.Pagina;
    const bool arquivo = destino == TImpressaoMatricial::DestinoArquivo;
    // A printer run marks its invoices whatever Gravacao says. A file run marks them unless
    // Gravacao is SoImpressora, and in that case it takes no locks either.
    const bool grava = !arquivo || quadro_.Gravacao != TGravacaoNota::SoImpressora;

    // Taken from the server once, so the invoices of one run carry the same time.
    const QString hora = FormatDateTime(QStringLiteral("hh:mm:ss"), DataHoraServidor());
    selecao_ = Consulta(sql_.Texto, sql_.Parametros);
    const QString aviso = quadro_.VerificaCapacidade ? ValidaCapacidade() : QString();
    if (!aviso.isEmpty()) {
        MostraMensagem(aviso, MENS_ADVERTENCIA);
        return;
    }

    // Declared outside the if so that the savepoint stays open during the whole printing. A return
    // or an exception on the way leaves without reaching Confirmar.
    std::optional<TEscopoSavepoint> bloco;
    if (grava) {
        bloco.emplace();
        TravaSelecao();
        GravaImpressao();
    }
    // Nothing left to print (another workstation printed the selection meanwhile, or it found
    // nothing): no output is opened, not even the printer's set-up goes out.
    if (selecao_->IsEmpty()) {
        if (avisar)
            MostraMensagem(pagina.MensagemVarios.arg(0), MENS_INFORMACAO);
        return;
    }

    saida_ = std::make_unique<TImpressaoMatricial>(
        destino, TImpressaoMatricial::ArquivoNaAreaDeTrabalho(pagina.Arquivo));
    // Opening the file is left to the end of this method, where Gravacao and the order of the
    // closing message decide about it.
    saida_->AbreVisualizador = false;
    // The engine has to exist before LeDadosSelecao, which registers datasets and values in it.
    motor_ = std::make_unique<TMotorLayout>(quadro_.Descricao, *saida_);
    motor_->PreparaSaida();
    saida_->Iniciar();
    if (arquivo && quadro_.ControleTambemNoArquivo)
        saida_->ImprimirControle(quadro_.Descricao.Pagina.ControleInicial, TModoSaida::Ambos);

    motor_->DefineValor(QStringLiteral("hora"), hora);
    LeDadosSelecao();
    // The engine receives a plain pointer, so this has to follow TravaSelecao, which replaces the
    // query object held by selecao_.
    motor_->DefineConjunto(QStringLiteral("nf"), selecao_.get());
    // Builds a condition that reads the row when it is evaluated, so one registration serves the
    // whole loop. The natureza pointer is captured as it is and needs text that outlives the run,
    // such as a literal.
    const auto tipo = [this](const char *natureza) {
        return [this, natureza] {
            return Campo(*selecao_, "opnfnat").trimmed() == QLatin1String(natureza);
        };
    };
    motor_->DefineCondicao(QStringLiteral("entrada"), tipo("E"));
    // Whatever is not E counts as outgoing, a blank included, so exactly one of "entrada" and
    // "saida" holds for an invoice.
    motor_->DefineCondicao(QStringLiteral("saida"), [this] {
        return Campo(*selecao_, "opnfnat").trimmed() != QLatin1String("E");
    });
    // Depends on CarregaNota having filtered the "car" set to the current invoice.
    motor_->DefineCondicao(QStringLiteral("transportadora"), [this] {
        return carregamento_->FieldByName(QStringLiteral("carparcod")).AsInteger() > 0;
    });
    // This condition and the next split at 1, so a code of 0 or below means no loading. The pair
    // on nfdevnum follows the same rule.
    motor_->DefineCondicao(QStringLiteral("carregamento"), [this] {
        return selecao_->FieldByName(QStringLiteral("nfpvcarcod")).AsInteger() >= 1;
    });
    motor_->DefineCondicao(QStringLiteral("semcarregamento"), [this] {
        return selecao_->FieldByName(QStringLiteral("nfpvcarcod")).AsInteger() < 1;
    });
    motor_->DefineCondicao(QStringLiteral("devolucao"), [this] {
        return selecao_->FieldByName(QStringLiteral("nfdevnum")).AsInteger() >= 1;
    });
    motor_->DefineCondicao(QStringLiteral("semdevolucao"), [this] {
        return selecao_->FieldByName(QStringLiteral("nfdevnum")).AsInteger() < 1;
    });
    // The two conditions built on this differ by operation code 214 alone and do not look at
    // opnfnat. One is the negation of the other, so a header can hold both variants of a line and
    // print one.
    const auto comHora = [this] {
        return selecao_->FieldByName(QStringLiteral("nfopnfcod")).AsInteger() != 214;
    };
    motor_->DefineCondicao(QStringLiteral("saidacomhora"), comHora);
    motor_->DefineCondicao(QStringLiteral("saidasemhora"), [comHora] { return !comHora(); });

    int impressas = 0;
    // Whether a form feed follows each invoice is set apart for file and printer, the last invoice
    // included.
    const bool saltoNota = arquivo ? quadro_.SaltoAposNotaArquivo : quadro_.SaltoAposNotaImpressora;
    for (selecao_->First(); !selecao_->Eof(); selecao_->Next()) {
        ImprimeNota();
        ++impressas;
        if (saltoNota)
            saida_->ImprimirControle(quadro_.FimDeLinhaSaltoNota ? QByteArrayLiteral("\x0c\r\n")
                                                                 : QByteArrayLiteral("\x0c"),
                                     TModoSaida::Ambos);
    }
    // the output delivered (an unreachable printer fails here), then the marks kept
    saida_->Finalizar();
    if (bloco)
        bloco->Confirmar();

    // A file that was just written is opened for viewing unless the layout records without a view;
    // printer output has nothing to open.
    const bool abre = arquivo && quadro_.Gravacao != TGravacaoNota::SempreSemVisualizacao;
    const auto mensagem = [&] {
        if (avisar)
            MostraMensagem(impressas == 1 ? pagina.MensagemUm
                                          : pagina.MensagemVarios.arg(impressas),
                           MENS_INFORMACAO);
    };
    if (quadro_.MensagemAntesVisualizador)
        mensagem();
    if (abre)
        OpenDocument(QFileInfo(saida_->Arquivo).absoluteFilePath());
    if (!quadro_.MensagemAntesVisualizador)
        mensagem();
}

// For statements a layout adds to the batch's own. The SQL has to take the codes as :0 and return
// a chavenota column, and codigosSelecao_ must already be filled by LeDadosSelecao.
std::unique_ptr<TQuery> TLayoutNota::ConsultaSelecao(const QString &sql) const
{
    auto q = Consulta(sql, codigosSelecao_);
    q->SetFilterKeyField(QStringLiteral("chavenota"));
    return q;
}

// Narrows a set read for the whole selection to one invoice without going back to the database.
// The cursor ends on the invoice's first row, and an invoice without rows leaves the set empty.
void TLayoutNota::FiltraNota(TDataSet &conjunto, int nota) const
{
    conjunto.SetFilter(QStringLiteral("chavenota = %1").arg(nota));
    conjunto.SetFiltered(true);
    conjunto.First();
}

// Queues the statements the layout needs, runs them together and hands the results to members,
// maps and the engine. It expects a selection with rows, which Executa has tested, and an engine
// already created.
void TLayoutNota::LeDadosSelecao()
{
    std::vector<int> codigos;
    for (selecao_->First(); !selecao_->Eof(); selecao_->Next())
        codigos.push_back(selecao_->FieldByName(QStringLiteral("nfcod")).AsInteger());
    // Back on the first invoice, whose company the issuer's statement further down uses.
    selecao_->First();
    codigosSelecao_ = ListaInteirosSQL(codigos);
    // What is keyed by invoice starts afresh in each run. The maps by operation and by party are
    // not emptied here.
    cfopPorNota_.clear();
    mensagensPorNota_.clear();
    observacaoPedidosPorNota_.clear();
    mensagemEmpresa_.clear();

    const auto usaFonte = [this](std::initializer_list<TFonteObservacaoNota> fontes) {
        return std::any_of(fontes.begin(), fontes.end(), [this](TFonteObservacaoNota fonte) {
            return quadro_.FontesObservacao.contains(fonte);
        });
    };
    // Only what the layout prints: the instalments, the vehicle, the substitute IE, the orders'
    // note, the tax messages, the company's message.
    TCommandBatch lote(dbvux());
    // An index of -1 stands for a statement the layout does not need, and the code below tests for
    // it before opening the result.
    const auto le = [&](const QString &sql, bool lido = true) {
        return lido ? lote.Add(sql, codigosSelecao_) : -1;
    };
    const int iCliente = le(quadro_.SqlCliente);
    const int iParcelas = le(quadro_.SqlParcelas, quadro_.Parcelas != TParcelasNota::Nenhuma);
    const int iItens = le(quadro_.SqlItens);
    const int iCarregamento = le(quadro_.SqlCarregamento);
    const int iPedido = le(quadro_.SqlPedido);
    const int iVeiculo = le(quadro_.SqlVeiculo, !quadro_.SqlVeiculo.isEmpty());
    const int iCfops = le(QString::fromLatin1(SqlCfops));
    const int iTipos = le(QString::fromLatin1(SqlTiposOperacao));
    const int iIE = le(QString::fromLatin1(SqlIESubstituto),
                       DescricaoUsaValor(quadro_.Descricao, QStringLiteral("iest")));
    const int iObservacaoPedidos = le(QString::fromLatin1(SqlObservacaoPedidos),
                                      usaFonte({TFonteObservacaoNota::ObservacaoPedidos}));
    const int iMensagens = le(QString::fromLatin1(SqlMensagensFiscais),
                              usaFonte({TFonteObservacaoNota::MensagensFiscais,
                                        TFonteObservacaoNota::MensagensFiscaisDFAR,
                                        TFonteObservacaoNota::MensagensFiscaisContribuinteDFAR}));
    const int iMensagemEmpresa =
        usaFonte(
            {TFonteObservacaoNota::MensagemEmpresa, TFonteObservacaoNota::MensagemEmpresaSalvoAC})
            ? lote.Add(QStringLiteral("select confmensnf from conf where confempparcod=:0"),
                       Sessao.CodigoEmpresa)
            : -1;
    // The issuer is read once, from the company of the first invoice, and its two values are set
    // for the whole run.
    const int iEmitente =
        lote.Add(QStringLiteral("Select parcnpjcpf, parierg from par where parcod = :0"),
                 selecao_->FieldByName(QStringLiteral("nfempparcod")).AsInteger());
    // The batch runs here: a new statement has to be queued above this line and its result opened
    // below it.
    lote.Read();

    const auto abre = [&](int indice) {
        auto q = std::make_unique<TQuery>(&dbvux());
        lote.OpenQuery(indice, *q);
        return q;
    };
    // The filter key has to be chavenota for FiltraNota to find an invoice's rows. The pointer
    // given to the engine stays good when the query is moved into a member, because the object
    // itself does not move.
    const auto abreSelecao = [&](int indice, const QString &nome) {
        auto q = abre(indice);
        q->SetFilterKeyField(QStringLiteral("chavenota"));
        motor_->DefineConjunto(nome, q.get());
        return q;
    };
    cliente_ = abreSelecao(iCliente, QStringLiteral("cli"));
    // When the instalments or the vehicle are not read, their members are not assigned, and
    // CarregaNota tests them for null before filtering.
    if (iParcelas >= 0)
        parcelas_ = abreSelecao(iParcelas, QStringLiteral("cprpg"));
    itens_ = abreSelecao(iItens, QStringLiteral("nfi"));
    carregamento_ = abreSelecao(iCarregamento, QStringLiteral("car"));
    pedido_ = abreSelecao(iPedido, QStringLiteral("pv"));
    if (iVeiculo >= 0)
        veiculo_ = abreSelecao(iVeiculo, QStringLiteral("vei"));

    // Items with 5102 and 5405 give a count of 2 and print "Diversos"; items that all carry 5102
    // give a count of 1 and print "5102".
    for (auto q = abre(iCfops); !q->Eof(); q->Next())
        cfopPorNota_.insert(q->Fields(0).AsInteger(),
                            q->Fields(1).AsInteger() > 1
                                ? QStringLiteral("Diversos")
                                : QString::number(q->Fields(2).AsInteger()));
    for (auto q = abre(iTipos); !q->Eof(); q->Next())
        tipoPorOperacao_.insert(q->Fields(0).AsInteger(), q->Fields(1).AsString().trimmed());
    // The first row read for a party is kept and further ones are passed over.
    if (iIE >= 0)
        for (auto q = abre(iIE); !q->Eof(); q->Next())
            if (!iePorParceiro_.contains(q->Fields(0).AsInteger()))
                iePorParceiro_.insert(q->Fields(0).AsInteger(), q->Fields(1).AsString());
    if (iObservacaoPedidos >= 0)
        for (auto q = abre(iObservacaoPedidos); !q->Eof(); q->Next())
            observacaoPedidosPorNota_.insert(q->Fields(0).AsInteger(), q->Fields(1).AsString());
    if (iMensagens >= 0)
        for (auto q = abre(iMensagens); !q->Eof(); q->Next()) {
            // The indexing creates the invoice's entry on its first message, and later rows append
            // to it in the statement's order.
            TMensagensNota &mensagens = mensagensPorNota_[q->Fields(0).AsInteger()];
            mensagens.Todas << q->Fields(1).AsString();
            // Both flags describe the invoice's party and repeat on its rows, so assigning them
            // again changes nothing.
            mensagens.Contribuinte = q->Fields(2).AsBoolean();
            mensagens.Fornecedor = q->Fields(3).AsBoolean();
        }
    if (iMensagemEmpresa >= 0)
        if (const auto conf = abre(iMensagemEmpresa); !conf->IsEmpty())
            mensagemEmpresa_ = conf->Fields(0).AsString();

    // the issuer's CNPJ and IE, blank without its row
    QString cnpjEmitente, ieEmitente;
    if (const auto emitente = abre(iEmitente); !emitente->IsEmpty()) {
        cnpjEmitente = FormataCPFCNPJ(emitente->Fields(0).AsString());
        ieEmitente = emitente->Fields(1).AsString();
    }
    const QChar centro = QLatin1Char('c');
    motor_->DefineValor(QStringLiteral("cnpjcpfemitente"),
                        AlinhaTexto(cnpjEmitente, 27, centro, false));
    motor_->DefineValor(QStringLiteral("ieemitente"), AlinhaTexto(ieEmitente, 27, centro, false));

    // Comes last, when the datasets are open, the codes are ready for ConsultaSelecao and the
    // issuer's values are set.
    AoLerSelecao();
}

// Executa calls this after the locks and before output is opened; the marks become lasting only
// with its Confirmar. The cursor is then put back on the first invoice.
void TLayoutNota::GravaImpressao()
{
    MarcaNotasImpressas(*selecao_, observacao_);
    selecao_->First();
}

void TLayoutNota::EscreveLinha(const QString &texto, int linha)
{
    motor_->ImprimeTexto(texto, linha);
}

// Prepares the current row of selecao_ for printing. The order counts: the operation type comes
// first because the observations and item values depend on it, then the item filter, then the
// observations, and the line and page totals once both are known.
void TLayoutNota::CarregaNota()
{
    const int parceiro = selecao_->FieldByName(QStringLiteral("nfparcod")).AsInteger();
    const int empresa = selecao_->FieldByName(QStringLiteral("nfempparcod")).AsInteger();
    const int operacao = selecao_->FieldByName(QStringLiteral("nfopnfcod")).AsInteger();
    // The batch normally brought the type already; an operation missing from the map is read on
    // its own and remembered.
    if (!tipoPorOperacao_.contains(operacao))
        tipoPorOperacao_.insert(
            operacao,
            RetornaValorSQL(QStringLiteral("select opnftopnfcod from opnf where opnfcod=:0"),
                            operacao)
                .AsString()
                .trimmed());
    tipoOperacao_ = tipoPorOperacao_.value(operacao);

    const int nota = selecao_->FieldByName(QStringLiteral("nfcod")).AsInteger();
    // An invoice without items has no row in the CFOP statement and prints "0".
    motor_->DefineValor(QStringLiteral("cfop"), cfopPorNota_.value(nota, QStringLiteral("0")));
    motor_->DefineValor(QStringLiteral("iest"), iePorParceiro_.value(parceiro));

    // The filter has to come before the value, which is formatted from the row it leaves current.
    FiltraNota(*cliente_, nota);
    motor_->DefineValor(QStringLiteral("cnpjcpfcliente"),
                        FormataCPFCNPJ(Campo(*cliente_, "parcnpjcpf")));
    if (parcelas_)
        FiltraNota(*parcelas_, nota);
    FiltraNota(*itens_, nota);
    AoAbrirItens();

    MontaObservacoes();
    contagemLinhas_ = int(observacoes_.size());
    // the item blocks as the item loop writes them: an item and the lines after it
    QList<int> blocos;
    for (itens_->First(); !itens_->Eof(); itens_->Next()) {
        // An item the loop prints itself forms a block with the lines after it. One that
        // ItemProprio claims adds to the line count only, since its printed lines enter the blocks
        // through LinhasListasProprias.
        if (!ItemProprio()) {
            blocos << 1 + int(LinhasAposItem().size());
            contagemLinhas_ += blocos.last();
        } else {
            contagemLinhas_ += ContaItemProprio();
        }
    }
    // Example: 3 observation lines, 5 plain items without lines after them and an nfvodesc above 0
    // give 3 + 5 + 1 = 9, if the layout adds nothing. This total serves the exact-fit test of the
    // page rule.
    contagemLinhas_ += LinhasAdicionais();
    elqinf_ = elqinfPorOperacao_.value({operacao, empresa});
    if (selecao_->FieldByName(QStringLiteral("nfvodesc")).AsFloat() > 0)
        ++contagemLinhas_;
    // The lines of the layout's own lists are blocks of one line, each of which may start a page.
    blocos += QList<int>(LinhasListasProprias(), 1);
    itens_->Last();
    paginas_ = ContaPaginas(blocos, int(observacoes_.size()), contagemLinhas_, elqinf_,
                            quadro_.DescontoCapacidade);

    FiltraNota(*carregamento_, nota);
    if (veiculo_)
        FiltraNota(*veiculo_, nota);
    // With the option off, a blank document stays blank instead of going through the formatting.
    motor_->DefineValor(QStringLiteral("cnpjcpftransportadora"),
                        quadro_.CnpjTransportadoraSempreFormatado
                            ? FormataCPFCNPJ(Campo(*carregamento_, "parcnpjcpf"))
                            : CnpjCpfOuVazio(Campo(*carregamento_, "parcnpjcpf")));
    // C prints 1; another value, or a blank one, prints 2.
    motor_->DefineValor(QStringLiteral("frete"),
                        Campo(*selecao_, "nftf").trimmed() == QLatin1String("C")
                            ? QStringLiteral("1")
                            : QStringLiteral("2"));
    // the order of the first or the last item (none without items); the items stay on the last
    FiltraNota(*pedido_, nota);
    if (quadro_.PedidoDoItem == TItemPedidoNota::Primeiro)
        itens_->First();
    const int pedido = itens_->FieldByName(QStringLiteral("nfippcod")).AsInteger();
    itens_->Last();
    // Without this an invoice whose item has no order row would print data of another of its
    // orders. The filter is replaced by one that matches nothing, and the order columns find no
    // row.
    if (itens_->IsEmpty() || !pedido_->Locate(QStringLiteral("pvcod"), pedido))
        pedido_->SetFilter(QStringLiteral("chavenota is null")); // no row has a null key
}

QString TLayoutNota::CnpjCpfOuVazio(const QString &documento)
{
    return documento.trimmed().isEmpty() ? QString() : FormataCPFCNPJ(documento);
}

// Adds up how far the sold value exceeds the invoiced one, item by item. A price of 10 with
// quantity 3 against a total of 27 gives 3; an item sold at or below its total adds nothing and
// does not reduce the sum. The item cursor ends past the last row, so a caller that needs an item
// has to place it again.
double TLayoutNota::SomaDescontoIncondicional(bool soVendaVinculada)
{
    if (soVendaVinculada && tipoOperacao_ != QLatin1String("VV"))
        return 0;
    double desconto = 0;
    for (itens_->First(); !itens_->Eof(); itens_->Next()) {
        const double vendido = itens_->FieldByName(QStringLiteral("nfi_val_vendido")).AsFloat() *
                               itens_->FieldByName(QStringLiteral("nfiqtde")).AsFloat();
        const double total = itens_->FieldByName(QStringLiteral("nfivt")).AsFloat();
        if (vendido > total)
            desconto += vendido - total;
    }
    return desconto;
}

// Works on the current item row and adds it to the group of its est_agrupamento. Unit and total
// values come from the caller, which chooses how they are priced.
bool TLayoutNota::AcumulaAgrupamento(double valorUnitario, double valorTotal)
{
    return agrupamentos_.AcumulaAgrupamento(
        itens_->FieldByName(QStringLiteral("est_agrupamento")).AsInteger(),
        itens_->FieldByName(QStringLiteral("gtlegenda")).AsString(),
        itens_->FieldByName(QStringLiteral("nfigtcfopcod")).AsString(),
        itens_->FieldByName(QStringLiteral("nfigtcst")).AsString(),
        itens_->FieldByName(QStringLiteral("nfiqtde")).AsFloat(), valorUnitario, valorTotal,
        itens_->FieldByName(QStringLiteral("nfialiqicms")).AsFloat());
}

TRegistroAgrupamento *TLayoutNota::LocalizaAgrupamento(int codigo)
{
    return agrupamentos_.LocalizaAgrupamento(codigo);
}

void TLayoutNota::LiberaAgrupamentos()
{
    agrupamentos_.LiberaAgrupamentos();
}

// Sets the "agr_" values from one accumulated record and prints the "agrupado" table, which reads
// them.
void TLayoutNota::ImprimeItemAgrupado(const TRegistroAgrupamento &registro)
{
    TMotorLayout &motor = *motor_;
    motor.DefineValor(QStringLiteral("agr_ref"), registro.Referencia);
    motor.DefineValor(QStringLiteral("agr_des"), registro.Descricao + QLatin1Char(' ') +
                                                     registro.Embalagem + QLatin1Char(' ') +
                                                     registro.Legenda);
    motor.DefineValor(QStringLiteral("agr_cfop"), registro.Cfop);
    motor.DefineValor(QStringLiteral("agr_cst"), registro.Cst);
    motor.DefineValor(QStringLiteral("agr_un"), registro.Unidade);
    motor.DefineValorNumerico(QStringLiteral("agr_codigo"), registro.Codigo);
    motor.DefineValorNumerico(QStringLiteral("agr_qtde"), registro.Quantidade);
    // The printed unit value is the average of the group, so it agrees with quantity and total:
    // 25.00 over 10 units prints 2.50. A quantity of 0 gives 0 instead of a division by zero.
    motor.DefineValorNumerico(QStringLiteral("agr_vun"),
                              registro.Quantidade != 0 ? registro.ValorTotal / registro.Quantidade
                                                       : 0);
    motor.DefineValorNumerico(QStringLiteral("agr_vtotal"), registro.ValorTotal);
    motor.DefineValorNumerico(QStringLiteral("agr_icms"), registro.AliquotaIcms);
    motor.ImprimeTabela(QStringLiteral("agrupado"));
}

// Collects the texts in the order the layout lists its sources, joins them and wraps the result
// into observacoes_. It needs tipoOperacao_ and the per-invoice maps, and replaces the lines of
// the previous invoice.
void TLayoutNota::MontaObservacoes()
{
    QStringList fontes;
    const int nota = selecao_->FieldByName(QStringLiteral("nfcod")).AsInteger();
    const bool df = tipoOperacao_ == QLatin1String("DF");
    // DF is included, so a source named for both types behaves the same under either.
    const bool dfar = df || tipoOperacao_ == QLatin1String("AR");
    // the invoice's tax messages as each kind of source takes them
    const TMensagensNota mensagens = mensagensPorNota_.value(nota);
    // The messages go to these lists whole or not at all, depending on the invoice's party. A
    // party that is both client and supplier fills both, and the source then chooses by operation
    // type.
    const QStringList cliente = mensagens.Contribuinte ? mensagens.Todas : QStringList();
    const QStringList fornecedor = mensagens.Fornecedor ? mensagens.Todas : QStringList();
    const QStringList &todas = mensagens.Todas;
    for (TFonteObservacaoNota fonte : quadro_.FontesObservacao) {
        switch (fonte) {
        case TFonteObservacaoNota::Espaco:
            fontes << QStringLiteral(" ");
            break;
        case TFonteObservacaoNota::ObservacaoNotaDF:
        case TFonteObservacaoNota::ObservacaoNotaDFAR:
        case TFonteObservacaoNota::ObservacaoNota:
            if (fonte == TFonteObservacaoNota::ObservacaoNota ||
                (fonte == TFonteObservacaoNota::ObservacaoNotaDF ? df : dfar))
                fontes << Campo(*selecao_, "nfobs");
            break;
        case TFonteObservacaoNota::MensagensFiscais:
            fontes << (df ? fornecedor : cliente);
            break;
        // Outside DF and AR this source takes the messages whatever the party is, unlike the two
        // that ask for a contributor.
        case TFonteObservacaoNota::MensagensFiscaisDFAR:
            fontes << (dfar ? fornecedor : todas);
            break;
        case TFonteObservacaoNota::MensagensFiscaisContribuinteDFAR:
            fontes << (dfar ? fornecedor : cliente);
            break;
        case TFonteObservacaoNota::MensagemEmpresa:
        case TFonteObservacaoNota::MensagemEmpresaSalvoAC:
            if (fonte == TFonteObservacaoNota::MensagemEmpresaSalvoAC &&
                tipoOperacao_ == QLatin1String("AC"))
                break;
            // An empty message is still added as an entry, so the join below puts a separator for
            // it. A source that does not apply adds no entry.
            fontes << mensagemEmpresa_;
            break;
        case TFonteObservacaoNota::ObservacaoPedidos:
            fontes << observacaoPedidosPorNota_.value(nota);
            break;
        }
    }
    QString texto = fontes.join(QStringLiteral("\r\n"));
    if (quadro_.RemoverAcentosObservacao)
        texto = RemoveAcentos(texto, false, false);
    if (quadro_.EspacoAntesObservacao)
        observacoes_ = QStringList{QStringLiteral(" ")};
    else
        observacoes_.clear();
    // Only the joined text is wrapped to the width; the lines before and after it go in as the
    // layout supplies them and have to fit already.
    observacoes_ += LinhasAntesObservacao() +
                    QuebraTextoLinhas(texto, quadro_.LarguraObservacao,
                                      quadro_.JuntarQuebrasObservacao, false) +
                    LinhasAposObservacao();
}

// Starts a page: resets the line positions, sends the start-of-page bytes, then prints the header
// rows with the instalments in their place. Both ImprimeNota and QuebraPagina use it, so the
// instalments appear again on continuation pages.
void TLayoutNota::ImprimeCabecalho()
{
    saida_->Linha = 1;
    // The item counter restarts at 1, as the counter of ContaPaginas does after a break.
    linhaItem_ = 1;
    saida_->ImprimirControle(saida_->EmArquivo() ? quadro_.InicioPaginaArquivo
                                                 : quadro_.InicioPaginaImpressora,
                             TModoSaida::Ambos);
    motor_->DefineValorNumerico(QStringLiteral("pagina"), pagina_);
    motor_->DefineValorNumerico(QStringLiteral("paginas"), paginas_);
    const QList<TLinhaLayout> &cabecalho =
        quadro_.Descricao.Tabelas.value(QStringLiteral("cabecalho"));
    const bool comParcelas = quadro_.Parcelas != TParcelasNota::Nenhuma;
    bool parcelasImpressas = !comParcelas;
    for (const TLinhaLayout &linha : cabecalho) {
        // The instalments go in before the first row aimed at or below their line. With
        // LinhaParcelas 25 and rows at 20, 24 and 30, they come between 24 and 30, which relies on
        // the table being in ascending line order.
        if (!parcelasImpressas && linha.LinhaAlvo >= quadro_.LinhaParcelas) {
            ImprimeDuplicatas();
            parcelasImpressas = true;
        }
        motor_->ImprimeLinha(linha);
        AposLinhaCabecalho(linha.LinhaAlvo);
        if (quadro_.LinhaSemContagem > 0 && linha.LinhaAlvo == quadro_.LinhaSemContagem)
            saida_->ImprimirControle(QByteArrayLiteral("\r\n"), TModoSaida::Ambos);
    }
    // Reached when no header row lies at or past the instalments' line.
    if (!parcelasImpressas)
        ImprimeDuplicatas();
    AposCabecalho();
}

// Builds rows of up to ParcelasPorLinha cells and writes a full row when the next cell arrives.
// With 4 per row and 6 instalments, the fifth writes row one and the code after the loop writes
// row two with two cells.
void TLayoutNota::ImprimeDuplicatas()
{
    // Both passes use this test, so the total and the numbering cover the same instalments.
    const auto impressa = [this] {
        return !quadro_.ParcelasSoBoletos ||
               parcelas_->FieldByName(QStringLiteral("tctdoc")).AsString().trimmed() ==
                   QLatin1String("BO");
    };
    int total = 0;
    // The total is counted first because a cell may print it beside its own number. It includes
    // instalments that a row limit later leaves out.
    for (parcelas_->First(); !parcelas_->Eof(); parcelas_->Next())
        if (impressa())
            ++total;
    motor_->DefineValorNumerico(QStringLiteral("totalparcelas"), total);
    QString linha;
    int celulas = 0;
    int linhas = 0;
    int ordem = 0;
    const QString recuo(quadro_.RecuoParcelas, QLatin1Char(' '));
    const bool limite = quadro_.LinhasParcelas > 0;
    for (parcelas_->First(); !parcelas_->Eof(); parcelas_->Next()) {
        if (!impressa())
            continue;
        if (celulas == quadro_.ParcelasPorLinha) {
            EscreveLinha(linha, quadro_.LinhaParcelas);
            ++linhas;
            linha.clear();
            celulas = 0;
            // With 4 per row and a limit of 2 rows, a ninth instalment writes the second row and
            // ends the loop without being printed.
            if (limite && linhas == quadro_.LinhasParcelas)
                break;
        }
        // A negative RecuoParcelasSeguintes means later rows keep the indent of the first; 0 is a
        // real value and starts them at the left edge.
        if (celulas == 0)
            linha = linhas > 0 && quadro_.RecuoParcelasSeguintes >= 0
                        ? QString(quadro_.RecuoParcelasSeguintes, QLatin1Char(' '))
                        : recuo;
        else
            linha += quadro_.SeparadorParcelas;
        motor_->DefineValorNumerico(QStringLiteral("ordemparcela"), ++ordem);
        linha += motor_->JuntaSegmentos(quadro_.CelulaParcela);
        ++celulas;
    }
    // Writes the last row, full or partial, which the loop leaves pending because it writes only
    // when another cell follows.
    if ((!limite || linhas < quadro_.LinhasParcelas) && celulas > 0) {
        EscreveLinha(linha, quadro_.LinhaParcelas);
        ++linhas;
    }
    if (total == 0 && quadro_.LinhaSemParcelas)
        EscreveLinha(recuo, quadro_.LinhaParcelas);
    if (!quadro_.ParcelasFixas)
        return;
    // the rows left, blank cells (each segment at its width)
    int largura = 0;
    // The blank rows are as wide as their cells without the separators: segments of 10, 12 and 14
    // make 36, and two cells per row give 72 spaces after the indent.
    for (const TSegmento &segmento : quadro_.CelulaParcela)
        largura += segmento.Largura;
    for (; linhas < quadro_.LinhasParcelas; ++linhas)
        EscreveLinha(recuo + QString(largura * quadro_.ParcelasPorLinha, QLatin1Char(' ')),
                     quadro_.LinhaParcelas);
}

// For VV the item shows the sold price, and otherwise the invoiced value divided by the quantity.
// ValorTotalItem makes the same choice, so the two columns agree.
double TLayoutNota::ValorUnitarioItem() const
{
    if (tipoOperacao_ == QLatin1String("VV"))
        return itens_->FieldByName(QStringLiteral("nfi_val_vendido")).AsFloat();
    return itens_->FieldByName(QStringLiteral("vun")).AsFloat();
}

double TLayoutNota::ValorTotalItem() const
{
    if (tipoOperacao_ == QLatin1String("VV"))
        return itens_->FieldByName(QStringLiteral("nfi_val_vendido")).AsFloat() *
               itens_->FieldByName(QStringLiteral("nfiqtde")).AsFloat();
    return itens_->FieldByName(QStringLiteral("nfivt")).AsFloat();
}

// Breaks the page when the next line no longer fits, by the rule of ContaPaginas; a change to one
// has to be made in the other. With capacity 10 and discount 1, the item arriving when linhaItem_
// is 10 goes to a new page.
void TLayoutNota::Encaixa(bool item)
{
    if (!(contagemLinhas_ == elqinf_ || linhaItem_ <= elqinf_ - quadro_.DescontoCapacidade))
        QuebraPagina(item);
    // Counted after a possible break, so the item that caused it is the first of the new page.
    // Observation lines are not counted.
    if (item)
        ++linhaItem_;
}

// The two prices are set before the table prints because its cells read them as run values.
void TLayoutNota::ImprimeItem()
{
    motor_->DefineValorNumerico(QStringLiteral("valorunitario"), ValorUnitarioItem());
    motor_->DefineValorNumerico(QStringLiteral("valortotal"), ValorTotalItem());
    const auto tabela = quadro_.Descricao.Tabelas.constFind(QStringLiteral("item"));
    if (tabela != quadro_.Descricao.Tabelas.constEnd())
        for (const TLinhaLayout &linha : *tabela)
            motor_->ImprimeLinha(linha, quadro_.LinhaItem);
    // Added even when the layout has no "item" table. Items that the loop leaves to the layout's
    // own lists do not pass through here.
    quantidadeTotal_ += itens_->FieldByName(QStringLiteral("nfiqtde")).AsFloat();
}

// Mode 1 is the closing footer, and another value prints the footer of a page that continues. The
// quantity in the latter is the sum up to that point, not that of the page alone.
void TLayoutNota::ImprimeRodape(int modo)
{
    motor_->DefineValorNumerico(QStringLiteral("qtdetotal"), quantidadeTotal_);
    motor_->ImprimeTabela(modo == 1 ? QStringLiteral("rodape1") : QStringLiteral("rodape2"));
    if (quadro_.LinhaAposRodape)
        EscreveLinha(QString(), 0);
}

// Items of a grouping are passed over by the item loop and left to ImprimeListasProprias. Both
// CarregaNota and ImprimeNota ask this, so the answer for an item must not change between them.
bool TLayoutNota::ItemProprio()
{
    return itens_->FieldByName(QStringLiteral("est_agrupamento")).AsInteger() >= 1;
}

// Closes the page with the continuation text and the intermediate footer, then starts the next. A
// break among the observations uses their own text when the layout has one, and the items' text
// otherwise.
void TLayoutNota::QuebraPagina(bool item)
{
    const QStringList &continuacao = item || quadro_.ContinuacaoObservacao.isEmpty()
                                         ? quadro_.Continuacao
                                         : quadro_.ContinuacaoObservacao;
    // The text goes either into a value that the footer prints or out as lines above it. In the
    // first case just the first entry is used, and an empty list gives a blank value.
    if (quadro_.ContinuacaoNoRodape)
        motor_->DefineValor(QStringLiteral("continuacao"), continuacao.value(0));
    else
        for (int i = 0; i < continuacao.size(); ++i)
            EscreveLinha(continuacao.at(i), i == 0 ? quadro_.LinhaContinuacao : 0);
    ImprimeRodape(2);
    if (saida_->EmArquivo() ? quadro_.SaltoQuebraArquivo : quadro_.SaltoQuebraImpressora)
        saida_->ImprimirControle(QByteArrayLiteral("\x0c"), TModoSaida::Ambos);
    // Raised before the header, which prints the page number.
    ++pagina_;
    ImprimeCabecalho();
}

// Prints one invoice from first header to closing footer. CarregaNota has to come first, since the
// header already needs the page total, the filtered sets and the order.
void TLayoutNota::ImprimeNota()
{
    CarregaNota();
    pagina_ = 1;
    ImprimeCabecalho();
    // Reset per invoice and not per page, so the quantity keeps adding up across breaks.
    quantidadeTotal_ = 0;
    if (quadro_.ListasAntesDosItens)
        ImprimeListasProprias();
    for (itens_->First(); !itens_->Eof(); itens_->Next()) {
        // Skipped before Encaixa, so a grouped item neither takes a line nor causes a break here.
        if (ItemProprio())
            continue;
        Encaixa(true);
        ImprimeItem();
        // These lines follow their item without a test of their own, which keeps them on its page.
        // Counting them in linhaItem_ matches the block size that CarregaNota gave to
        // ContaPaginas.
        for (const QString &linha : LinhasAposItem()) {
            EscreveLinha(linha, 0);
            ++linhaItem_;
        }
    }
    if (!quadro_.ListasAntesDosItens)
        ImprimeListasProprias();
    // The lines are consumed as they print, leaving the list empty at the end; MontaObservacoes
    // fills it again for the next invoice.
    while (!observacoes_.isEmpty()) {
        Encaixa(false);
        EscreveLinha(observacoes_.takeFirst(), quadro_.LinhaObservacao);
    }
    ImprimeRodape(1);
    // Comes after the closing footer, so what the own lists accumulated is still at hand there and
    // does not carry over to the next invoice.
    LiberaListasProprias();
}
