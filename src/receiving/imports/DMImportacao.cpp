/*
 * Builds the cached datasets of one import invoice and runs the rules tied to their events. Moving
 * to a header row reopens its other documents, title, instalments, NF-e row and items with that
 * row's keys, then loads the operation into Opnf. Posting the header depends on both: it needs the
 * items open to test and apportion them, and Opnf loaded to choose the species and status. A new
 * header gets its code only during that post, so rows that copy the code, as the NF-e row does,
 * must be filled afterwards.
 */
#include "receiving/imports/DMImportacao.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/listings/EstadoLookup.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "receiving/ConferenciasEntrada.h"
#include "receiving/DadosEntrada.h"
#include "receiving/imports/TiposNotaEntrada.h"

namespace {

// The header columns of an import invoice besides the entry screens' (DadosEntrada).
const QStringList ColunasNFImportacao{QStringLiteral("nfespecievolume"),
                                      QStringLiteral("nfnumeracaovolume"),
                                      QStringLiteral("nfarquivoxml")};

// The item columns the update object writes (insert and modify), in the order of its
// statements; the joined descriptions and the expected cost stay out.
const QStringList ColunasNFI =
    QStringLiteral(
        "nficadusuparcod nficadhorario nfialtusuparcod nfialthorario nfinfempparcod nfinfparcod "
        "nfinfnum nfinfserie nfinfcod nfiprocod nfiuvecod nfiuvedes nfiuveun nfiuvemult nfiqtde "
        "nfivltabunit nfivlunit nfivl nfivlfrete nfivldesc nfivldespnrat nficustocompra "
        "nficustoreal nfivlvensug nfiforparcod nficfopcod nficstcod nficsosncod nfialiqcredsn "
        "nfivlcredicmssn nfibcicms nfivlpautaicms nfipercredbcicms nfialiqicms nfivlicms "
        "nfibcicmsst nfivlpautaicmsst nfipercredbcicmsst nfialiqicmsst nfivlicmsst nfialiqipi "
        "nfivlipi nfivlpautaipi nficstpiscofinscod nfialiqpis nfivlpautapis nfivlpis "
        "nfialiqcofins nfivlpautacofins nfivlcofins nfivloutrasdesp nfivlisento nfivloutros "
        "nfivlseguro nficstipicod nfivlfreteconhecfrete nfiaprovcredicms nfibcpis nfibccofins "
        "nfiimpvlsiscomex nfiimpdecimportnum nfiimpdecimportdt nfiimpcodexportador "
        "nfiimpufdesembaraco nfiimplocaldesembaraco nfiimpdtdesembaraco nfiimpbcii nfiimpvlii "
        "nfiimpaliqii nfiseq nfiimpnumadicao nfivloutrasdespforn nfiaprovcredipi "
        "nfiaprovcredpiscofins nfibcipi nfivlicmsefet nfifcpaliqicms nfifcpvlqicms nfibcfcp")
        .split(QLatin1Char(' '));

// The header's required columns and the labels their messages show.
struct TObrigatorio
{
    const char *coluna;
    TFieldType tipo;
    // Holds UTF-8 text and is read with fromUtf8, because labels carry accents as in "Operação";
    // the column names are plain ASCII and go through fromLatin1.
    const char *rotulo;
};
const TObrigatorio ObrigatoriosNF[] = {{"nfempparcod", ftInteger, "Empresa"},
                                       {"nfparcod", ftInteger, "Parceiro"},
                                       {"nfsta", ftString, "Sta"},
                                       {"nfdtemi", ftDateTime, "Dt. Emi"},
                                       {"nfopnfcod", ftInteger, "Operação"}};

// The labels of the header totals the save compares with the items.
const char *const RotulosTotaisNF[][2] = {
    {"nfvlpro", "Vl. Produtos"},   {"nfbcicms", "BC. ICMS"},      {"nfvlicms", "Vl. ICMS"},
    {"nfbcicmsst", "BC. ICMS ST"}, {"nfvlicmsst", "Vl. ICMS ST"}, {"nfvlfrete", "Vl. Frete"},
    {"nfvlseguro", "Vl. Seguro"},  {"nfvldesc", "Vl. Desconto"},  {"nfvlipi", "Vl. IPI"},
    {"nfvlisento", "Vl. Isento"}};

using entrada::AbreComParametros;
using entrada::NovaAtualizacao;
using entrada::NovaFonte;
using entrada::NovaQuery;

// The dataset's controls off for a block.
struct TControlesDesligados
{
    // Switches the controls off for the life of the object, so they come back on even when opening
    // a query throws. It can't be copied, since a second destructor would call EnableControls once
    // more than DisableControls was called.
    explicit TControlesDesligados(TDataSet *d) : dados(d) { dados->DisableControls(); }
    ~TControlesDesligados() { dados->EnableControls(); }
    TControlesDesligados(const TControlesDesligados &) = delete;
    TControlesDesligados &operator=(const TControlesDesligados &) = delete;
    TDataSet *dados;
};

} // namespace

// Creates the queries with their update objects and sources first and connects the events last, so
// each handler finds the datasets and calculated fields it uses already in place. No query is
// opened here; that happens when the header scrolls.
TDMImportacao::TDMImportacao(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DMImportacao"));
    const entrada::TDadosNotaEntrada nota =
        entrada::NovosDadosNotaEntrada(this, QStringLiteral("Q"), ColunasNFImportacao);
    QNF = nota.NF;
    UsNF = nota.UsNF;
    DsNF = nota.DsNF;
    QNFE = nota.NFE;
    USNFE = nota.USNFE;
    DsNFE = nota.DsNFE;
    QNFOD = nota.NFOD;
    UsNFOD = nota.UsNFOD;
    DsNFOD = nota.DsNFOD;
    QCPR = nota.CPR;
    UsCPR = nota.UsCPR;
    DsCPR = nota.DsCPR;
    // Declares the header fields ahead of opening the query, so that the required flag and the
    // label are there for the messages.
    for (const TObrigatorio &o : ObrigatoriosNF)
        QNF->AddField(QString::fromLatin1(o.coluna), o.tipo)
            .SetDisplayLabel(QString::fromUtf8(o.rotulo))
            .SetRequired(true);
    for (const auto &[coluna, rotulo] : RotulosTotaisNF)
        QNF->AddField(QString::fromLatin1(coluna), ftFloat)
            .SetDisplayLabel(QString::fromUtf8(rotulo));

    // The left joins keep an item on the grid even when its product or packaging row is not found;
    // the descriptions are then null. The parameter is the header's nfcod, bound in
    // QNFAfterScroll.
    QNFI = NovaQuery(this, QStringLiteral("QNFI"),
                     QStringLiteral("select nfi.*,prodes,uvedes,proref from nfi left join pro on "
                                    "procod = nfiprocod left join uve on uveprocod = procod and "
                                    "uvecod = nfiuvecod where  nfinfcod = :0 order by nfiseq"));
    QNFI->AddField(QStringLiteral("nfiimpdecimportnum"), ftString, 20).SetRequired(true);
    QNFI->AddCalcField(QStringLiteral("vlCusto"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Custo Previsto"));
    // A stored item is identified by invoice, product and packaging together, so the same product
    // in two packagings makes two separate rows.
    UsNFI = NovaAtualizacao(
        this, QNFI, QStringLiteral("UsNFI"), QStringLiteral("nfi"), ColunasNFI,
        {QStringLiteral("nfinfcod"), QStringLiteral("nfiprocod"), QStringLiteral("nfiuvecod")});
    DsNFI = NovaFonte(this, QStringLiteral("DsNFI"), QNFI);

    QNFOD->AddCalcField(QStringLiteral("FornDes"), ftString, 40);
    QNFOD->AddCalcField(QStringLiteral("OpNFDes"), ftString, 40);
    QNFOD->AddCalcField(QStringLiteral("TCDes"), ftString, 40);

    // Instalments of status "D" or "X" are left out of the cache. The two parameters are the
    // title's code and company, in that order, and QNFAfterScroll must pass them the same way.
    QCPRPg = NovaQuery(this, QStringLiteral("QCPRPg"),
                       QStringLiteral("select * from cprpg where cprpgcprcod=:0 and "
                                      "cprpgcprempparcod = :1 and cprpgsta not in ('D','X')"));
    QCPRPg->AddCalcField(QStringLiteral("tcdes"), ftString, 254);
    UsCPRPg = NovaAtualizacao(this, QCPRPg, QStringLiteral("UsCPRPg"), QStringLiteral("cprpg"),
                              entrada::ColunasParcelaEntrada(),
                              {QStringLiteral("cprpgcprempparcod"), QStringLiteral("cprpgcprcod"),
                               QStringLiteral("cprpgcod")});
    DsCPRPg = NovaFonte(this, QStringLiteral("DsCPRPg"), QCPRPg);
    entrada::CriaDadosDocumentos(this);
    // Typing in a bound control doesn't start an edit by itself; the dataset must be put into
    // editing explicitly.
    for (TDataSource *ds : {DsNF, DsNFE, DsNFI, DsNFOD, DsCPR, DsCPRPg})
        ds->SetAutoEdit(false);

    QNF->OnNewRecord = [this](TDataSet &) { QNFNewRecord(); };
    QNF->BeforePost = [this](TDataSet &) { QNFBeforePost(); };
    QNF->AfterScroll = [this](TDataSet &) { QNFAfterScroll(); };
    QNF->AfterCancel = [this](TDataSet &) { QNFAfterCancel(); };
    QNF->AfterDelete = [this](TDataSet &) { QNFAfterDelete(); };
    QNFI->OnNewRecord = [this](TDataSet &) { QNFINewRecord(); };
    QNFI->OnCalcFields = [this](TDataSet &) { QNFICalcFields(); };
    QNFOD->OnNewRecord = [this](TDataSet &) { QNFODNewRecord(); };
    QNFOD->OnCalcFields = [this](TDataSet &) { QNFODCalcFields(); };
    QCPRPg->OnNewRecord = [this](TDataSet &) { QCPRPgNewRecord(); };
    QCPRPg->OnCalcFields = [this](TDataSet &) { QCPRPgCalcFields(); };
}

void TDMImportacao::CarregaOperacao()
{
    CarregaOpnf(QNF->FieldByName(QStringLiteral("nfopnfcod")).AsInteger(), Opnf);
    // Has to follow the load, which fills the whole record and would otherwise overwrite the flag.
    if (Opnf.Status == QLatin1String("C"))
        Opnf.ConsistePedido = false;
}

// Keeps one NF-e row per invoice, inserting it when the query holds none and editing the first one
// otherwise. The header must already have its definitive nfcod, because the row's key is copied
// from it.
void TDMImportacao::GravaNFe(TCommandBatch *lote)
{
    TControlesDesligados desligados(QNFE);
    if (!QNFE->Active())
        AbreComParametros(QNFE, {QNF->FieldByName(QStringLiteral("nfcod")).Value()});
    // A save that failed after this point left the row in the cache: it is written again.
    if (QNFE->IsEmpty())
        QNFE->Insert();
    else {
        QNFE->First();
        QNFE->Edit();
    }
    // Each pair is the NF-e column and the header column it is copied from. The copy is repeated
    // on an existing row too, so a header whose number, series or partner was changed carries the
    // change over.
    for (const auto &[nfe, nf] : {std::pair{"nfenfcod", "nfcod"},
                                  {"nfenfempparcod", "nfempparcod"},
                                  {"nfenfnum", "nfnum"},
                                  {"nfenfserie", "nfserie"},
                                  {"nfenfparcod", "nfparcod"},
                                  {"nfecadhorario", "nfcadhorario"},
                                  {"nfecadusuparcod", "nfcadusuparcod"}})
        QNFE->FieldByName(QString::fromLatin1(nfe))
            .SetValue(QNF->FieldByName(QString::fromLatin1(nf)).Value());
    MontaComandosGravacao(DsNFE, QStringLiteral("nfe"), QStringLiteral("nfenfcod"));
    QNFE->Post();
    // With a batch, the commands are only queued and run when the caller executes it; without one
    // they go to the database here.
    if (lote)
        QNFE->AddUpdatesTo(*lote);
    else
        QNFE->ApplyUpdates();
}

// The general expenses add up two sources: with 50.00 from the other documents and 30.00 in the
// header's nfvloutrasdesp, 80.00 is spread over nfivloutrasdesp. As an example of the split, a
// freight of 10.00 over three items of 100.00 each, with nfvlpro at 300.00, gives 3.33 per item,
// and the missing 0.01 makes the first one 3.34.
void TDMImportacao::RateiaDespesas()
{
    const auto nf = [this](const char *c) {
        return QNF->FieldByName(QString::fromLatin1(c)).AsFloat();
    };
    const double gerais = entrada::SomaDespesasOutrosDocumentos(QNFOD).Rateadas;
    entrada::RateiaDespesasItens(*QNFI, "nfivl", nf("nfvlpro"),
                                 {{"nfivlfrete", nf("nfvlfrete")},
                                  {"nfivlseguro", nf("nfvlseguro")},
                                  {"nfivloutrasdesp", gerais + nf("nfvloutrasdesp")}});
}

void TDMImportacao::QNFNewRecord()
{
    const auto campo = [this](const char *nome) -> TField & {
        return QNF->FieldByName(QString::fromLatin1(nome));
    };
    // The server's moment, as the save's checks read it.
    const QDateTime agora = DataHoraServidor();
    campo("nfempparcod").SetAsInteger(Sessao.CodigoEmpresa);
    // A placeholder: QNFBeforePost replaces it with the sequence's value when the new header is
    // posted.
    campo("nfcod").SetAsInteger(0);
    campo("nfnum").SetAsInteger(0);
    campo("nfserie").SetAsString(QStringLiteral("0"));
    campo("nfcadhorario").SetAsDateTime(agora);
    campo("nfcadusuparcod").SetAsInteger(Sessao.CodigoUsuario);
    // The issue and exit dates are stored at midnight, while nfcadhorario above keeps the time of
    // day.
    campo("nfdtemi").SetAsDateTime(QDateTime(agora.date(), QTime(0, 0)));
    campo("nfdtsai").SetAsDateTime(QDateTime(agora.date(), QTime(0, 0)));
    campo("nftipofrete").SetAsString(TipoFreteParaCodigo(tfCIF));
    campo("nftipoemissao").SetAsString(TipoEmissaoParaCodigo(tePropria));
    campo("nfsta").SetAsString(QStringLiteral("NA"));
    FocaCampoCodigo(&campo("nfopnfcod"));
}

// Runs inside the header's Post, so an exception here stops the post and leaves the header in
// editing. The check on the items comes first, before any field is changed or a code is drawn from
// the sequence.
void TDMImportacao::QNFBeforePost()
{
    if (QNFI->IsEmpty())
        throw Exception(QStringLiteral("Informe os itens da nota fiscal."));
    const auto campo = [this](const char *nome) -> TField & {
        return QNF->FieldByName(QString::fromLatin1(nome));
    };
    campo("nfespecie").SetAsString(Opnf.Especie);
    const QString tipo = Opnf.TipoOperacao;
    // The status is recomputed at every post, overwriting the one set on the new record. An
    // operation of status "C", or of type "AJ", "PA" or "EF", gives "SA"; any other gives "NA".
    campo("nfsta").SetAsString(Opnf.Status == QLatin1String("C") || tipo == QLatin1String("AJ") ||
                                       tipo == QLatin1String("PA") || tipo == QLatin1String("EF")
                                   ? QStringLiteral("SA")
                                   : QStringLiteral("NA"));
    // Only an insert draws a code; an edited invoice keeps its own, which its items and NF-e row
    // refer to. A sequence value isn't returned on rollback, so a failed save leaves a gap in the
    // codes.
    if (QNF->State() == dsInsert)
        campo("nfcod").SetValue(RetornaValorSQL(QStringLiteral("select nextval ('nf_nfcod_seq')")));
    RateiaDespesas();
}

// The other documents and the title are found by number, series, partner and company, whereas the
// NF-e row and the items are found by nfcod. The order of the four values in the key must match
// the parameters of both queries that take it.
void TDMImportacao::QNFAfterScroll()
{
    const auto nf = [this](const char *nome) {
        return QNF->FieldByName(QString::fromLatin1(nome)).Value();
    };
    const QList<Variant> chave{nf("nfnum"), nf("nfserie"), nf("nfparcod"), nf("nfempparcod")};
    {
        TControlesDesligados desligados(QNFOD);
        AbreComParametros(QNFOD, chave);
    }
    // Must be opened before the instalments, whose parameters are read from the title's current
    // row.
    AbreComParametros(QCPR, chave);
    {
        TControlesDesligados desligados(QCPRPg);
        const auto titulo = [this](const char *nome) {
            const Variant v = QCPR->FieldByName(QString::fromLatin1(nome)).Value();
            // An invoice without a title yields null keys; 0 is bound in their place.
            return v.IsNull() ? Variant(0) : v;
        };
        AbreComParametros(QCPRPg, {titulo("cprcod"), titulo("cprempparcod")});
    }
    for (TQuery *q : {QNFE, QNFI}) {
        TControlesDesligados desligados(q);
        AbreComParametros(q, {nf("nfcod")});
    }
    // A header whose operation isn't chosen yet reads as 0 and loads nothing.
    if (QNF->FieldByName(QStringLiteral("nfopnfcod")).AsInteger() > 0)
        CarregaOperacao();
}

// Cancelling the header also drops an edit in progress on the title, so that it isn't left open
// without its invoice. The Active test comes first because the title's query may still be closed.
void TDMImportacao::QNFAfterCancel()
{
    if (QCPR->Active() && QCPR->EmEdicao())
        QCPR->Cancel();
}

void TDMImportacao::QNFAfterDelete()
{
    QNF->ApplyUpdates();
    // The cached deletion is cleared only once the transaction is confirmed. Clearing it earlier
    // would lose the pending change if the transaction were rolled back.
    TControleTransacao::AposConfirmar([q = QNF] { q->CommitUpdates(); });
}

// An item takes its company and partner from the header as they stand at that moment; the
// invoice's code, number and series are not filled here.
void TDMImportacao::QNFINewRecord()
{
    QNFI->FieldByName(QStringLiteral("nfinfempparcod"))
        .SetValue(QNF->FieldByName(QStringLiteral("nfempparcod")).Value());
    QNFI->FieldByName(QStringLiteral("nfinfparcod"))
        .SetValue(QNF->FieldByName(QStringLiteral("nfparcod")).Value());
    // These amounts start at zero rather than null, so a new item shows figures from the start.
    for (const char *c :
         {"nfiqtde", "nfivl", "nfibcicms", "nfibcicmsst", "nfivlipi", "nfivloutrasdesp"})
        QNFI->FieldByName(QString::fromLatin1(c)).SetAsFloat(0);
}

// The expected cost shown on the item grid: the ICMS base per package (the base of an import
// holds the goods, their taxes and expenses).
void TDMImportacao::QNFICalcFields()
{
    const double qtde = QNFI->FieldByName(QStringLiteral("nfiqtde")).AsFloat();
    // A base of 1200.00 over a quantity of 10 shows 120.00. With a zero or null quantity the field
    // is left unset, which also avoids the division by zero.
    if (qtde > 0)
        QNFI->FieldByName(QStringLiteral("vlCusto"))
            .SetAsFloat(QNFI->FieldByName(QStringLiteral("nfibcicms")).AsFloat() / qtde);
}

void TDMImportacao::QNFODNewRecord()
{
    // The company comes from the session here, not from the header as it does for the items.
    QNFOD->FieldByName(QStringLiteral("nfodnfempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
}

void TDMImportacao::QNFODCalcFields()
{
    const auto codigo = [this](const char *nome) {
        return QNFOD->FieldByName(QString::fromLatin1(nome)).AsInteger();
    };
    // The result is read by position: 0 is the operation's description, 1 the supplier's and 2 the
    // one for nfodtccod. The same descricoes_ object also serves the instalments.
    const QStringList d =
        descricoes_.Despesa(codigo("nfodopnfcod"), codigo("nfodforparcod"), codigo("nfodtccod"));
    QNFOD->FieldByName(QStringLiteral("OpNFDes")).SetAsString(d[0]);
    QNFOD->FieldByName(QStringLiteral("FornDes")).SetAsString(d[1]);
    QNFOD->FieldByName(QStringLiteral("TCDes")).SetAsString(d[2]);
}

// The title code starts at 0, as the title may not have its code yet. Status "E" is one that the
// instalments' query accepts, so the row still shows after it is stored and read again.
void TDMImportacao::QCPRPgNewRecord()
{
    QCPRPg->FieldByName(QStringLiteral("cprpgcprempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
    QCPRPg->FieldByName(QStringLiteral("cprpgcprcod")).SetAsInteger(0);
    QCPRPg->FieldByName(QStringLiteral("cprpgsta")).SetAsString(QStringLiteral("E"));
}

// Only the third description is wanted, so 0 is passed for the operation and the supplier and the
// other two results are ignored.
void TDMImportacao::QCPRPgCalcFields()
{
    QCPRPg->FieldByName(QStringLiteral("tcdes"))
        .SetAsString(descricoes_.Despesa(
            0, 0, QCPRPg->FieldByName(QStringLiteral("cprpgtccod")).AsInteger())[2]);
}
