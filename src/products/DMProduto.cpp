/*
 * Loads, validates and deletes one product together with its suppliers (fpe), packagings (uve),
 * stock row (est), cuts (procorte), conversions (proconvert) and barcodes (cb). The constructor
 * builds a cached query, an update object and a data source for each table and wires the query
 * events to the handlers below. AbrirProduto opens QPro by code, and its scroll handler then
 * reloads the details with the code that CodigoProduto reports. Inserting or editing a product
 * also puts the stock row into edit, so that QProBeforePost can check both, settle the product
 * code and post the stock row with it. Handlers refuse a change by throwing before the row is
 * posted or deleted. ExcluirProduto applies its own deletion inside a transaction.
 */
#include "products/DMProduto.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/RotinasCadastro.h"
#include "core/validation/Documentos.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "products/PoliticaCusto.h"
#include "products/RotinasProduto.h"

namespace {

// Update object statements over a column list: every column updated by the old key, every
// column inserted, deleted by the old key.
void MontaUpdate(TUpdateSQL *us, const QString &tabela, const QStringList &colunas,
                 const QStringList &chaves)
{
    // For table cb with columns cbcod and cbprocod and key cbcod, the update reads "update cb set
    // cbcod = :cbcod, cbprocod = :cbprocod where cbcod = :OLD_cbcod". Key columns sit in the set
    // list too, so a changed key is written while the row is still found by its former value.
    QStringList sets, params, onde;
    for (const QString &c : colunas) {
        sets << c + QStringLiteral(" = :") + c;
        params << QLatin1Char(':') + c;
    }
    // The where clause is shared by the update and the delete. An empty key list would leave it
    // without a condition, so callers must name at least one key column.
    for (const QString &k : chaves)
        onde << k + QStringLiteral(" = :OLD_") + k;
    us->ModifySQL().SetText(QStringLiteral("update ") + tabela + QStringLiteral(" set ") +
                            sets.join(QStringLiteral(", ")) + QStringLiteral(" where ") +
                            onde.join(QStringLiteral(" and ")));
    us->InsertSQL().SetText(QStringLiteral("insert into ") + tabela + QStringLiteral(" (") +
                            colunas.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                            params.join(QStringLiteral(", ")) + QLatin1Char(')'));
    us->DeleteSQL().SetText(QStringLiteral("delete from ") + tabela + QStringLiteral(" where ") +
                            onde.join(QStringLiteral(" and ")));
}

QStringList Lista(const char *colunas)
{
    // Names are split at commas and not trimmed, so a blank after a comma would become part of a
    // column name and of its parameter. Empty pieces are dropped.
    return QString::fromLatin1(colunas).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Adjacent literals are joined into one string, so each line but the last must end with its comma;
// without it the last name of one line and the first of the next would fuse into one. A column
// missing here is still read by "select *" but is not written by UsPro.
const char *const ColunasPro =
    "procod,prodes,prodesreduzida,proespecificacao,proref,proembmaster,prodeppcod,prosecpcod,"
    "procatcod,proscatcod,promarcascod,profamcod,proncm,proncmex,procest,propesoliq,"
    "propesobruto,prouvenf,proarqfoto,probalanca,proqtdiavenc,protipo,procadusuparcod,"
    "procadhorario,proaltusuparcod,proalthorario";
const char *const ColunasFPE =
    "fpeempparcod,fpeprocod,fpeforparcod,fpetipo,fpecodproforn,fpemult,fpeqtmaster,fpefrete,"
    "fpefretetipovalor,fpeipi,fpeipitipovalor,fpest,fpesttipovalor,fpeoutrasdesp,"
    "fpeoutrasdesptipovalor,fpeoutrasdespforn,fpeoutrasdespforntipovalor";
const char *const ColunasUVE =
    "uvecod,uveprocod,uvetipo,uvedes,uveun,uvemult,uvedivunit,uvecodbar,uvepesoliq,"
    "uvepesobruto,uvevolume,uvelitro,uvelargura,uvealtura,uveprofundidade,uvepercdifpreco,"
    "uvedispven,uvedispfv,uvedispentr,uvedispetiq,uvepermitirvendafracionada";
// This list serves twice: it is the select list of QEst and the written columns of USEst. A column
// added here is therefore both read and saved.
const char *const ColunasEst =
    "estprocod,estempparcod,estqtde,estqtderes,estqtdebloq,estqtdepend,estqtdediverg,"
    "estqtdecompra,estqtdecont,estqtdemin,estqtdepontoped,estappcod,estcecod,estdispfv,"
    "estdispven,estforalinha,estdisppdv,estusacontrolelote,estaprovcredicms,estcalcdebcred,"
    "estendresumido,estenddeposito,estendrua,estendpredio,estendnivel,estendapto,estdtultentr,"
    "estqtdeultentr,estnfultentr,estserieultentr,estforparcodultentr,estvlnfultentr,"
    "estcustoreal,estcustocompra,estperccredicmsultentr,estvlcredicmsultentr,estvlstultentr,"
    "estvloutrosultentr,estvlipiultentr,estvlfreteultentr,estdtultcompra,estqtdeultcompra,"
    "estforparcodultcompra,estgenero,estrenasem,estclassiffiscal,estvlpautaicms,estvlpautast,"
    "estvlpautaicmsncontrib,estcstpiscofinscod,estvlpautapis,estvlpautacofins,estnatreceita,"
    "estcstipicod,estaliqipi,estvlpautaipi";
// Selected by QEst next to ColunasEst but left out of the update object, so edits to these columns
// would not reach the table.
const char *const ColunasEstSomenteLeitura =
    "estvldescultentr,estperccredpiscofinsultentr,estvlcredpiscofinsultentr,"
    "estvloutrosdespfornultentr";

TQuery *NovaQuery(QObject *dono, const char *nome, const QStringList &linhas)
{
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(QLatin1String(nome));
    for (const QString &l : linhas)
        q->SQL().Add(l);
    // Posted and deleted rows stay in the query's cache until ApplyUpdates writes them; a
    // successful Post alone changes nothing in the database.
    q->SetCachedUpdates(true);
    return q;
}

TUpdateSQL *NovoUpdate(QObject *dono, const char *nome, TQuery *q, const QString &tabela,
                       const char *colunas, const QStringList &chaves)
{
    auto *us = new TUpdateSQL(dono);
    us->setObjectName(QLatin1String(nome));
    MontaUpdate(us, tabela, Lista(colunas), chaves);
    // Links the statements to the query. Joined and computed columns such as pardes or qtdedisp
    // can be selected freely, because the generated statements touch only the listed columns.
    q->SetUpdateObject(us);
    return us;
}

QString TextoConf(const char *coluna)
{
    // The column name goes into the SQL text, since a parameter can't stand for a column; callers
    // must pass a fixed name, not user input. The row read is the one of the session's company.
    return RetornaValorSQL(QStringLiteral("select ") + QLatin1String(coluna) +
                               QStringLiteral(" from conf where confempparcod = :0"),
                           Variant(Sessao.CodigoEmpresa))
        .AsString();
}

} // namespace

TDMProduto::TDMProduto(QObject *owner) : QObject(owner)
{
    // Several screens hold one at the same time.
    setObjectName(QString());

    QPro = NovaQuery(this, "QPro",
                     {QStringLiteral("select *"), QStringLiteral("from pro"),
                      QStringLiteral("where procod = :0")});
    // Declared fields carry the labels and the required flags. QProBeforePost has the required
    // fields of QPro and QEst verified through their data sources before a new code is taken.
    QPro->AddField(QStringLiteral("procod"), ftInteger).SetDisplayLabel(QStringLiteral("Código"));
    QPro->AddField(QStringLiteral("prodes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    QPro->AddField(QStringLiteral("prodeppcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Departamento"))
        .SetRequired(true);
    QPro->AddField(QStringLiteral("promarcascod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Marca"))
        .SetRequired(true);
    QPro->AddField(QStringLiteral("proncm"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("NCM"))
        .SetRequired(true);
    UsPro = NovoUpdate(this, "UsPro", QPro, QStringLiteral("pro"), ColunasPro,
                       {QStringLiteral("procod")});

    // pardes comes from the joined par row for display. As an inner join, it leaves out a supplier
    // row whose fpeforparcod has no match in par. Parameter 0 is the product and parameter 1 the
    // company, an order the code that binds them relies on.
    QFPE = NovaQuery(this, "QFPE",
                     {QStringLiteral("select fpe.*,pardes"), QStringLiteral("from fpe"),
                      QStringLiteral("  join par on parcod = fpeforparcod"),
                      QStringLiteral("where fpeprocod=:0 and fpeempparcod =:1")});
    QFPE->AddField(QStringLiteral("fpeforparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Fornecedor"))
        .SetRequired(true);
    QFPE->AddField(QStringLiteral("fpetipo"), ftString, 1)
        .SetDisplayLabel(QStringLiteral("Tipo"))
        .SetRequired(true);
    QFPE->AddField(QStringLiteral("fpecodproforn"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Código Produto"))
        .SetRequired(true);
    QFPE->AddField(QStringLiteral("fpemult"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Multiplicador"))
        .SetRequired(true);
    QFPE->AddField(QStringLiteral("fpeqtmaster"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Qt. Master"))
        .SetRequired(true);
    // The key is company, product and supplier together. Changing the supplier of a row updates
    // the row stored under the old supplier.
    UsFPE = NovoUpdate(this, "UsFPE", QFPE, QStringLiteral("fpe"), ColunasFPE,
                       {QStringLiteral("fpeempparcod"), QStringLiteral("fpeprocod"),
                        QStringLiteral("fpeforparcod")});

    QUVE = NovaQuery(this, "QUVE",
                     {QStringLiteral("select * "), QStringLiteral("from uve"),
                      QStringLiteral("where uveprocod =:0")});
    // Filled by the OnCalcFields handler below from uvetipo; it isn't a column of uve and is
    // absent from ColunasUVE.
    QUVE->AddCalcField(QStringLiteral("tipo"), ftString, 20);
    UsUVE = NovoUpdate(this, "UsUVE", QUVE, QStringLiteral("uve"), ColunasUVE,
                       {QStringLiteral("uvecod")});

    // qtdedisp is worked out by the database: estqtde 100 with 10, 5, 3 and 2 in the other four
    // columns gives 80. By SQL rules a null in one of the five makes the result null. The column
    // is not in ColunasEst, so it is never saved.
    QEst = NovaQuery(this, "QEst",
                     {QStringLiteral("select ") + QLatin1String(ColunasEst) + QLatin1Char(',') +
                          QLatin1String(ColunasEstSomenteLeitura) + QLatin1Char(','),
                      QStringLiteral("estqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg "
                                     "as qtdedisp"),
                      QStringLiteral("from est"),
                      QStringLiteral("where estprocod = :0 and estempparcod = :1")});
    QEst->AddField(QStringLiteral("estappcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código da Aplicação"))
        .SetRequired(true);
    QEst->AddField(QStringLiteral("estcecod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Categoria de Comissão"))
        .SetRequired(true);
    QEst->AddField(QStringLiteral("estcstpiscofinscod"), ftString, 4)
        .SetDisplayLabel(QStringLiteral("CST Pis/Cofins"))
        .SetRequired(true);
    // Calculated per row in QEstCalcFields and kept apart from the stored estcustoreal, which is
    // declared in the loop below.
    QEst->AddCalcField(QStringLiteral("custorealCalculado"), ftFloat)
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    // The money of the last entry and the costs, shown read only.
    for (const char *campo :
         {"estvlnfultentr", "estvlfreteultentr", "estvlipiultentr", "estvlstultentr",
          "estvloutrosultentr", "estvloutrosdespfornultentr", "estvldescultentr",
          "estvlcredicmsultentr", "estvlcredpiscofinsultentr", "estcustocompra", "estcustoreal"})
        QEst->AddField(QString::fromLatin1(campo), ftFloat)
            .SetDisplayFormat(QStringLiteral("#,##0.00"));
    USEst = NovoUpdate(this, "USEst", QEst, QStringLiteral("est"), ColunasEst,
                       {QStringLiteral("estprocod"), QStringLiteral("estempparcod")});

    // The description joined in is that of the item (procorteitemprocod), while the rows are
    // selected by the principal product.
    QProCorte =
        NovaQuery(this, "QProCorte",
                  {QStringLiteral("select procorte.*,prodes"), QStringLiteral("from procorte"),
                   QStringLiteral("  join pro on procod = procorteitemprocod"),
                   QStringLiteral("where procorteprincprocod = :0")});
    USProCorte =
        NovoUpdate(this, "USProCorte", QProCorte, QStringLiteral("procorte"),
                   "procorteprincprocod,procorteitemprocod,procortepercdesag",
                   {QStringLiteral("procorteprincprocod"), QStringLiteral("procorteitemprocod")});

    // Here too prodes belongs to the other product of the pair, proconvertmpprocod, and not to the
    // product being edited.
    QProConversao =
        NovaQuery(this, "QProConversao",
                  {QStringLiteral("select proconvert.*,prodes"), QStringLiteral("from proconvert"),
                   QStringLiteral("  join pro on procod = proconvertmpprocod"),
                   QStringLiteral("where proconvertprocod= :0")});
    UsProConversao =
        NovoUpdate(this, "UsProConversao", QProConversao, QStringLiteral("proconvert"),
                   "proconvertprocod,proconvertmpprocod,proconvertmult,proconvertcadusuparcod,"
                   "proconvertcadhorario,proconvertaltusuparcod,proconvertalthorario",
                   {QStringLiteral("proconvertprocod"), QStringLiteral("proconvertmpprocod")});

    QCB = NovaQuery(this, "QCB",
                    {QStringLiteral("Select *"), QStringLiteral("From cb"),
                     QStringLiteral("where cbprocod = :0")});
    UsCB = NovoUpdate(this, "UsCB", QCB, QStringLiteral("cb"), "cbcod,cbprocod,cbtcbdes",
                      {QStringLiteral("cbcod")});

    DsPro = CriaFonteCadastro(this, QStringLiteral("DsPro"), QPro);
    DsFPE = CriaFonteCadastro(this, QStringLiteral("DsFPE"), QFPE);
    DsUVE = CriaFonteCadastro(this, QStringLiteral("DsUVE"), QUVE);
    DsEst = CriaFonteCadastro(this, QStringLiteral("DsEst"), QEst);
    DsProCorte = CriaFonteCadastro(this, QStringLiteral("DsProCorte"), QProCorte);
    DsProConversao = CriaFonteCadastro(this, QStringLiteral("DsProConversao"), QProConversao);
    DsCB = CriaFonteCadastro(this, QStringLiteral("DsCB"), QCB);

    // The handlers are attached after the queries and their fields exist, and each captures this
    // object. The destructor has to detach them again, so a handler for a further event must also
    // be cleared there.
    QPro->AfterScroll = [this](TDataSet &d) { QProAfterScroll(d); };
    QPro->AfterInsert = [this](TDataSet &d) { QProAfterInsert(d); };
    QPro->AfterEdit = [this](TDataSet &d) { QProAfterEdit(d); };
    QPro->BeforePost = [this](TDataSet &d) { QProBeforePost(d); };
    QPro->BeforeDelete = [this](TDataSet &d) { QProBeforeDelete(d); };
    QEst->OnNewRecord = [this](TDataSet &d) { QEstNewRecord(d); };
    QEst->OnCalcFields = [this](TDataSet &d) { QEstCalcFields(d); };
    QFPE->OnNewRecord = [this](TDataSet &d) { QFPENewRecord(d); };
    QFPE->BeforePost = [this](TDataSet &d) { QFPEBeforePost(d); };
    QUVE->OnNewRecord = [this](TDataSet &d) { QUVENewRecord(d); };
    QUVE->BeforePost = [this](TDataSet &d) { QUVEBeforePost(d); };
    QUVE->BeforeDelete = [this](TDataSet &d) { QUVEBeforeDelete(d); };
    // Type "P" shows as "Principal"; anything else, an empty type included, shows as
    // "Alternativa". This handler uses only the row it is given and captures nothing.
    QUVE->OnCalcFields = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("tipo"))
            .SetAsString(d.FieldByName(QStringLiteral("uvetipo")).AsString() == QLatin1String("P")
                             ? QStringLiteral("Principal")
                             : QStringLiteral("Alternativa"));
    };
    QCB->OnNewRecord = [this](TDataSet &d) { QCBNewRecord(d); };
    QProCorte->BeforePost = [this](TDataSet &d) { QProCorteBeforePost(d); };
    QProConversao->BeforePost = [this](TDataSet &d) { QProConversaoBeforePost(d); };

    // Read once per instance and handed to each cost calculation in QEstCalcFields. A change to
    // the company's setting is seen only by an instance created afterwards; a value other than "S"
    // counts as no.
    AproveitaCredPisCofins =
        RetornaValorSQL(
            QStringLiteral("select empaprovcredpiscofins from emp where empparcod = :0"),
            Variant(Sessao.CodigoEmpresa))
            .AsString() == QLatin1String("S");
}

TDMProduto::~TDMProduto()
{
    // The queries were created with this object as owner and can outlive this body. Clearing their
    // events first keeps a close or scroll during teardown from calling a handler on a
    // half-destroyed object.
    for (TQuery *q : {QPro, QFPE, QUVE, QEst, QProCorte, QProConversao, QCB}) {
        q->AfterScroll = nullptr;
        q->AfterInsert = nullptr;
        q->AfterEdit = nullptr;
        q->BeforePost = nullptr;
        q->BeforeDelete = nullptr;
        q->OnNewRecord = nullptr;
        q->OnCalcFields = nullptr;
    }
}

int TDMProduto::CodigoProduto() const
{
    // Gives 0 while QPro is closed. Details opened then are filtered by product code 0, so callers
    // get a usable query instead of an error for the missing product.
    return QPro->Active() ? QPro->FieldByName(QStringLiteral("procod")).AsInteger() : 0;
}

void TDMProduto::AbrirProduto(int procod)
{
    // The parameter is changed while the query is closed, and Open then runs it with the new code.
    // The details are not touched here; they follow through QProAfterScroll.
    QPro->Close();
    QPro->Params()[0].SetValue(Variant(procod));
    QPro->Open();
}

void TDMProduto::ReabrirDetalhe(TQuery *query)
{
    // Binds only parameter 0, the product. QFPE and QEst also need the company in parameter 1 and
    // are reopened by their own code. Closing a cached query gives up the rows it holds, so call
    // this only when unsaved detail changes may go.
    query->Close();
    query->Params()[0].SetValue(Variant(CodigoProduto()));
    query->Open();
}

void TDMProduto::QProAfterScroll(TDataSet &d)
{
    // A new row being inserted keeps the stock row its insert opened.
    if (d.State() == dsInsert)
        return;
    ReabrirDetalhe(QProCorte);
    ReabrirDetalhe(QProConversao);
    // These two are filtered by product and company, so both parameters are set before each is
    // opened.
    for (TQuery *q : {QFPE, QEst}) {
        q->Close();
        q->Params()[0].SetValue(Variant(CodigoProduto()));
        q->Params()[1].SetValue(Variant(Sessao.CodigoEmpresa));
        q->Open();
    }
    ReabrirDetalhe(QCB);
    ReabrirDetalhe(QUVE);
}

void TDMProduto::QProAfterInsert(TDataSet &)
{
    // A query must be open before a row can be inserted. When QEst is still open from the product
    // shown before, it is left as it is and the new row goes into that set; its product code is
    // put right in step 11 of QProBeforePost.
    if (!QEst->Active()) {
        QEst->Params()[0].SetValue(Variant(CodigoProduto()));
        QEst->Params()[1].SetValue(Variant(Sessao.CodigoEmpresa));
        QEst->Open();
    }
    // Fires QEstNewRecord, which fills the starting values. From here on the product and its stock
    // row are edited as a pair.
    QEst->Insert();
}

void TDMProduto::QProAfterEdit(TDataSet &)
{
    // A product may have no stock row for the session's company. Inserting one gives the stock
    // fields a row to edit and lets step 11 of QProBeforePost post it with the product.
    if (QEst->IsEmpty())
        QEst->Insert();
    else
        QEst->Edit();
}

void TDMProduto::FiltrarEmbalagens(TTipoEmbalagem tipo)
{
    if (!QUVE->Active())
        ReabrirDetalhe(QUVE);
    // Controls are detached while the filter is switched off, replaced and switched on, so that
    // they don't show the unfiltered rows in between. DisableControls and EnableControls must stay
    // paired.
    QUVE->DisableControls();
    QUVE->SetFiltered(false);
    // The type is compared as its stored text: for "P" the filter is uvetipo = 'P'. The filter
    // stays on after the call, so later reads of QUVE see only that type until it is changed.
    QUVE->SetFilter(QStringLiteral(" uvetipo  = '") + TipoEmbalagemParaTexto(tipo) +
                    QLatin1Char('\''));
    QUVE->SetFiltered(true);
    QUVE->EnableControls();
}

void TDMProduto::FiltrarFornecedores(TTipoFPE tipo)
{
    // Opens the supplier rows with both parameters, which ReabrirDetalhe can't do because it binds
    // only the product.
    if (!QFPE->Active()) {
        QFPE->Params()[0].SetValue(Variant(CodigoProduto()));
        QFPE->Params()[1].SetValue(Variant(Sessao.CodigoEmpresa));
        QFPE->Open();
    }
    QFPE->DisableControls();
    QFPE->SetFiltered(false);
    // The filter remains active and also narrows what the Lookup in QFPEBeforePost can find; that
    // is why the handler has a table query as well.
    QFPE->SetFilter(QStringLiteral(" fpetipo  = '") + TipoFPEParaTexto(tipo) + QLatin1Char('\''));
    QFPE->SetFiltered(true);
    QFPE->EnableControls();
}

void TDMProduto::QEstNewRecord(TDataSet &d)
{
    // For a new product without a code yet, CodigoProduto has no real code to give. The value set
    // now is provisional, and QProBeforePost overwrites estprocod before the row is posted.
    IniciaEstoqueNovo(d, CodigoProduto());
}

void TDMProduto::QEstCalcFields(TDataSet &d)
{
    CalculaCustoRealEstoque(d, AproveitaCredPisCofins);
}

void TDMProduto::QFPENewRecord(TDataSet &d)
{
    // Company and product are two of the three key columns; the third, the supplier, is left to
    // the user and checked before post. The multiplier starts at 1, which already meets the check
    // for a value above zero.
    d.FieldByName(QStringLiteral("fpeempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
    d.FieldByName(QStringLiteral("fpeprocod")).SetAsInteger(CodigoProduto());
    d.FieldByName(QStringLiteral("fpemult")).SetAsFloat(1);
}

void TDMProduto::QUVENewRecord(TDataSet &d)
{
    // Defaults for a new packaging: unit "UN", both factors 1, weights, volumes and price
    // difference 0, the four availability flags "S" and fractional sale "N". Type, description and
    // barcode are left for the screen.
    d.FieldByName(QStringLiteral("uveun")).SetAsString(QStringLiteral("UN"));
    d.FieldByName(QStringLiteral("uvemult")).SetAsFloat(1);
    d.FieldByName(QStringLiteral("uvedivunit")).SetAsFloat(1);
    for (const char *c : {"uvepesoliq", "uvepesobruto", "uvevolume", "uvelitro", "uvepercdifpreco"})
        d.FieldByName(QLatin1String(c)).SetAsFloat(0);
    for (const char *c : {"uvedispven", "uvedispfv", "uvedispetiq", "uvedispentr"})
        d.FieldByName(QLatin1String(c)).SetAsString(QStringLiteral("S"));
    d.FieldByName(QStringLiteral("uvepermitirvendafracionada")).SetAsString(QStringLiteral("N"));
}

void TDMProduto::QCBNewRecord(TDataSet &d)
{
    // Ties the barcode to the current product; QCB selects its rows by this column.
    d.FieldByName(QStringLiteral("cbprocod")).SetAsInteger(CodigoProduto());
}

void TDMProduto::QProBeforePost(TDataSet &d)
{
    // These are references to the live fields, so values set in steps 9 and 10 are seen by the
    // steps after them. The duplicate queries use "procod <> :1" to leave out the product itself;
    // for a new product without a code this compares with 0 and the other products still count.
    // The checks of steps 1 to 7 come before the sequence is read, so a save they refuse uses up
    // no code.
    TField &procod = d.FieldByName(QStringLiteral("procod"));
    TField &prodes = d.FieldByName(QStringLiteral("prodes"));
    TField &reduzida = d.FieldByName(QStringLiteral("prodesreduzida"));
    const QString referencia = d.FieldByName(QStringLiteral("proref")).AsString();

    // 1, 2. Descriptions, compared trimmed.
    int outro = RetornaValorSQL(QStringLiteral("select procod from pro where trim(prodes) = :0 "
                                               "and procod <> :1"),
                                VarArrayOf({prodes.AsString().trimmed(), procod.AsInteger()}))
                    .AsInteger();
    if (outro > 0)
        throw Exception(QStringLiteral("A Descrição: '") + prodes.AsString() +
                        QStringLiteral("' já está sendo utilizada no produto: ") +
                        QString::number(outro));
    outro = RetornaValorSQL(QStringLiteral("select procod from pro where trim(prodesreduzida) = "
                                           ":0 and procod <> :1"),
                            VarArrayOf({reduzida.AsString().trimmed(), procod.AsInteger()}))
                .AsInteger();
    if (outro > 0)
        throw Exception(QStringLiteral("A Descrição Reduzida: '") + reduzida.AsString() +
                        QStringLiteral("' já está sendo utilizada no produto: ") +
                        QString::number(outro));

    // 3. One reference per product when the company says so.
    bool ok = false;
    // Only a value that reads as the number 1 turns the rule on: " 1 " is trimmed and counts,
    // while an empty or non-numeric text leaves ok false. The second setting is read only when the
    // first applies and the product has a reference.
    const int refNFe = TextoConf("conf_nfe_cof_ref_prod").trimmed().toInt(&ok);
    if (ok && refNFe == 1 && !referencia.isEmpty() &&
        TextoConf("confpermitirrefduplicada") != QLatin1String("S")) {
        const Variant r = RetornaValorSQL(
            QStringLiteral("select procod,prodes from pro where procod <> :0 and proref = :1"),
            VarArrayOf({procod.AsInteger(), referencia}));
        if (r[0].AsInteger() > 0)
            throw Exception(QStringLiteral("A Referência: ") + referencia +
                            QStringLiteral(" já está sendo utilizada no produto: ") +
                            r[0].AsString() + QStringLiteral(" - ") + r[1].AsString());
    }

    // 4. One reference per supplier, whatever the configuration.
    if (!referencia.isEmpty()) {
        // The supplier is the one on the current row of QFPE, not every supplier of the product.
        // With no row there, 0 is sent as the supplier code.
        const QString fornecedor =
            QFPE->Active() && !QFPE->IsEmpty()
                ? QFPE->FieldByName(QStringLiteral("fpeforparcod")).AsString()
                : QStringLiteral("0");
        if (ExisteRegistroSQL(QStringLiteral("Select proref from pro join fpe on fpeforparcod = "
                                             ":0 and fpeprocod = procod and proref = :1 and "
                                             "procod <> :2"),
                              VarArrayOf({fornecedor.toInt(), referencia, procod.AsInteger()})))
            throw Exception(QStringLiteral("Referência já cadastrada."));
    }

    // 5, 6. Application, minimum stock and reorder point.
    Validar::CampoPreenchidoMaiorQueZero(QEst->FieldByName(QStringLiteral("estappcod")),
                                         QStringLiteral("Informe a aplicação do produto."));
    // Equal values pass: minimum 10 with reorder point 10 is accepted, while 10 with 9 is refused.
    if (QEst->FieldByName(QStringLiteral("estqtdemin")).AsFloat() >
        QEst->FieldByName(QStringLiteral("estqtdepontoped")).AsFloat())
        throw Exception(QStringLiteral("Qtde. de ponto de pedido deve ser maior ou igual a qtde. "
                                       "de estoque mínimo!"));

    // 7. Required fields.
    VerificaCamposObrigatorios(*DsPro);
    // The stock row is verified here although it is posted last, so that a missing stock field
    // stops the save before a code is taken from the sequence.
    VerificaCamposObrigatorios(*DsEst);

    // 8, 9. Stamp and reduced description.
    d.FieldByName(QStringLiteral("proalthorario")).SetValue(Variant(DataHoraServidor()));
    // Change time comes from the server and the user from the session, so the stamp doesn't depend
    // on the workstation's clock. Both are set on new and on edited products.
    d.FieldByName(QStringLiteral("proaltusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
    // An empty reduced description takes the first 17 characters: "Parafuso sextavado 10mm"
    // becomes "Parafuso sextavad". One typed by the user is kept as it is.
    if (reduzida.AsString().isEmpty())
        reduzida.SetAsString(prodes.AsString().left(17));

    // 10. The code of a new product.
    if (d.State() == dsInsert) {
        // A code already present is only checked for being free. This branch also serves a retried
        // save: if an earlier attempt failed after setting the code, the row still holds it and no
        // second number is drawn.
        if (procod.AsInteger() != 0) {
            VerificaCodigoProdutoLivre(procod.AsInteger());
        } else {
            // nextval hands out a new number on each call and is not undone by a rollback, so gaps
            // in the codes are normal. With conf_usa_dv_vux at "S" the number goes through
            // AcrescentaDigitosVerificadores before it becomes the code.
            qint64 codigo =
                RetornaValorSQL(QStringLiteral("select nextval ('seq_pro')")).AsInteger();
            if (TextoConf("conf_usa_dv_vux") == QLatin1String("S"))
                codigo = AcrescentaDigitosVerificadores(codigo);
            procod.SetValue(Variant(codigo));
        }
        d.FieldByName(QStringLiteral("procadhorario")).SetValue(Variant(DataHoraServidor()));
        d.FieldByName(QStringLiteral("procadusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
    }

    // 11. The stock row follows.
    if (QEst->EmEdicao()) {
        // Runs after step 10 because a new product's final code is known only then. Post puts the
        // stock row in QEst's cache; a stock row that isn't being inserted or edited is left
        // alone.
        QEst->FieldByName(QStringLiteral("estprocod")).SetValue(procod.Value());
        QEst->Post();
    }
}

void TDMProduto::QFPEBeforePost(TDataSet &d)
{
    Validar::CampoPreenchidoMaiorQueZero(d.FieldByName(QStringLiteral("fpeforparcod")),
                                         QStringLiteral("Preencha o Código do Fornecedor"));
    Validar::CampoTextoPreenchido(d.FieldByName(QStringLiteral("fpecodproforn")),
                                  QStringLiteral("Preencha o Código do produto nesse "
                                                 "Fornecedor."));
    Validar::CampoPreenchidoMaiorQueZero(d.FieldByName(QStringLiteral("fpemult")),
                                         QStringLiteral("Preencha o Multiplicador de Entrada "
                                                        "para esse Fornecedor."));
    // The search for another principal supplier is made only for a newly inserted row of type "P".
    // Edited rows and other types are done once the three checks above have passed.
    if (d.State() != dsInsert ||
        d.FieldByName(QStringLiteral("fpetipo")).AsString() != QLatin1String("P"))
        return;
    // Another principal supplier among the loaded rows (the cache, as filtered) or, for rows
    // the filter hides, in the table.
    const int fornecedor = d.FieldByName(QStringLiteral("fpeforparcod")).AsInteger();
    // The loaded rows include cached ones that a table query can't see yet. The result holds the
    // supplier code at index 0 and the name at index 1, the shape both branches below keep.
    Variant principal = QFPE->Lookup(QStringLiteral("fpetipo"), Variant(QStringLiteral("P")),
                                     QStringLiteral("fpeforparcod;pardes"));
    // When the loaded rows give a different supplier, only its name is read again from par, so the
    // message doesn't depend on pardes being filled in a cached row. When they give none, or this
    // same supplier, the table is searched for a principal other than this one.
    if (!principal.IsNull() && principal[0].AsInteger() != fornecedor)
        principal =
            VarArrayOf({principal[0],
                        RetornaValorSQL(QStringLiteral("select pardes from par where parcod = :0"),
                                        principal[0])});
    else
        principal = RetornaValorSQL(
            QStringLiteral("select fpeforparcod, pardes from fpe join par on parcod = "
                           "fpeforparcod where fpeprocod = :0 and fpeempparcod = :1 and "
                           "fpetipo = 'P' and fpeforparcod <> :2 limit 1"),
            VarArrayOf({CodigoProduto(), Sessao.CodigoEmpresa, fornecedor}));
    // With supplier 7 already principal, inserting supplier 12 as "P" is refused with the code and
    // name of 7. A code of 0 means no other principal was found.
    if (principal[0].AsInteger() > 0 && principal[0].AsInteger() != fornecedor)
        throw Exception(QStringLiteral("O fornecedor: ") + principal[0].AsString() +
                        QStringLiteral(" - ") + principal[1].AsString() +
                        QStringLiteral(" já é o fornecedor principal."));
}

void TDMProduto::ValidarCodigosBarras()
{
    // Works on the current row of QUVE, so it must be called while that row is the one being
    // checked, as QUVEBeforePost does. An empty barcode is accepted without a query, so several
    // packagings may have none.
    const QString codbar = QUVE->FieldByName(QStringLiteral("uvecodbar")).AsString();
    if (codbar.isEmpty())
        return;
    // Another packaging with this barcode, of any product; only the packaging being checked
    // itself is left out (a packaging of another product with the same description counts).
    const Variant r = RetornaValorSQL(
        QStringLiteral("select procod,prodes,uvedes as Descrição from pro join uve on procod = "
                       "uveprocod where uvecodbar like :codbar and uvecod <> :uvecod limit 1"),
        VarArrayOf({codbar, QUVE->FieldByName(QStringLiteral("uvecod")).AsInteger()}));
    // The setting that allows repeated barcodes is read only after a match is found. The exception
    // carries the barcode field along with the message, which names the product and the packaging
    // that already use the code.
    if (r[0].AsInteger() > 0 && TextoConf("conf_permite_dupli_codbarras") != QLatin1String("S"))
        throw TExcecaoDataSet(
            QStringLiteral("Este Código de Barras esta sendo usado no produto: ") +
                r[0].AsString() + QLatin1Char(' ') + r[1].AsString() +
                QStringLiteral(" na embalagem: ") + r[2].AsString(),
            true, &QUVE->FieldByName(QStringLiteral("uvecodbar")));
}

void TDMProduto::QUVEBeforePost(TDataSet &d)
{
    // The description within the product; the packaging compared with its own code.
    const int outro =
        RetornaValorSQL(
            QStringLiteral("select uvecod as Descrição from uve where uvedes = "
                           ":uvedes and uveprocod = :uveprocod and uvecod <> "
                           ":uvecod limit 1"),
            VarArrayOf({d.FieldByName(QStringLiteral("uvedes")).AsString(), CodigoProduto(),
                        d.FieldByName(QStringLiteral("uvecod")).AsInteger()}))
            .AsInteger();
    if (outro > 0)
        throw TExcecaoDataSet(QStringLiteral("Esta Descrição de Embalagem já está sendo "
                                             "utilizada neste produto: "),
                              true, &d.FieldByName(QStringLiteral("uvedes")));
    // Reached only when the description was accepted, so a row with both problems reports the
    // description first.
    ValidarCodigosBarras();
}

void TDMProduto::QUVEBeforeDelete(TDataSet &d)
{
    // One pair of values, product then packaging, serves both queries, which must keep :0 for the
    // product and :1 for the packaging.
    const Variant chave =
        VarArrayOf({CodigoProduto(), d.FieldByName(QStringLiteral("uvecod")).AsInteger()});
    if (ExisteRegistroSQL(QStringLiteral("select pvipvcod from pvi where pviprocod=:0 and "
                                         "pviuvecod=:1 limit 1"),
                          chave))
        throw Exception(QStringLiteral("Exclusão Rejeitada. Unidade de venda está sendo "
                                       "utilizada em \"Pedidos de Venda\"!"));
    if (ExisteRegistroSQL(QStringLiteral("select nfinfcod from nfi where nfiprocod=:0 and "
                                         "nfiuvecod=:1 limit 1"),
                          chave))
        throw Exception(QStringLiteral("Exclusão Rejeitada. Unidade de venda está sendo "
                                       "utilizada em \"Notas Fiscais\"!"));
}

void TDMProduto::QProCorteBeforePost(TDataSet &d)
{
    // Written as "not greater than zero", so 0 and negative values are both refused; 0.01 passes.
    if (!(d.FieldByName(QStringLiteral("procortepercdesag")).AsFloat() > 0))
        throw Exception(QStringLiteral("O percentual de desagregação do Item deve ser maior que "
                                       "Zero."));
}

void TDMProduto::QProConversaoBeforePost(TDataSet &d)
{
    // The check comes before the user and time are set, so a refused row keeps its stamps
    // unchanged.
    if (!(d.FieldByName(QStringLiteral("proconvertmult")).AsInteger() > 0))
        throw Exception(QStringLiteral("O multiplicador do Item deve ser maior que Zero."));
    d.FieldByName(QStringLiteral("proconvertcadusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
    d.FieldByName(QStringLiteral("proconvertcadhorario")).SetValue(Variant(DataHoraServidor()));
}

void VerificaExclusaoProduto(int procod)
{
    // Takes the code as an argument and uses no data module, so the same refusals can be applied
    // without a loaded product. The tables are tried in the order pci, nfi, pvi, and the first one
    // with a row for the product decides the message; "limit 1" is enough because only existence
    // matters.
    const Variant codigo(procod);
    if (ExisteRegistroSQL(QStringLiteral("select pciprocod from pci where pciprocod= :0 limit 1"),
                          codigo))
        throw Exception(QStringLiteral("Exclusão Rejeitada. Produto está sendo utilizado em "
                                       "Pedidos!"));
    if (ExisteRegistroSQL(QStringLiteral("select nfiprocod from nfi where nfiprocod= :0 limit 1"),
                          codigo))
        throw Exception(QStringLiteral("Exclusão Rejeitada. Produto está sendo utilizado em "
                                       "Notas Fiscais!"));
    if (ExisteRegistroSQL(QStringLiteral("select pviprocod from pvi where pviprocod= :0 limit 1"),
                          codigo))
        throw Exception(QStringLiteral("Exclusão Rejeitada. Produto está sendo utilizado em "
                                       "Pedidos!"));
}

void TDMProduto::QProBeforeDelete(TDataSet &)
{
    // The exception thrown for a product in use leaves Delete before the row is removed, so
    // nothing is cached for it.
    VerificaExclusaoProduto(CodigoProduto());
}

void TDMProduto::ExcluirProduto()
{
    // Taken before Delete, because afterwards QPro no longer stands on this product and
    // CodigoProduto would not give its code.
    const int codigo = CodigoProduto();
    QPro->Delete(); // the refusals run before
    // Opened only after Delete has passed its checks, so a refusal starts no transaction. The
    // barcode deletion and the product deletion belong to the same transaction.
    TEscopoTransacao transacao(this);
    try {
        // Barcodes are deleted directly in the table by product code, whatever rows QCB has
        // loaded, and before the cached deletion of the product is written.
        ExecutaSQL(QStringLiteral("delete from cb where cbprocod =:0"), codigo);
        QPro->ApplyUpdates();
        transacao.Confirmar();
    } catch (...) {
        // The deletion is still pending in the cache at this point. Cancelling it brings the
        // product back into QPro, and the rethrow lets the caller report the failure.
        QPro->CancelUpdates();
        throw;
    }
    // Clears the applied deletion from the cache, and only after the transaction was confirmed;
    // doing it earlier would leave CancelUpdates nothing to restore if the confirmation failed.
    QPro->CommitUpdates();
}
