/*
 * Builds, edits, shows and cancels the invoice by which a customer returns goods of a sale. The
 * chosen sale is opened with its items and lots, which are copied into unsaved rows, and the
 * clerk's quantities are checked against what the sale still has left. Saving hands those rows to
 * a service as one structure, discards them and reads the stored note back. The sale's rows are
 * found through an index by key, which must be rebuilt whenever the sale queries are reopened.
 * Against its name, carregando_ is false while rows are being built and true while the clerk's
 * checks and the lock on new rows apply.
 */
#include "invoicing/returns/FormDevNF.h"

#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/DMImpressao.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "invoicing/returns/FormLNF.h"
#include "invoicing/returns/SQLDevolucao.h"
#include "invoicing/returns/ServicoDevolucaoCliente.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"
#include "sales_queries/ValidacoesNFe.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

// A QPointer turns null by itself when the form is destroyed, so it must be tested before use.
QPointer<TFormDevNF> FormDevNF;

namespace {

const int AjudaDevNF = 54;

// Gives each column a parameter of the same name: table t with columns a and b becomes "insert
// into t (a, b) values (:a, :b)". The parameter names therefore match the dataset's fields.
QString InsertSQL(const QString &tabela, const QStringList &colunas)
{
    QStringList parametros;
    for (const QString &c : colunas)
        parametros << QLatin1Char(':') + c;
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(tabela, colunas.join(QStringLiteral(", ")), parametros.join(QStringLiteral(", ")));
}

// The names are not trimmed, so the list has to be written without spaces around the commas. Empty
// parts are dropped.
QStringList Colunas(const char *lista)
{
    return QString::fromLatin1(lista).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// The owner passed in is the query's parent, so nothing here deletes it by hand. The SQL may be
// empty at first, as for the two sale queries that MontaConsultasVenda fills.
TQuery *NovaQuery(QObject *dono, const char *nome, const QString &sql)
{
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SQL().SetText(sql);
    return q;
}

TDataSource *NovaFonte(QObject *dono, const char *nome, TDataSet *dataSet)
{
    auto *f = new TDataSource(dono);
    f->setObjectName(QString::fromLatin1(nome));
    f->SetDataSet(dataSet);
    return f;
}

// Puts the query on cached updates, so posted rows stay in memory and the clerk can still give up
// the return. Only an insert statement is supplied, since the rows made in this form are new ones.
TUpdateSQL *NovoUpdate(QObject *dono, const char *nome, TQuery *query, const QString &insert)
{
    auto *u = new TUpdateSQL(dono);
    u->setObjectName(QString::fromLatin1(nome));
    u->InsertSQL().SetText(insert);
    query->SetCachedUpdates(true);
    query->SetUpdateObject(u);
    return u;
}

// Shows a field of the dataset without letting it be typed, with the grey colour as the sign of
// it.
TDBEdit *EditSomenteLeitura(QWidget *pai, const char *nome, TDataSource *fonte, const char *campo,
                            int largura)
{
    TDBEdit *e = NovoDBEdit(pai, nome, fonte, campo, 0, largura, false);
    e->SetReadOnly(true);
    e->SetColor(clBtnFace);
    return e;
}

double Valor(const TDataSet &d, const char *campo)
{
    return d.FieldByName(QString::fromLatin1(campo)).AsFloat();
}

int Inteiro(const TDataSet &d, const char *campo)
{
    return d.FieldByName(QString::fromLatin1(campo)).AsInteger();
}

// The same-named fields of two datasets, found once for a walk over many rows.
using TParesCampos = std::vector<std::pair<TField *, const TField *>>;

// Looks up each column by name in both datasets and keeps the pointers, so a loop over rows pays
// for the search once. The pairs are good only while both datasets keep those fields: make them
// after the datasets are opened, not before.
template <typename Campos>
TParesCampos ParesCampos(TDataSet &destino, const TDataSet &origem, const Campos &campos)
{
    TParesCampos pares;
    for (const char *c : campos) {
        const QString nome = QString::fromLatin1(c);
        pares.emplace_back(&destino.FieldByName(nome), &origem.FieldByName(nome));
    }
    return pares;
}

void Copia(const TParesCampos &pares)
{
    for (const auto &[destino, origem] : pares)
        destino->SetValue(origem->Value());
}

// For a single row, where finding the pairs and copying them at once costs nothing extra.
void Copia(TDataSet &destino, const TDataSet &origem, std::initializer_list<const char *> campos)
{
    Copia(ParesCampos(destino, origem, std::vector<const char *>(campos)));
}

// A sale lot's key: product, packaging and lot (looked up for every calculated lot row).
QPair<qint64, int> ChaveLote(int produto, int embalagem, int lote)
{
    // The product takes the upper 32 bits and the packaging the lower 32: product 2 with packaging
    // 3 gives 2 * 4294967296 + 3 = 8589934595. The cast to quint32 keeps a negative packaging from
    // spreading its sign over the product's half.
    return {(qint64(produto) << 32) | quint32(embalagem), lote};
}

} // namespace

// Sets the texts and the list of copied columns, then makes the data side before the screen,
// because the controls are bound to the data sources as they are created.
TFormDevNF::TFormDevNF(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormDevNF"));
    SetCaption(QStringLiteral("Devolução de Cliente"));
    SetKeyPreview(true);
    resize(980, 640);
    // Columns that go unchanged from the sale's item to the return's. The quantity, the CST and
    // the CFOP are left out on purpose: CarregaDevolucao sets the first two and the validation of
    // the quantity sets the CFOP.
    ColunasCopiadasItem = {"nfinfempparcod", "nfinfparcod",  "nfiprocod",      "nfiuvecod",
                           "nfiuvedes",      "nfiuveun",     "nfiuvemult",     "nfivltabunit",
                           "nfivlunit",      "nfivlfrete",   "nfivldesc",      "nfivlvensug",
                           "nfibasedebcred", "nfialiqicms",  "nfibcpis",       "nfivlpis",
                           "nfibccofins",    "nfivlcofins",  "nficustocompra", "nficustoreal",
                           "nfivldesprat",   "nfivldespnrat"};
    TextoAcimaRestante =
        QStringLiteral("Não se pode devolver mais do que a quantidade restante a ser devolvida.");
    TextoPendente = QStringLiteral(
        "A Quantidade devolvida pendente não pode ser maior que a quantidade devolvida.");
    TextoReprocesso = QStringLiteral("A Quantidade devolvida para Reprocesso não pode ser maior "
                                     "que a quantidade devolvida.");
    TextoLoteAcimaRestante =
        QStringLiteral("Não se pode devolver mais do que a quantidade restante.");
    MontaDados();
    MontaTela();
}

TFormDevNF::~TFormDevNF() = default;

// Creates the queries of the return and of the sale and ties their events together. Nothing is
// opened here, which matters because several handlers touch controls that MontaTela has yet to
// create.
void TFormDevNF::MontaDados()
{
    QueryDev = NovaQuery(this, "QueryDev", QStringLiteral("select * from nf where nfcod = :0"));
    USDev = NovoUpdate(
        this, "USDev", QueryDev,
        InsertSQL(QStringLiteral("nf"),
                  Colunas("nfcadusuparcod,nfcadhorario,nfaltusuparcod,nfalthorario,nfcod,"
                          "nfempparcod,nfparcod,nfnum,nfserie,nfsta,nfdtemi,nfdtsai,nfhrsai,"
                          "nfopnfcod,nfespecie,nftipoemissao,nfmodelo,nfvl,nfvlpro,nfbcicms,"
                          "nfvlicms,nfbcicmsst,nfvlicmsst,nfvlfrete,nfvlseguro,nfvldesc,"
                          "nfvloutrasdesp,nfvlipi,nfvlisento,nfvloutros,nftipofrete,nfpesobruto,"
                          "nfpesoliq,nfvol,nfnumvol,nfpvcod,nfplpgcod,nftccod,nfrcaparcod,"
                          "nfsupparcod,nfrcaauxparcod,nfcarcod,nfcarcodorig,nfordcar,nftranspcod,"
                          "nfveicod,nfmotparcod,nfconhecfretecod,nfpccod,nfdevolnum,nfdevolserie,"
                          "nfmotivdevolnfcod,nfdevolnfcod")));
    DsDev = NovaFonte(this, "DsDev", QueryDev);

    QueryNFIDev = NovaQuery(this, "QueryNFIDev",
                            QStringLiteral("select * from nfi where nfinfcod = :0 order by "
                                           "nfiprocod"));
    // With automatic calculation off, a typed quantity does not refresh the calculated columns, so
    // QueryNFIDevnfiqtdeValidate writes preco itself.
    QueryNFIDev->SetAutoCalcFields(false);
    QueryNFIDev->AddCalcField(QStringLiteral("Des"), ftString, 254);
    QueryNFIDev->AddCalcField(QStringLiteral("qtde"), ftFloat)
        .SetDisplayFormat(QStringLiteral("#,##0"));
    QueryNFIDev->AddCalcField(QStringLiteral("qtde_restante"), ftFloat);
    QueryNFIDev->AddCalcField(QStringLiteral("proref"), ftString, 60);
    QueryNFIDev->AddCalcField(QStringLiteral("preco"), ftFloat)
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    USNFIDev = NovoUpdate(
        this, "USNFIDev", QueryNFIDev,
        InsertSQL(QStringLiteral("nfi"),
                  Colunas("nfinfempparcod,nfinfparcod,nfinfnum,nfinfserie,nfinfcod,nfiprocod,"
                          "nfiuvecod,nfiuvedes,nfiuveun,nfiuvemult,nfiqtde,nfivltabunit,"
                          "nfivlunit,nfivl,nfivlfrete,nfivldesc,nfivldesprat,nfivldespnrat,"
                          "nficustocompra,nficustoreal,nfivlvensug,nfibcicms,nfivlicms,nfibcpis,"
                          "nfivlpis,nfibccofins,nfivlcofins,nfibcicmsefet,nfivlicmsefet,"
                          "nfialiqicmsst,nfibcicmsst,nfivlicmsst,nfivloutros,nfivloutrasdesp,"
                          "nfibcfcpst,nfifcpaliqicmsst,nfifcpvlqicmsst,nfivlisento,nfivlseguro,"
                          "nfivlipi,nfipqtde,nficstipicod,nficstpiscofinscod,nficbenef,"
                          "nfiibsaliqmun,nfiibspercredmun,nfiibsvlmun,nfiibsaliquf,"
                          "nfiibspercreduf,nfiibsvluf,nficbsaliq,nficbspercred,nficbsvl,"
                          "nficbsbc,nfiibsbcuf,nfiibsbcmun,nficlasstribcod,nfiqtdedevolpend,"
                          "nfiqtdedevolreprocesso,nfiseq,nficfopcod,nficstcod,nfialiqicms,"
                          "nfibasedebcred")));
    DSNFIDev = NovaFonte(this, "DSNFIDev", QueryNFIDev);

    QueryNfiLoteDev =
        NovaQuery(this, "QueryNfiLoteDev",
                  QStringLiteral("select * from nfilote where nfilotenfcod = :0 order by "
                                 "nfilotelotecod"));
    QueryNfiLoteDev->AddCalcField(QStringLiteral("qtde"), ftFloat);
    QueryNfiLoteDev->AddCalcField(QStringLiteral("lotedes"), ftString, 200);
    QueryNfiLoteDev->AddCalcField(QStringLiteral("qtde_restante"), ftFloat);
    // The filter text comes from QueryNFIDevAfterScroll and limits the grid to the lots of the
    // current item. Code that must see the lots of all items has to switch it off first.
    QueryNfiLoteDev->SetFiltered(true);
    UsNfiLoteDev = NovoUpdate(
        this, "UsNfiLoteDev", QueryNfiLoteDev,
        InsertSQL(QStringLiteral("nfilote"),
                  Colunas("nfilotecadusuparcod,nfilotecadhorario,nfilotealtusuparcod,"
                          "nfilotealthorario,nfilotenfempparcod,nfilotenfparcod,nfilotenfnum,"
                          "nfilotenfserie,nfilotenfcod,nfiloteprocod,nfiloteuvecod,nfiloteuvedes,"
                          "nfiloteuveun,nfiloteuvemult,nfilotelotecod,nfiloteqtde,"
                          "nfiloteqtdedevolpend,nfilotepuvecod,nfilotepuvedes,nfilotepuveun,"
                          "nfilotepuvemult,nfilotepqtde,nfiloteuvenf")));
    DsNfiLotesDev = NovaFonte(this, "DsNfiLotesDev", QueryNfiLoteDev);

    QueryNFE = NovaQuery(this, "QueryNFE", QStringLiteral("select * from nfe where nfenfcod = :0"));
    USNFE = NovoUpdate(this, "USNFE", QueryNFE,
                       InsertSQL(QStringLiteral("nfe"),
                                 Colunas("nfenfcod,nfenfempparcod,nfenfnum,nfenfserie,"
                                         "nfenfparcod,nfecadusuparcod,nfecadhorario,nfechave")));
    DsNFE = NovaFonte(this, "DsNFE", QueryNFE);

    // Besides the note itself, this brings the client's name and the type, status and kind of the
    // sale's operation, which the build and the operation lookup depend on.
    QueryNFV = NovaQuery(this, "QueryNFV",
                         QStringLiteral("select nf.*, pardes, opnftopnfcod, opnfsta, opnfesp from "
                                        "nf join par on parcod = nfparcod join opnf on opnfcod = "
                                        "nfopnfcod where nfcod = :0"));
    DSNFV = NovaFonte(this, "DSNFV", QueryNFV);

    // Both start without SQL because it depends on the column that links a return to its sale; the
    // call below fills it in.
    QueryNFIV = NovaQuery(this, "QueryNFIV", QString());
    QueryNFILoteV = NovaQuery(this, "QueryNFILoteV", QString());
    MontaConsultasVenda(QStringLiteral("nfdevolnfcod"));

    // Starts the totals at 0 instead of NULL. This runs inside Insert, before CarregaDevolucao
    // copies the sale's values over some of these fields.
    QueryDev->OnNewRecord = {
        this, [this](TDataSet &d) {
            for (const char *c :
                 {"nfvl", "nfbcicms", "nfvlicms", "nfbcicmsst", "nfvlicmsst", "nfvlpro",
                  "nfvlfrete", "nfvlseguro", "nfvloutrasdesp", "nfvldesc", "nfvlipi", "nfvlisento",
                  "nfvloutros", "nfpesobruto", "nfpesoliq", "nfvol"})
                d.FieldByName(QString::fromLatin1(c)).SetValue(Variant(0));
            d.FieldByName(QStringLiteral("nfmodelo")).SetAsString(QStringLiteral("55"));
            // Opnf is the operation loaded last. For another issue type the code, number and
            // series get fixed starting values; for type 1 they are left unset, and LiberaChave
            // lets the clerk type the number and series. The company set here is replaced by the
            // sale's in CarregaDevolucao.
            if (Opnf.TipoEmissao != 1) {
                for (const char *c : {"nfcod", "nfnum", "nfempparcod"})
                    d.FieldByName(QString::fromLatin1(c)).SetValue(Variant(0));
                d.FieldByName(QStringLiteral("nfserie")).SetAsString({});
            }
        }};
    QueryDev->AfterScroll = {this, &TFormDevNF::QueryDevAfterScroll};
    // A return given up takes its unsaved items, lots and NF-e row with it: the grids show the
    // row the cursor is back on (nothing, after a new return).
    QueryDev->AfterCancel = {this, [this](TDataSet &d) {
                                 // The sale's box is emptied along with the return.
                                 QueryNFV->Close();
                                 const Variant nfcod =
                                     d.IsEmpty() ? Variant(0)
                                                 : d.FieldByName(QStringLiteral("nfcod")).Value();
                                 for (TQuery *q : {QueryNFIDev, QueryNfiLoteDev, QueryNFE})
                                     ReabreDev(q, nfcod);
                                 // Called directly because an empty dataset opens without a
                                 // scroll, and the lots box would stay visible with nothing to
                                 // show.
                                 QueryNFIDevAfterScroll(*QueryNFIDev);
                                 MostraTotalDevolucao(*QueryNFIDev);
                             }};
    DsDev->OnStateChange = {this, [this](QObject *) { DsDevStateChange(); }};

    QueryNFIDev->OnCalcFields = {this, [this](TDataSet &d) { CalculaItem(d); }};
    QueryNfiLoteDev->OnCalcFields = {this, [this](TDataSet &d) { CalculaLote(d); }};
    // The fields come from a "select *", so the validation is attached to nfiqtde after each open
    // and not once at creation.
    QueryNFIDev->AfterOpen = {this, [this](TDataSet &d) {
                                  d.FieldByName(QStringLiteral("nfiqtde")).OnValidate = {
                                      this, &TFormDevNF::QueryNFIDevnfiqtdeValidate};
                              }};
    QueryNFIDev->AfterScroll = {this, &TFormDevNF::QueryNFIDevAfterScroll};
    // Rows are made only by the building of the return (and removed only by the save).
    const auto soCarregando = [this](TDataSet &) {
        // Stops the clerk from adding a row by moving past the end of the grid, or from deleting
        // one. CarregaDevolucao sets carregando_ to false before it appends its rows, or its own
        // inserts would be aborted too.
        if (carregando_)
            Abort();
    };
    QueryNFIDev->BeforeInsert = {this, soCarregando};
    QueryNFIDev->BeforeDelete = {this, soCarregando};
    QueryNfiLoteDev->BeforeInsert = {this, soCarregando};
    QueryNfiLoteDev->BeforeDelete = {this, soCarregando};
    // The limits are checked when a row is posted, not while a quantity is being typed, so the
    // related quantities of a row can be entered in turn.
    QueryNFIDev->BeforePost = {this, &TFormDevNF::QueryNFIDevBeforePost};
    QueryNfiLoteDev->BeforePost = {this, &TFormDevNF::QueryNfiLoteDevBeforePost};
}

// Writes the SQL of the sale's items and lots, with what is still left of each. vinculo names the
// column through which a return points to its sale. The left join with coalesce keeps items never
// returned: 10 sold with 4 returned leave 6, and with no return they leave 10. The order by nfiseq
// decides which row IndexaVenda keeps for a repeated product.
void TFormDevNF::MontaConsultasVenda(const QString &vinculo)
{
    // The sale's items: every column, the description and reference, what is still
    // left and the return CFOP under the operation chosen so far.
    QueryNFIV->SQL().SetText(
        QStringLiteral("select vi.*, p.prodes, p.proref, vi.nfiqtde - coalesce(dev.devqtde, 0) "
                       "as qtde_restante, ") +
        SQLCFOPDevolucao() +
        QStringLiteral(" as cfopdevol from nf v join nfi vi on vi.nfinfcod = v.nfcod join "
                       "pro p on p.procod = vi.nfiprocod") +
        SQLJuncoesCFOP() + QStringLiteral("left join ") +
        SQLDevolvidoItens(QStringLiteral(":venda"), vinculo) +
        QStringLiteral(" on dev.devprocod = vi.nfiprocod and dev.devuvecod = vi.nfiuvecod "
                       "where v.nfcod = :venda order by vi.nfiprocod, vi.nfiseq"));
    // Lots are matched to earlier returns by product, packaging and lot together, the same three
    // parts as in ChaveLote.
    QueryNFILoteV->SQL().SetText(
        QStringLiteral("select l.*, lotedes, l.nfiloteqtde - coalesce(dev.devqtde, 0) as "
                       "qtde_restante from nfilote l join lote on lotecod = l.nfilotelotecod "
                       "left join ") +
        SQLDevolvidoLotes(QStringLiteral(":venda"), vinculo) +
        QStringLiteral(" on dev.devprocod = l.nfiloteprocod and dev.devuvecod = "
                       "l.nfiloteuvecod and dev.devlotecod = l.nfilotelotecod where "
                       "l.nfilotenfcod = :venda order by l.nfilotelotecod"));
}

// Creates the toolbar, the header page and the items page. Events are mostly attached later, in
// FormCreate, so creating the controls triggers none of the form's logic.
void TFormDevNF::MontaTela()
{
    auto *v = new QVBoxLayout(Cliente());
    ToolBar1 = CriaBarraBotoes(this);
    TBotoesEdicao edicao = AdicionaBotoesEdicao(ToolBar1, true, false, true, true, true);
    tbNovo = edicao.Novo;
    tbGravar = edicao.Gravar;
    tbExcluir = edicao.Excluir;
    tbBuscar = edicao.Buscar;
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprimir"), 5);
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("DEVOLUÇÃO DE CLIENTE [v26.01.09.01]"));
    AdicionaBarraTopo(ToolBar1);
    AdicionaBarraTopo(PanelTitulo);

    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    TabSheet1 = PageControl1->AddPage(QStringLiteral("Nota Fiscal"));
    TabSheet1->SetName(QStringLiteral("TabSheet1"));
    TabSheet2 = PageControl1->AddPage(QStringLiteral("Itens da Nota"));
    TabSheet2->SetName(QStringLiteral("TabSheet2"));
    v->addWidget(PageControl1, 1);

    auto *p1 = new QVBoxLayout(TabSheet1);
    gbNFSai = new TGroupBox(QStringLiteral("NF de Venda"), TabSheet1);
    gbNFSai->setObjectName(QStringLiteral("gbNFSai"));
    gbNFSai->setLayout(
        LinhaControles({new QLabel(QStringLiteral("Número"), gbNFSai),
                        EditSomenteLeitura(gbNFSai, "DBEditNFVNum", DSNFV, "nfnum", 70),
                        new QLabel(QStringLiteral("Série"), gbNFSai),
                        EditSomenteLeitura(gbNFSai, "DBEditNFVSerie", DSNFV, "nfserie", 40),
                        new QLabel(QStringLiteral("Cliente"), gbNFSai),
                        EditSomenteLeitura(gbNFSai, "DBEditNFVCli", DSNFV, "nfparcod", 60),
                        EditSomenteLeitura(gbNFSai, "DBEditNFVCliDes", DSNFV, "pardes", 220),
                        new QLabel(QStringLiteral("Valor"), gbNFSai),
                        EditSomenteLeitura(gbNFSai, "DBEditNFVValor", DSNFV, "nfvl", 90),
                        new QLabel(QStringLiteral("Tipo Op."), gbNFSai),
                        EditSomenteLeitura(gbNFSai, "DBEditNFVTipo", DSNFV, "opnftopnfcod", 30),
                        new QLabel(QStringLiteral("Status Op."), gbNFSai),
                        EditSomenteLeitura(gbNFSai, "DBEditNFVSta", DSNFV, "opnfsta", 30)}));
    p1->addWidget(gbNFSai);

    gbNFDev = new TGroupBox(QStringLiteral("NF de Devolução"), TabSheet1);
    gbNFDev->setObjectName(QStringLiteral("gbNFDev"));
    auto *g = new QGridLayout(gbNFDev);
    DBEdit6 = EditSomenteLeitura(gbNFDev, "DBEdit6", DsDev, "nfparcod", 60);
    EditPardes = NovaDescricao(gbNFDev, "EditPardes");
    DBEdit12 = EditSomenteLeitura(gbNFDev, "DBEdit12", DsDev, "nfcadhorario", 130);
    DBEdit9 = EditSomenteLeitura(gbNFDev, "DBEdit9", DsDev, "nfsta", 30);
    DBEditOPNFCod = NovoDBEdit(gbNFDev, "DBEditOPNFCod", DsDev, "nfopnfcod", 9, 60, false);
    bbOpnf = NovoBotaoLista(gbNFDev, "bbOpnf", QStringLiteral("Listagem de Operações"));
    EditOPNFDes = NovaDescricao(gbNFDev, "EditOPNFDes");
    LabelChave = new TLabel(QStringLiteral("Chave"), gbNFDev);
    LabelChave->setObjectName(QStringLiteral("LabelChave"));
    EditChave = new TEdit(gbNFDev);
    EditChave->SetName(QStringLiteral("EditChave"));
    EditChave->SetMaxLength(60);
    DBEdit7 = NovoDBEdit(gbNFDev, "DBEdit7", DsDev, "nfnum", 9, 80);
    DBEdit8 = NovoDBEdit(gbNFDev, "DBEdit8", DsDev, "nfserie", 4, 40);
    g->addLayout(LinhaControles({new QLabel(QStringLiteral("Cliente"), gbNFDev), DBEdit6,
                                 EditPardes, new QLabel(QStringLiteral("Lançamento"), gbNFDev),
                                 DBEdit12, new QLabel(QStringLiteral("Status"), gbNFDev), DBEdit9}),
                 0, 0);
    g->addLayout(LinhaControles({new QLabel(QStringLiteral("Operação"), gbNFDev), DBEditOPNFCod,
                                 bbOpnf, EditOPNFDes}),
                 1, 0);
    g->addLayout(
        LinhaControles({LabelChave, EditChave, new QLabel(QStringLiteral("Número"), gbNFDev),
                        DBEdit7, new QLabel(QStringLiteral("Série"), gbNFDev), DBEdit8}),
        2, 0);
    p1->addWidget(gbNFDev);

    gbMotivo = new TGroupBox(QStringLiteral("Motivo da Devolução"), TabSheet1);
    gbMotivo->setObjectName(QStringLiteral("gbMotivo"));
    DBEditTDVNFCod =
        NovoDBEdit(gbMotivo, "DBEditTDVNFCod", DsDev, "nfmotivdevolnfcod", 9, 60, false);
    bbTDVNF = NovoBotaoLista(gbMotivo, "bbTDVNF", QStringLiteral("Listagem de Motivos"));
    EditTDVNFDes = NovaDescricao(gbMotivo, "EditTDVNFDes");
    EditTDVNFPenalidade = NovaDescricao(gbMotivo, "EditTDVNFPenalidade");
    EditTDVNFPenalidade->setMaximumWidth(80);
    gbMotivo->setLayout(
        LinhaControles({DBEditTDVNFCod, bbTDVNF, EditTDVNFDes,
                        new QLabel(QStringLiteral("Penalidade"), gbMotivo), EditTDVNFPenalidade}));
    p1->addWidget(gbMotivo);

    gbObs = new TGroupBox(QStringLiteral("Observação"), TabSheet1);
    gbObs->setObjectName(QStringLiteral("gbObs"));
    auto *o = new QVBoxLayout(gbObs);
    Mobs = new TMemo(gbObs);
    Mobs->SetName(QStringLiteral("Mobs"));
    // Mobs holds the text the program supplies (the reference to the sale or the stored note's
    // observation) and Mobs2 what the clerk adds. They are joined only on saving.
    Mobs->SetReadOnly(true);
    Mobs2 = new TMemo(gbObs);
    Mobs2->SetName(QStringLiteral("Mobs2"));
    o->addWidget(Mobs);
    o->addWidget(Mobs2);
    p1->addWidget(gbObs, 1);

    auto *p2 = new QVBoxLayout(TabSheet2);
    // The order of the columns is used by position: DsDevStateChange locks the first six and
    // colours the first four. A column added or moved before "Qt.Devolver" calls for a change
    // there.
    DBGridNFIDev = GradeColunas(TabSheet2, "DBGridNFIDev", DSNFIDev,
                                {{"nfiprocod", "Código", 60},
                                 {"proref", "Ref", 70},
                                 {"Des", "Produto", 230},
                                 {"nfiuvedes", "Embalagem", 90},
                                 {"qtde", "Qt.Total", 70},
                                 {"qtde_restante", "Qt.Disp.p/Devol", 95},
                                 {"nfiqtde", "Qt.Devolver", 80},
                                 {"nfiqtdedevolpend", "Qt.Avariada", 80},
                                 {"nfiqtdedevolreprocesso", "Qt.Reprocesso", 90},
                                 {"preco", "Vl.Devolver", 90},
                                 {"nficfopcod", "CFOP", 50},
                                 {"nficstcod", "CST", 40}});
    p2->addWidget(DBGridNFIDev, 2);
    GroupBoxNFILotes = new TGroupBox(QStringLiteral("Lotes usados"), TabSheet2);
    GroupBoxNFILotes->setObjectName(QStringLiteral("GroupBoxNFILotes"));
    auto *l = new QVBoxLayout(GroupBoxNFILotes);
    // Here the first two columns are locked by position in DsDevStateChange.
    DBGridNfiLotes = GradeColunas(GroupBoxNFILotes, "DBGridNfiLotes", DsNfiLotesDev,
                                  {{"nfilotelotecod", "Cód.Lote", 70},
                                   {"lotedes", "Lote", 200},
                                   {"qtde", "Qtde", 70},
                                   {"qtde_restante", "Qt.Disp.p/Devol", 95},
                                   {"nfiloteqtde", "Qt.Devolver", 80},
                                   {"nfiloteqtdedevolpend", "Qt.Avariada", 80}});
    l->addWidget(DBGridNfiLotes);
    p2->addWidget(GroupBoxNFILotes, 1);

    pBImportar = new TProgressBar(Cliente());
    pBImportar->setObjectName(QStringLiteral("pBImportar"));
    pBImportar->setVisible(false);
    v->addWidget(pBImportar);
    // MostraTotalDevolucao writes to the panel with index 2, so at least three have to exist,
    // whatever the base form made.
    while (StatusBar1->Panels().Count() < 3)
        StatusBar1->Panels().Add();
    StatusBar1->Panels()[2].SetWidth(220);
}

// True for a new return as well as for a changed one; buttons, grids and key fields all follow
// this answer.
bool TFormDevNF::Editando() const
{
    return QueryDev->State() == dsInsert || QueryDev->State() == dsEdit;
}

// ---------------------------------------------------------------- creation, show, keys, close

void TFormDevNF::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    // The three permissions are read before any state change uses them to enable the buttons.
    LePrivilegiosTela(incluir_, alterar_, excluir_);
    PageControl1->SetActivePage(TabSheet1);
    // One function supplies the SQL of both lookups and tells them apart by the control that asks.
    const TSQLLookupEvent sql = [this](QObject *s, int tipo, QString &texto) {
        RetornaSQLLookup(s, tipo, texto);
    };
    TCriadorLookup::Create(DBEditOPNFCod, {EditOPNFDes}, bbOpnf, sql);
    TCriadorLookup::Create(DBEditTDVNFCod, {EditTDVNFDes, EditTDVNFPenalidade}, bbTDVNF, sql);
    // The lookup has just put its own handler on this event, so it is kept and called first.
    // Assigning ours alone would disconnect the lookup.
    const TNotifyEvent mudancaLookup = DBEditOPNFCod->OnChange;
    DBEditOPNFCod->OnChange = {this, [this, mudancaLookup](QObject *s) {
                                   if (mudancaLookup)
                                       mudancaLookup(s);
                                   DBEditOPNFCodChange(s);
                               }};
    // After the lookup's own exit (the code searched), the operation's row and the key fields.
    const TNotifyEvent saidaLookup = DBEditOPNFCod->OnExit;
    DBEditOPNFCod->OnExit = {this, [this, saidaLookup](QObject *s) {
                                 if (saidaLookup)
                                     saidaLookup(s);
                                 DBEditOPNFCodExit(s);
                             }};
    // The Abort of ValidarNF is swallowed here: the message has been shown, and leaving the series
    // is not blocked by it.
    DBEdit8->OnExit = {this, [this](QObject *) {
                           try {
                               ValidarNF();
                           } catch (const EAbort &) {
                           }
                       }};
    PageControl1->OnChange = {this, &TFormDevNF::PageControl1Change};
    DBGridNFIDev->OnKeyPress = {this, &TFormDevNF::DBGridNFIDevKeyPress};
    tbNovo->OnClick = {this, &TFormDevNF::tbNovoClick};
    tbBuscar->OnClick = {this, &TFormDevNF::tbBuscarClick};
    tbGravar->OnClick = {this, &TFormDevNF::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormDevNF::tbExcluirClick};
    tbImprimir->OnClick = {this, &TFormDevNF::tbImprimirClick};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
}

// Sets the form to its resting state each time it is shown, with no NF-e row and the buttons as
// the permissions allow.
void TFormDevNF::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // Set before any dataset is opened, so the lock on new and deleted rows holds from the start.
    carregando_ = true;
    IniciaFormulario(this, DsDev);
    // Code 0 opens the query with no stored row, but active.
    ReabreDev(QueryNFE, Variant(0));
    DsDevStateChange();
}

// The base form's handling goes along as a callback, so TrataTeclasCadastro decides whether a key
// still reaches it.
void TFormDevNF::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    TrataTeclasCadastro(DsDev, key, AjudaDevNF, nullptr, this,
                        [&] { TFormBase::FormKeyDown(sender, key, shift); });
}

void TFormDevNF::FormClose(QObject *sender, TCloseAction &action)
{
    FechaFormularioDataSet(this, QueryDev);
    QueryNFE->Close();
    TFormBase::FormClose(sender, action);
}

// ---------------------------------------------------------------- choosing and building

void TFormDevNF::tbNovoClick(QObject *)
{
    // Mode N picks a sale to build a new return from; mode L, used by the search button, picks a
    // note already stored.
    AbreLancamento(QLatin1Char('N'));
}

void TFormDevNF::tbBuscarClick(QObject *)
{
    AbreLancamento(QLatin1Char('L'));
}

// A return being typed in has no code yet, and nothing is saved under code 0: a detail already
// open under code 0 with nothing typed into it stays as it is, without a trip to the server.
bool TFormDevNF::DetalheVazioDaNovaLinha(TQuery *query, const Variant &codigo) const
{
    // All conditions must hold. The header query is excluded because it is the one being inserted
    // into, and pending updates mean typed rows that a reopening has to drop.
    return query != QueryDev && QueryDev->State() == dsInsert && codigo == Variant(0) &&
           query->Active() && !query->UpdatesPending() && query->Params()[0].Value() == codigo;
}

// Opens one of the form's queries for a note, whose code must be the first parameter of the SQL.
// Closing and opening also discards what was cached, except in the case tested below.
void TFormDevNF::ReabreDev(TQuery *query, const Variant &nfcod)
{
    // A missing code becomes 0, so the query opens empty instead of comparing with NULL.
    const Variant codigo = nfcod.IsNull() || nfcod.IsEmpty() ? Variant(0) : nfcod;
    if (DetalheVazioDaNovaLinha(query, codigo))
        return;
    query->Close();
    query->Params()[0].SetValue(codigo);
    query->Open();
}

// Runs the choice of a note and then either shows a stored return or builds a new one. Cancelling
// the dialog leaves the form as it was, since nothing is cleared before the answer.
void TFormDevNF::AbreLancamento(QChar modo)
{
    std::unique_ptr<TFormLNF> dialogo(NovoLancamento());
    dialogo->Modo = modo;
    if (modo == QLatin1Char('N'))
        // An electronic sale is returned only while its NF-e stands: one cancelled, voided or
        // denied is no sale any more (where the operation issues NF-e).
        dialogo->SQLJoinExtra = QStringLiteral(
            "join nfe on nfenfcod = nf.nfcod and (opnfsta not in ('GC','C') or "
            "(nfe_infcanc_nprot is null and nfe_infinut_nprot is null and nfe_infdeneg_nprot is "
            "null))");
    if (dialogo->ShowModal() != mrOk)
        return;
    // This query belongs to the dialog, so the codes and the choice of a total return are copied
    // out while the dialog still exists.
    TQuery *nota = dialogo->QueryNF;
    const Variant nfcod = nota->FieldByName(QStringLiteral("nfcod")).Value();
    // The first option returns everything still left; any other leaves the quantities for the
    // clerk.
    const bool total = dialogo->RGDev->ItemIndex() == 0;
    QueryNFV->Close();
    // Nothing of the return shown before stays (an empty dataset opens without a scroll).
    Mobs->Clear();
    Mobs2->Clear();
    EditChave->Clear();
    if (modo == QLatin1Char('L')) {
        EditPardes->Clear();
        EditOPNFDes->Clear();
        EditTDVNFDes->Clear();
        // QueryNFV goes before QueryDev because the scroll caused by opening QueryDev builds the
        // operation lookup from the note in QueryNFV.
        ReabreDev(QueryNFV, VendaDaNotaListada(nfcod));
        ReabreDev(QueryDev, nfcod);
    } else {
        // Read before the reset on the next line, which destroys the dialog and the query behind
        // nota.
        const Variant devol = nota->FieldByName(PrefixoVenda + QStringLiteral("nfcod")).Value();
        dialogo.reset();
        ReabreDev(QueryNFV, nfcod);
        ReabreDev(QueryDev, devol);
        statusVenda_ = QueryNFV->FieldByName(QStringLiteral("opnfsta")).AsString().left(2);
        // When the build is aborted midway, the items already posted stay in the grid and the lots
        // are not reached. The flag has to be put back here because the build's own line for it
        // was skipped.
        try {
            CarregaDevolucao(total);
        } catch (const EAbort &) {
            // A "Total" build that met an item without return CFOP stops there.
            carregando_ = true;
        }
    }
    // Done once more after the build, because the rows were added after the scroll that last
    // showed the total.
    MostraTotalDevolucao(*QueryNFIDev);
}

TFormLNF *TFormDevNF::NovoLancamento()
{
    return new TFormLNF(this);
}

// In this form the listed code is used as it is, so a search opens the same note in QueryNFV and
// in QueryDev. MostraGravada does likewise after a save.
Variant TFormDevNF::VendaDaNotaListada(const Variant &nfcod)
{
    return nfcod;
}

// Writes the line that ties the return to its sale. For a coupon the PDV is three characters of
// the series from the second on: "A012" gives "012".
QString TFormDevNF::Referencia(bool cupom, const QString &numero, const QString &serie,
                               const QString &data) const
{
    return cupom ? QStringLiteral(" Nota de Devolução referente ao Cupom Fiscal: ") + numero +
                       QStringLiteral(" PDV:") + serie.mid(1, 3) + QStringLiteral(" De:") + data
                 : QStringLiteral(" Nota de Devolução referente à nota: ") + numero +
                       QStringLiteral(" Serie:") + serie + QStringLiteral(" De:") + data;
}

// Nothing to add in this form. The build calls it for each item after the copied columns and the
// CST, and before the quantities.
void TFormDevNF::CompletaItem(TDataSet &, const TDataSet &) {}

// The code of the sale the current return points to, or 0 without a row. RestanteVenda and the
// CFOP query depend on it, so the link must be set before quantities are typed.
Variant TFormDevNF::VendaAtual() const
{
    if (!QueryDev->Active() || QueryDev->IsEmpty())
        return Variant(0);
    return QueryDev->FieldByName(PrefixoVenda + QStringLiteral("nfcod")).Value();
}

// Reads the sale's items and lots again under the return's current operation, since that operation
// decides the return CFOP of each item. Field pointers and row numbers taken before this call must
// not be used after it.
void TFormDevNF::AbreVenda(const Variant &venda)
{
    const Variant codigo = venda.IsNull() || venda.IsEmpty() ? Variant(0) : venda;
    const Variant operacao = QueryDev->Active() && !QueryDev->IsEmpty()
                                 ? QueryDev->FieldByName(QStringLiteral("nfopnfcod")).Value()
                                 : Variant();
    QueryNFIV->Close();
    QueryNFIV->ParamByName(QStringLiteral("venda")).SetValue(codigo);
    // Before an operation is chosen the parameter must be a true NULL, not an empty variant.
    QueryNFIV->ParamByName(QStringLiteral("op"))
        .SetValue(operacao.IsEmpty() ? Variant::Null() : operacao);
    QueryNFIV->Open();
    QueryNFILoteV->Close();
    QueryNFILoteV->ParamByName(QStringLiteral("venda")).SetValue(codigo);
    QueryNFILoteV->Open();
    // The index holds row numbers, which mean nothing once the queries have been reopened.
    IndexaVenda();
}

// Maps each key to its row number plus one, because a lookup that finds nothing returns 0: the
// first row is stored as 1 and read back as 0. Both queries are left at their end.
void TFormDevNF::IndexaVenda()
{
    itensVenda_.clear();
    lotesVenda_.clear();
    int linha = 0;
    for (QueryNFIV->First(); !QueryNFIV->Eof(); QueryNFIV->Next(), ++linha) {
        const QPair<int, int> chave(Inteiro(*QueryNFIV, "nfiprocod"),
                                    Inteiro(*QueryNFIV, "nfiuvecod"));
        // When a product and packaging appear twice in the sale the first row is kept, which by
        // the query's order is the one with the lowest nfiseq.
        if (!itensVenda_.contains(chave))
            itensVenda_.insert(chave, linha + 1);
    }
    linha = 0;
    // For lots, a repeated key would leave the last row in the index, since insert replaces.
    for (QueryNFILoteV->First(); !QueryNFILoteV->Eof(); QueryNFILoteV->Next(), ++linha)
        lotesVenda_.insert(ChaveLote(Inteiro(*QueryNFILoteV, "nfiloteprocod"),
                                     Inteiro(*QueryNFILoteV, "nfiloteuvecod"),
                                     Inteiro(*QueryNFILoteV, "nfilotelotecod")),
                           linha + 1);
}

// Builds an unsaved return from the sale in QueryNFV: header first, then items, then lots. With
// total, each row gets the quantity still left, and an item without a return CFOP aborts the
// build. Without it the quantities are left for the clerk. QueryNFV and QueryDev must both be
// open.
void TFormDevNF::CarregaDevolucao(bool total)
{
    TDataSet &venda = *QueryNFV;
    const QString especie = venda.FieldByName(QStringLiteral("opnfesp")).AsString();
    const bool cupom = especie == QLatin1String("CF");
    // Insert runs the defaults of OnNewRecord and scrolls to the new row, so the detail queries
    // are already open under code 0 when the items are added.
    QueryDev->Insert();
    TDataSet &dev = *QueryDev;
    Copia(dev, venda,
          {"nfempparcod", "nfsta", "nftipofrete", "nfrcaparcod", "nfrcaauxparcod", "nfsupparcod",
           "nfpvcod", "nfmotparcod"});
    // A coupon sale had no client of record: the company itself is the return's party.
    dev.FieldByName(QStringLiteral("nfparcod"))
        .SetValue(
            venda.FieldByName(QString::fromLatin1(cupom ? "nfempparcod" : "nfparcod")).Value());
    // The server's clock is read once, so the three dates are equal and do not depend on the
    // station's clock.
    const QDateTime agora = DataHoraServidor();
    for (const char *c : {"nfdtemi", "nfdtsai", "nfcadhorario"})
        dev.FieldByName(QString::fromLatin1(c)).SetAsDateTime(agora);
    dev.FieldByName(QStringLiteral("nfcadusuparcod")).SetValue(Variant(Sessao.CodigoUsuario));
    dev.FieldByName(PrefixoVenda + QStringLiteral("num"))
        .SetValue(venda.FieldByName(QStringLiteral("nfnum")).Value());
    dev.FieldByName(PrefixoVenda + QStringLiteral("serie"))
        .SetValue(venda.FieldByName(QStringLiteral("nfserie")).Value());
    // The link to the sale. VendaAtual returns this value, and every later check of what is left
    // starts from it.
    dev.FieldByName(PrefixoVenda + QStringLiteral("nfcod"))
        .SetValue(venda.FieldByName(QStringLiteral("nfcod")).Value());

    const QString numero = dev.FieldByName(PrefixoVenda + QStringLiteral("num")).AsString();
    const QString serie = dev.FieldByName(PrefixoVenda + QStringLiteral("serie")).AsString();
    const QString data = venda.FieldByName(QStringLiteral("nfdtemi"))
                             .AsDateTime()
                             .toString(QStringLiteral("dd/MM/yyyy"));
    const QString referencia = Referencia(cupom, numero, serie, data);
    // One line more; an empty memo takes it as its first line (no blank line before it).
    if (Mobs->Text().isEmpty())
        Mobs->SetText(referencia);
    else
        Mobs->Lines().Add(referencia);

    // From here to the end of the lots, inserts are allowed and the checks before each post are
    // skipped. Those checks reopen the sale's queries, which would break the loops that are
    // walking through them.
    carregando_ = false;
    // The scroll skips this for a row being inserted, so the sale is opened and indexed here,
    // before the first item needs it.
    AbreVenda(venda.FieldByName(QStringLiteral("nfcod")).Value());
    QueryNFIDev->DisableControls();
    QueryNfiLoteDev->DisableControls();
    // Its destructor turns the grids back on when the function is left, including when an aborted
    // quantity throws out of the loop.
    struct TReabilita
    {
        TFormDevNF *f;
        ~TReabilita()
        {
            f->QueryNFIDev->EnableControls();
            f->QueryNfiLoteDev->EnableControls();
        }
    } reabilita{this};
    TDataSet &itens = *QueryNFIV;
    TDataSet &item = *QueryNFIDev;
    // Found after AbreVenda, because the pairs point at fields of the query it reopens.
    const TParesCampos copiados = ParesCampos(item, itens, ColunasCopiadasItem);
    TField &cstVenda = itens.FieldByName(QStringLiteral("nficstcod"));
    TField &restanteVenda = itens.FieldByName(QStringLiteral("qtde_restante"));
    TField &cst = item.FieldByName(QStringLiteral("nficstcod"));
    TField &qtde = item.FieldByName(QStringLiteral("nfiqtde"));
    TField &pendente = item.FieldByName(QStringLiteral("nfiqtdedevolpend"));
    TField &reprocesso = item.FieldByName(QStringLiteral("nfiqtdedevolreprocesso"));
    TField &numeroItem = item.FieldByName(QStringLiteral("nfinfnum"));
    TField &serieItem = item.FieldByName(QStringLiteral("nfinfserie"));
    // The header's number and series are the same for all items, so they are read once outside the
    // loop.
    const Variant numeroDev = dev.FieldByName(QStringLiteral("nfnum")).Value();
    const Variant serieDev = dev.FieldByName(QStringLiteral("nfserie")).Value();
    for (itens.First(); !itens.Eof(); itens.Next()) {
        item.Append();
        Copia(copiados);
        numeroItem.SetValue(numeroDev);
        serieItem.SetValue(serieDev);
        const QString cstItem = cstVenda.AsString();
        // An item sold without a CST takes the form's default one.
        cst.SetAsString(cstItem.isEmpty() ? CSTPadrao : cstItem);
        CompletaItem(item, itens);
        // Nothing counts as damaged or for reprocessing until the clerk says so.
        pendente.SetValue(Variant(0));
        reprocesso.SetValue(Variant(0));
        if (total) {
            try {
                // Setting the quantity runs QueryNFIDevnfiqtdeValidate, which fills in the value
                // and the CFOP or aborts when there is no CFOP. In a partial return this happens
                // later, as the clerk types.
                qtde.SetValue(restanteVenda.Value());
            } catch (const EAbort &) {
                // The half-filled row is dropped before the abort goes on to AbreLancamento, so
                // the grid keeps only complete items.
                item.Cancel();
                throw;
            }
        }
        item.Post();
    }

    TDataSet &lotes = *QueryNFILoteV;
    TDataSet &lote = *QueryNfiLoteDev;
    // The rows of all items are added in one pass, so the filter on the current item is lifted
    // until the loop ends.
    QueryNfiLoteDev->SetFiltered(false);
    const TParesCampos copiadosLote =
        ParesCampos(lote, lotes,
                    std::vector<const char *>{"nfiloteprocod", "nfiloteuvecod", "nfiloteuvedes",
                                              "nfiloteuveun", "nfiloteuvemult", "nfilotepuvecod",
                                              "nfilotepuvedes", "nfilotepuveun", "nfilotepuvemult",
                                              "nfilotelotecod", "nfiloteuvenf"});
    TField &codigoLote = lote.FieldByName(QStringLiteral("nfilotenfcod"));
    TField &qtdeLote = lote.FieldByName(QStringLiteral("nfiloteqtde"));
    TField &restanteLote = lotes.FieldByName(QStringLiteral("qtde_restante"));
    // The lot's calculated columns depend only on its key: worked out once per row, when its
    // last value is set, not after every column copied.
    for (lotes.First(); !lotes.Eof(); lotes.Next()) {
        lote.SetAutoCalcFields(false);
        try {
            lote.Append();
            Copia(copiadosLote);
            if (total)
                codigoLote.SetValue(Variant(0));
        } catch (...) {
            // Puts the automatic calculation back before passing the error on, so a failed row
            // does not leave it off.
            lote.SetAutoCalcFields(true);
            throw;
        }
        // Switched on just before the last value of the row: that is the quantity in a total
        // return and the note's code otherwise.
        lote.SetAutoCalcFields(true);
        if (total)
            qtdeLote.SetValue(restanteLote.Value());
        else
            codigoLote.SetValue(Variant(0));
        lote.Post();
    }
    QueryNfiLoteDev->SetFiltered(true);
    // The rows are complete, so the clerk's checks and the lock on inserts apply again.
    carregando_ = true;
    QueryNFIDev->First();
    // Called directly so that the lot filter and box are right even if First caused no scroll, as
    // with a sale without items.
    QueryNFIDevAfterScroll(*QueryNFIDev);
    // The party's name beside its code (the new row's scroll came before the code was set):
    // the sale's own party comes with the sale; a coupon's party, the company, is read.
    EditPardes->SetText(
        cupom ? VarToStr(RetornaValorSQL(QStringLiteral("select pardes from par where "
                                                        "parcod=:0"),
                                         dev.FieldByName(QStringLiteral("nfparcod")).Value()))
              : venda.FieldByName(QStringLiteral("pardes")).AsString());
}

// ---------------------------------------------------------------- calculated fields

void TFormDevNF::CalculaItem(TDataSet &d)
{
    // Finds the item's row in the sale by product and packaging. With 0, for an item not in the
    // sale or a sale not open, the calculated columns are left as they are.
    const int linha =
        itensVenda_.value(QPair<int, int>(Inteiro(d, "nfiprocod"), Inteiro(d, "nfiuvecod")), 0);
    if (linha == 0 || !QueryNFIV->Active())
        return;
    // The row number is stored one too high, hence the minus one. The build may be walking through
    // this same query, so the scope has to leave its cursor where it was.
    TDataSetRowScope venda(*QueryNFIV, linha - 1);
    if (!venda.Valid())
        return;
    d.FieldByName(QStringLiteral("Des"))
        .SetValue(QueryNFIV->FieldByName(QStringLiteral("prodes")).Value());
    d.FieldByName(QStringLiteral("proref"))
        .SetValue(QueryNFIV->FieldByName(QStringLiteral("proref")).Value());
    d.FieldByName(QStringLiteral("qtde"))
        .SetValue(QueryNFIV->FieldByName(QStringLiteral("nfiqtde")).Value());
    d.FieldByName(QStringLiteral("qtde_restante"))
        .SetValue(QueryNFIV->FieldByName(QStringLiteral("qtde_restante")).Value());
    // The sale's unit price times the quantity to return: 2.50 for 4 units gives 10.00.
    // MostraTotalDevolucao adds up this column.
    d.FieldByName(QStringLiteral("preco"))
        .SetValue(Variant(Valor(*QueryNFIV, "nfivlunit") * Valor(d, "nfiqtde")));
}

void TFormDevNF::CalculaLote(TDataSet &d)
{
    // The same search as in CalculaItem, with the lot as a third part of the key.
    const int linha =
        lotesVenda_.value(ChaveLote(Inteiro(d, "nfiloteprocod"), Inteiro(d, "nfiloteuvecod"),
                                    Inteiro(d, "nfilotelotecod")),
                          0);
    if (linha == 0 || !QueryNFILoteV->Active())
        return;
    TDataSetRowScope venda(*QueryNFILoteV, linha - 1);
    if (!venda.Valid())
        return;
    d.FieldByName(QStringLiteral("qtde"))
        .SetValue(QueryNFILoteV->FieldByName(QStringLiteral("nfiloteqtde")).Value());
    d.FieldByName(QStringLiteral("lotedes"))
        .SetValue(QueryNFILoteV->FieldByName(QStringLiteral("lotedes")).Value());
    d.FieldByName(QStringLiteral("qtde_restante"))
        .SetValue(QueryNFILoteV->FieldByName(QStringLiteral("qtde_restante")).Value());
}

// ---------------------------------------------------------------- quantities and posts

double TFormDevNF::RestanteVenda(TDataSet &d, bool lote)
{
    // What is still returnable as the database holds it when the row is posted: the sale's
    // items and lots read again (one statement each), so a return another station saved
    // meanwhile counts.
    AbreVenda(VendaAtual());
    // Taken from the index only after AbreVenda, which has just rebuilt it.
    const int linha =
        lote ? lotesVenda_.value(ChaveLote(Inteiro(d, "nfiloteprocod"), Inteiro(d, "nfiloteuvecod"),
                                           Inteiro(d, "nfilotelotecod")),
                                 0)
             : itensVenda_.value(QPair<int, int>(Inteiro(d, "nfiprocod"), Inteiro(d, "nfiuvecod")),
                                 0);
    TQuery *venda = lote ? QueryNFILoteV : QueryNFIV;
    TDataSetRowScope escopo(*venda, linha - 1);
    // An item or lot not found in the sale has nothing left, so any positive quantity for it is
    // refused.
    if (linha == 0 || !escopo.Valid())
        return 0;
    const double restante = Valor(*venda, "qtde_restante");
    return restante;
}

// Runs whenever the quantity of an item is set, by the build or by the clerk, and derives the
// item's value and return CFOP from the sale. Without a CFOP the quantity is refused by an Abort.
void TFormDevNF::QueryNFIDevnfiqtdeValidate(TField &field)
{
    TDataSet &item = *field.DataSet();
    double precoUnit = 0;
    Variant cfop;
    if (!carregando_) {
        // Building: the sale's row read with the others (no operation chosen yet).
        const int linha = itensVenda_.value(
            QPair<int, int>(Inteiro(item, "nfiprocod"), Inteiro(item, "nfiuvecod")), 0);
        TDataSetRowScope venda(*QueryNFIV, linha - 1);
        if (linha > 0 && venda.Valid()) {
            precoUnit = Valor(*QueryNFIV, "nfivlunit");
            cfop = QueryNFIV->FieldByName(QStringLiteral("cfopdevol")).Value();
        }
    } else {
        // The clerk's quantity: the CFOP under the operation chosen now, one statement.
        TQuery q(&dbvux());
        // Follows the same order by nfiseq with limit 1 as the index does, so a product sold on
        // two lines gives the same price here as in the build.
        q.SQL().SetText(QStringLiteral("select p.prodes, vi.nfiqtde, vi.nfiqtde - "
                                       "coalesce(dev.devqtde, 0) as qtde_restante, p.proref, "
                                       "vi.nfivlunit, ") +
                        SQLCFOPDevolucao() +
                        QStringLiteral(" as cfopdevol from nf v join nfi vi on vi.nfinfcod = "
                                       "v.nfcod join pro p on p.procod = vi.nfiprocod") +
                        SQLJuncoesCFOP() + QStringLiteral("left join ") +
                        SQLDevolvidoItens(QStringLiteral(":venda")) +
                        QStringLiteral(" on dev.devprocod = vi.nfiprocod and dev.devuvecod = "
                                       "vi.nfiuvecod where v.nfcod = :venda and v.nfempparcod = "
                                       ":empresa and vi.nfiprocod = :produto and vi.nfiuvecod = "
                                       ":embalagem order by vi.nfiseq limit 1"));
        // Taken from the return being edited, so a change of operation counts from the next
        // quantity typed.
        const Variant operacao = QueryDev->FieldByName(QStringLiteral("nfopnfcod")).Value();
        q.ParamByName(QStringLiteral("op"))
            .SetValue(operacao.IsEmpty() ? Variant::Null() : operacao);
        q.ParamByName(QStringLiteral("venda")).SetValue(VendaAtual());
        q.ParamByName(QStringLiteral("empresa"))
            .SetValue(QueryDev->FieldByName(QStringLiteral("nfempparcod")).Value());
        q.ParamByName(QStringLiteral("produto"))
            .SetValue(item.FieldByName(QStringLiteral("nfiprocod")).Value());
        q.ParamByName(QStringLiteral("embalagem"))
            .SetValue(item.FieldByName(QStringLiteral("nfiuvecod")).Value());
        q.Open();
        if (!q.Eof()) {
            precoUnit = q.FieldByName(QStringLiteral("nfivlunit")).AsFloat();
            cfop = q.FieldByName(QStringLiteral("cfopdevol")).Value();
        }
    }
    // The columns below can be written only while the row is being edited or inserted.
    if (item.State() != dsInsert && item.State() != dsEdit)
        return;
    item.FieldByName(QStringLiteral("preco")).SetValue(Variant(precoUnit * field.AsFloat()));
    // A CFOP of 0 counts as missing. The old CFOP is cleared first, so the item does not keep one
    // that belonged to another operation. During a total build this Abort is what CarregaDevolucao
    // catches.
    if (cfop.IsNull() || cfop.IsEmpty() || cfop.AsInteger() == 0) {
        item.FieldByName(QStringLiteral("nficfopcod")).Clear();
        MostraMensagem(MensagemCFOPDevolucao(), MENS_INFORMACAO);
        Abort();
    }
    item.FieldByName(QStringLiteral("nficfopcod")).SetValue(cfop);
}

// Checks a clerk's item against a fresh reading of the sale. Skipped during the build, whose
// quantities come from the sale itself.
void TFormDevNF::QueryNFIDevBeforePost(TDataSet &d)
{
    if (!carregando_)
        return;
    const double qtde = Valor(d, "nfiqtde");
    const double restante = RestanteVenda(d, false);
    // All three conditions are worked out first and the first that fails is reported. With 6 left,
    // 4 to return and 5 damaged, the first rule passes and the second fails, since 5 is more than
    // 4.
    const struct
    {
        bool falha;
        const char *campo;
        QString texto;
    } regras[] = {
        {qtde > restante, "nfiqtde", TextoAcimaRestante},
        {Valor(d, "nfiqtdedevolpend") > qtde, "nfiqtdedevolpend", TextoPendente},
        {Valor(d, "nfiqtdedevolreprocesso") > qtde, "nfiqtdedevolreprocesso", TextoReprocesso},
    };
    // The exception carries the field at fault along with its message.
    for (const auto &r : regras)
        if (r.falha)
            throw TExcecaoDataSet(r.texto, true, &d.FieldByName(QString::fromLatin1(r.campo)));
}

// The counterpart for lots: the quantity against what the lot has left, then the damaged part
// against the quantity. Reaching the limit exactly is allowed.
void TFormDevNF::QueryNfiLoteDevBeforePost(TDataSet &d)
{
    if (!carregando_)
        return;
    const double qtde = Valor(d, "nfiloteqtde");
    if (qtde > RestanteVenda(d, true))
        throw TExcecaoDataSet(TextoLoteAcimaRestante, true,
                              &d.FieldByName(QStringLiteral("nfiloteqtde")));
    if (Valor(d, "nfiloteqtdedevolpend") > qtde)
        throw TExcecaoDataSet(QStringLiteral("A quantidade devolvida pendente não se pode ser "
                                             "maior que a quantidade devolvida."),
                              true, &d.FieldByName(QStringLiteral("nfiloteqtdedevolpend")));
}

// ---------------------------------------------------------------- lookups and the operation

void TFormDevNF::RetornaSQLLookup(QObject *sender, int tipo, QString &sql)
{
    // For tipo 1 the statement finds one reason by its code, for tipo 2 it lists them by
    // description. Any other tipo leaves the text as it came.
    if (sender == DBEditTDVNFCod || sender == bbTDVNF) {
        if (tipo == 1)
            sql = QStringLiteral("select tdvnf_descricao,tdvnf_penalidade from tdvnf where "
                                 "tdvnf_id =:0");
        else if (tipo == 2)
            sql = QStringLiteral("select tdvnf_id,tdvnf_descricao,tdvnf_penalidade from tdvnf "
                                 "where tdvnf_descricao like :0 order by tdvnf_descricao");
        return;
    }
    if (sender != DBEditOPNFCod && sender != bbOpnf)
        return;
    // The types and the status follow the sale's operation, read from the sale by its code
    // (bound through the statement, never written into it).
    const QString venda = QStringLiteral("(select so.%1 from nf sv join opnf so on so.opnfcod = "
                                         "sv.nfopnfcod where sv.nfcod = %2)");
    // Printed from an integer into the text. Without an open sale it is 0, the subselects find no
    // row and give NULL, and no operation is offered.
    const QString vendaCod =
        QString::number(QueryNFV->Active() && !QueryNFV->IsEmpty()
                            ? QueryNFV->FieldByName(QStringLiteral("nfcod")).AsInteger()
                            : 0);
    const QString tipoVenda = venda.arg(QStringLiteral("opnftopnfcod"), vendaCod);
    // The sale's type decides which return types fit: BO takes DB, DF and AR take SR, and any
    // other takes DC, DO, SR or RM. The single arg call fills both places marked %1.
    const QString tipos =
        QStringLiteral("(case when %1 = 'BO' then opnftopnfcod in ('DB') when %1 in "
                       "('DF','AR') then opnftopnfcod in ('SR') else opnftopnfcod in "
                       "('DC','DO','SR','RM') end)")
            .arg(tipoVenda);
    // The return's operation must have the same status as the sale's.
    const QString status =
        QStringLiteral("opnfsta = ") + venda.arg(QStringLiteral("opnfsta"), vendaCod);
    // The description shown is the name, a dash and the status. The listing's search uses this
    // same expression, so typed text can match the status as well as the name.
    const QString descricao = QStringLiteral("Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as "
                                             "varchar(2)) as varchar(254))");
    if (tipo == 1)
        sql = QStringLiteral("select ") + descricao +
              QStringLiteral(" as Descrição from opnf where (opnfcod = :0) and opnfsit <> 'I' and "
                             "(opnfnat = 'E') and ") +
              status + QStringLiteral(" and ") + tipos;
    else if (tipo == 2)
        sql = QStringLiteral("select opnfcod,") + descricao +
              QStringLiteral(" as Descrição from opnf where (opnfnat = 'E') and opnfsit <> 'I' "
                             "and ") +
              status + QStringLiteral(" and ") + tipos + QStringLiteral(" and (") + descricao +
              QStringLiteral(" like :0) order by Descrição");
}

// Opens the key, number and series for typing only under an operation of issue type 1 and while
// the return is being edited. The colour follows the lock, so the clerk sees which fields are
// open.
void TFormDevNF::LiberaChave(bool saida)
{
    bool liberada = Opnf.TipoEmissao == 1 && Editando();
    // Status G closes the fields only when the operation's edit is left. While the code is being
    // typed, and on a state change, the type alone decides.
    if (saida)
        liberada = liberada && Opnf.Status != QLatin1String("G");
    LabelChave->SetEnabled(liberada);
    const auto libera = [liberada](auto *e) {
        e->SetReadOnly(!liberada);
        e->SetColor(liberada ? clWindow : clBtnFace);
    };
    libera(EditChave);
    libera(DBEdit7);
    libera(DBEdit8);
}

// Keeps Opnf in step with each change of the code, before the value reaches the dataset. Only the
// digits count, so "0012" loads operation 12 and an empty text loads 0.
void TFormDevNF::DBEditOPNFCodChange(QObject *)
{
    CarregaOpnf(RemoveZerosEsquerda(ExtraiDigitos(DBEditOPNFCod->Text())).toInt(), Opnf);
    LiberaChave(false);
}

// Loads the operation again once the lookup has finished with the code, and this time applies the
// status rule too.
void TFormDevNF::DBEditOPNFCodExit(QObject *)
{
    CarregaOpnf(RemoveZerosEsquerda(ExtraiDigitos(DBEditOPNFCod->Text())).toInt(), Opnf);
    LiberaChave(true);
}

// Refuses a number and series already stored for the same company and party, by a message and an
// Abort.
void TFormDevNF::ValidarNF()
{
    // The series just typed has to reach the dataset first, or the search would use the old value.
    RegistraDigitado(QueryDev);
    if (ExisteRegistroSQL(
            QStringLiteral("select nfcod from nf where nfempparcod =:0 and nfnum "
                           "= :1 and nfserie =:2 and nfparcod =:3"),
            VarArrayOf({Variant(Sessao.CodigoEmpresa),
                        QueryDev->FieldByName(QStringLiteral("nfnum")).Value(),
                        QueryDev->FieldByName(QStringLiteral("nfserie")).Value(),
                        QueryDev->FieldByName(QStringLiteral("nfparcod")).Value()}))) {
        MostraMensagem(QStringLiteral("Nota fiscal já cadastrada."), MENS_INFORMACAO);
        Abort();
    }
}

// ---------------------------------------------------------------- showing a return

void TFormDevNF::QueryDevAfterScroll(TDataSet &d)
{
    // An empty or closed dataset takes the same path with code 0 and blank controls, so nothing of
    // the note shown before remains.
    const bool linha = d.Active() && !d.IsEmpty();
    const Variant nfcod = linha ? d.FieldByName(QStringLiteral("nfcod")).Value() : Variant(0);
    // While a return is being typed the edits belong to the clerk and the build, and there is no
    // stored row to load them from.
    if (!Editando()) {
        QString sqlOperacao;
        // The same statement the lookup uses for a code, so it depends on the note in QueryNFV.
        RetornaSQLLookup(DBEditOPNFCod, 1, sqlOperacao);
        CarregaControlesSQL(sqlOperacao,
                            linha ? d.FieldByName(QStringLiteral("nfopnfcod")).Value() : Variant(),
                            {EditOPNFDes});
        const Variant chave =
            linha ? VarArrayOf({d.FieldByName(QStringLiteral("nfnum")).Value(),
                                d.FieldByName(QStringLiteral("nfserie")).Value(),
                                d.FieldByName(QStringLiteral("nfparcod")).Value(),
                                d.FieldByName(QStringLiteral("nfempparcod")).Value()})
                  : Variant();
        // Reads the reason and, once more, the operation's name straight from the stored note,
        // without the lookup's limits on type and status. This covers an operation the lookup
        // would no longer offer.
        CarregaControlesSQL(
            QStringLiteral("select tdvnf_descricao, tdvnf_penalidade, opnfdes from nf left join "
                           "tdvnf on tdvnf_id = nfmotivdevolnfcod left join opnf on opnfcod = "
                           "nfopnfcod where nfnum = :0 and nfserie = :1 and nfparcod = :2 and "
                           "nfempparcod = :3"),
            chave, {EditTDVNFDes, EditTDVNFPenalidade, EditOPNFDes});
        Mobs->SetText(linha ? VarToStr(RetornaValorSQL(
                                  QStringLiteral("select nfobs from nf where nfnum=:0 and "
                                                 "nfserie=:1 and nfparcod=:2 and nfempparcod=:3"),
                                  chave))
                            : QString());
        EditPardes->SetText(linha ? VarToStr(RetornaValorSQL(
                                        QStringLiteral("select pardes from par where parcod=:0"),
                                        d.FieldByName(QStringLiteral("nfparcod")).Value()))
                                  : QString());
        obsCarregada_ = Mobs->Text();
        EditChave->SetText(VarToStr(
            RetornaValorSQL(QStringLiteral("select nfechave from nfe where nfenfcod=:0"), nfcod)));
    }
    // A new return's sale is opened by the build that follows.
    if (d.State() != dsInsert)
        AbreVenda(VendaAtual());
    // The sale comes first and the items after it, because their calculated columns are taken from
    // the sale's index.
    ReabreDev(QueryNFIDev, nfcod);
    ReabreDev(QueryNfiLoteDev, nfcod);
    ReabreDev(QueryNFE, nfcod);
    // Called by hand for a note without items, whose opening causes no scroll.
    QueryNFIDevAfterScroll(*QueryNFIDev);
    MostraTotalDevolucao(*QueryNFIDev);
}

// Ties the lots grid to the current item. The whole box is hidden when there are no items or the
// item has no lots.
void TFormDevNF::QueryNFIDevAfterScroll(TDataSet &d)
{
    if (!d.Active() || d.IsEmpty()) {
        GroupBoxNFILotes->setVisible(false);
        return;
    }
    const int produto = Inteiro(d, "nfiprocod");
    const int embalagem = Inteiro(d, "nfiuvecod");
    // Product 10 with packaging 2 gives "NFILOTEPROCOD =10 AND NFILOTEUVECOD =2". A code that is
    // not positive leaves the former filter in place.
    if (produto > 0 && embalagem > 0)
        QueryNfiLoteDev->SetFilter(
            QStringLiteral("NFILOTEPROCOD =%1 AND NFILOTEUVECOD =%2").arg(produto).arg(embalagem));
    GroupBoxNFILotes->setVisible(QueryNfiLoteDev->Active() && !QueryNfiLoteDev->IsEmpty());
}

// Adds up the value of all items and writes it in the third panel of the status bar; without items
// it shows zero.
void TFormDevNF::MostraTotalDevolucao(TDataSet &d)
{
    double total = 0;
    if (d.Active() && !d.IsEmpty()) {
        // The sum moves the cursor, so the clerk's row is marked and returned to, with the grid
        // frozen meanwhile.
        const TBookmark atual = d.GetBookmark();
        d.DisableControls();
        for (d.First(); !d.Eof(); d.Next())
            total += Valor(d, "preco");
        d.GotoBookmark(atual);
        d.EnableControls();
    }
    StatusBar1->Panels()[2].SetText(QStringLiteral("Total: ") +
                                    FormatFloat(QStringLiteral("#,##0.00"), total));
}

// Brings buttons, grids and fields in line with the state of the return. It runs on each state
// change of DsDev and once from FormShow.
void TFormDevNF::DsDevStateChange()
{
    AtualizaBotoesToolbarPermissoes(DsDev, this, incluir_, excluir_, alterar_);
    const bool editando = Editando();
    const bool comLinha = QueryDev->Active() && !QueryDev->IsEmpty();
    bbOpnf->SetEnabled(editando);
    bbTDVNF->SetEnabled(editando);
    tbImprimir->SetEnabled(!editando && comLinha);
    // Set after the general toolbar update and so has the last word: only a stored note, with a
    // code above 0, can be cancelled, and only with the permission.
    tbExcluir->SetEnabled(!editando && comLinha &&
                          QueryDev->FieldByName(QStringLiteral("nfcod")).AsInteger() > 0 &&
                          excluir_);
    for (TDBGrid *grid : {DBGridNFIDev, DBGridNfiLotes}) {
        // Outside editing the grid selects whole rows; while editing that option is removed so
        // that single cells can be entered.
        grid->SetReadOnly(!editando);
        grid->SetOptions(editando ? TDBGridOptions(grid->Options() & ~dgRowSelect)
                                  : TDBGridOptions(grid->Options() | dgRowSelect));
    }
    const TColor fixas = editando ? clWindow : clInfoBk;
    for (int i = 0; i < DBGridNFIDev->Columns().Count(); ++i) {
        TColumn *coluna = DBGridNFIDev->Columns()[i];
        // The product's columns and "Qt.Total", "Qt.Disp.p/Devol" are the sale's: never typed.
        coluna->SetReadOnly(i < 6);
        // The four columns that describe the product change colour with the state; the two
        // quantity columns after them are locked but keep theirs.
        if (i < 4)
            coluna->SetColor(fixas);
    }
    // The lot's code and name come from the sale, so they stay locked even while editing.
    for (int i = 0; i < 2; ++i) {
        TColumn *coluna = DBGridNfiLotes->Columns()[i];
        coluna->SetReadOnly(true);
        coluna->SetColor(fixas);
    }
    Mobs2->SetReadOnly(!editando);
    LiberaChave(false);
}

// The items need an operation, because their CFOP is derived from it. The page has already turned
// when this runs, so the form goes back to the first one before showing the message.
void TFormDevNF::PageControl1Change(QObject *)
{
    if (DBEditOPNFCod->Text().trimmed().isEmpty()) {
        PageControl1->SetActivePage(TabSheet1);
        MostraMensagem(QStringLiteral("Informe a Operação para prosseguir."), MENS_INFORMACAO);
    }
}

// Enter on the column of the quantity left posts the item, which runs the checks in
// QueryNFIDevBeforePost. The key itself is passed on unchanged.
void TFormDevNF::DBGridNFIDevKeyPress(QObject *, QChar &key)
{
    if (key != QChar(u'\r'))
        return;
    TColumn *coluna = DBGridNFIDev->Columns()[DBGridNFIDev->SelectedIndex()];
    if (coluna && coluna->FieldName() == QLatin1String("qtde_restante") && QueryNFIDev->EmEdicao())
        QueryNFIDev->Post();
}

// ---------------------------------------------------------------- commands

void TFormDevNF::tbGravarClick(QObject *)
{
    // Gathers the typed return into one structure, lets the service store it and shows the result.
    // An error at any step leaves through an exception, with the typed return still in the form
    // for another try.
    if (!Editando())
        return;
    // The typed values and the unsaved return as the service takes them.
    ConfirmaDigitacao();
    TDataSet &h = *QueryDev;
    TDevolucaoCliente d;
    d.Venda = VendaAtual().AsInteger();
    d.Operacao = h.FieldByName(QStringLiteral("nfopnfcod")).AsInteger();
    d.OperacaoDescricao = EditOPNFDes->Text();
    d.Motivo = h.FieldByName(QStringLiteral("nfmotivdevolnfcod")).AsInteger();
    d.Chave = EditChave->Text();
    d.Numero = h.FieldByName(QStringLiteral("nfnum")).AsInteger();
    d.Serie = h.FieldByName(QStringLiteral("nfserie")).AsString();
    // The program's text and the clerk's become one observation, with a space between them.
    d.Observacao = Mobs->Text() + QLatin1Char(' ') + Mobs2->Text();
    d.Titulo = PanelTitulo->Caption();
    // All rows are passed on, also those with quantity 0.
    PercorreDigitados(
        [&d](const TDataSet &i) {
            d.Itens.push_back({Inteiro(i, "nfiprocod"), Inteiro(i, "nfiuvecod"),
                               Valor(i, "nfiqtde"), Valor(i, "nfiqtdedevolpend"),
                               Valor(i, "nfiqtdedevolreprocesso")});
        },
        [&d](const TDataSet &l) {
            d.Lotes.push_back({Inteiro(l, "nfiloteprocod"), Inteiro(l, "nfiloteuvecod"),
                               Inteiro(l, "nfilotelotecod"), Valor(l, "nfiloteqtde"),
                               Valor(l, "nfiloteqtdedevolpend")});
        });

    // The bar goes from 0 to the returned items, one step per item written.
    int itensDevolvidos = 0;
    // Counts only items with a quantity above 0: with quantities 3, 0 and 1 the bar has two steps.
    for (const auto &i : d.Itens)
        itensDevolvidos += i.Qtde > 0 ? 1 : 0;
    pBImportar->SetMin(0);
    pBImportar->SetMax(itensDevolvidos);
    pBImportar->SetPosition(0);
    pBImportar->SetVisible(true);
    TDevolucaoGravada gravada;
    try {
        TAguardeEscopo aguarde;
        TServicoDevolucaoCliente servico;
        // The save runs in this same thread, so the event loop cannot draw the bar; repaint draws
        // it at once.
        servico.AoGravarItem = [this] {
            pBImportar->StepBy(1);
            pBImportar->repaint();
        };
        gravada = servico.Grava(d);
    } catch (...) {
        // The bar must not stay on screen after a failure; the error goes on to whoever shows it.
        pBImportar->SetVisible(false);
        throw;
    }
    pBImportar->SetVisible(false);
    // The stored return shown as a search shows it.
    MostraGravada(Variant(gravada.Nfcod), Variant(gravada.Nfcod));
}

// Hands each unsaved item and then each lot to the functions given. The items come in the grid's
// order, and both queries end past their last row.
void TFormDevNF::PercorreDigitados(const std::function<void(const TDataSet &)> &item,
                                   const std::function<void(const TDataSet &)> &lote)
{
    for (QueryNFIDev->First(); !QueryNFIDev->Eof(); QueryNFIDev->Next())
        item(*QueryNFIDev);
    // With the filter on, only the lots of the current item would be passed on and saved.
    QueryNfiLoteDev->SetFiltered(false);
    for (QueryNfiLoteDev->First(); !QueryNfiLoteDev->Eof(); QueryNfiLoteDev->Next())
        lote(*QueryNfiLoteDev);
    QueryNfiLoteDev->SetFiltered(true);
}

// Posts what is still being typed, items before lots, so the checks before each post run and the
// save sees the final values. A refused row throws and stops the save.
void TFormDevNF::ConfirmaDigitacao()
{
    for (TDataSet *d :
         {static_cast<TDataSet *>(QueryNFIDev), static_cast<TDataSet *>(QueryNfiLoteDev)})
        if (d->EmEdicao())
            d->Post();
    PageControl1->SetActivePage(TabSheet1);
    // A save started from a code edit may come before its exit handler, so the active control's
    // code is checked here.
    ValidaCodigoExistente(ActiveControl(), [this](QObject *s, int tipo, QString &texto) {
        RetornaSQLLookup(s, tipo, texto);
    });
}

// Throws away the unsaved rows and opens the stored note in their place. The rows were written by
// the service, so the cached copies must be dropped rather than applied.
void TFormDevNF::MostraGravada(const Variant &venda, const Variant &nfcod)
{
    for (TDataSet *c :
         {static_cast<TDataSet *>(QueryNFIDev), static_cast<TDataSet *>(QueryNfiLoteDev),
          static_cast<TDataSet *>(QueryNFE), static_cast<TDataSet *>(QueryDev)}) {
        // The details are cancelled before the header because cancelling the header runs
        // AfterCancel, which reopens them.
        if (c->EmEdicao())
            c->Cancel();
        c->CancelUpdates();
    }
    carregando_ = false;
    // The same order as in a search: the scroll of QueryDev needs QueryNFV already open.
    ReabreDev(QueryNFV, venda);
    ReabreDev(QueryDev, nfcod);
    obsCarregada_ = Mobs->Text();
    MostraTotalDevolucao(*QueryNFIDev);
}

// Cancels the note through the service; the row is not deleted from the screen. Each check returns
// before anything is changed, and the clerk is asked last, when the cancellation can go ahead.
void TFormDevNF::tbExcluirClick(QObject *)
{
    if (Editando() || !QueryDev->Active() || QueryDev->IsEmpty())
        return;
    const int nfcod = QueryDev->FieldByName(QStringLiteral("nfcod")).AsInteger();
    // The status is read from the database and not from the screen, because another station may
    // have cancelled the note since it was opened.
    if (RetornaValorSQL(QStringLiteral("select nfsta from nf where nfcod = :0 "), nfcod)
            .AsString() == QLatin1String("EX")) {
        MostraMensagem(QStringLiteral("Esta nota fical já está cancelada"), MENS_INFORMACAO);
        return;
    }
    const int venda = QueryDev->FieldByName(QStringLiteral("nfdevolnfcod")).AsInteger();
    // The credited amount when there is one, otherwise the note's value plus other expenses: 100
    // and 5 give 105.
    const Variant creditado = RetornaValorSQL(
        QStringLiteral("select coalesce(nfvldevolcreditado, nfvl + coalesce(nfvloutrasdesp, 0)) "
                       "from nf where nfcod = :0"),
        nfcod);
    // Checked only for a return tied to a sale; a refusal ends the command.
    if (venda > 0 && !ValidaCreditoDevolucaoNF(venda, creditado.AsFloat()))
        return;
    if (MostraMensagem(QStringLiteral("Deseja realmente cancelar esta nota fiscal?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    {
        // The waiting notice lasts for this inner block only, so it is gone before the message
        // below appears.
        TAguardeEscopo aguarde;
        if (!TServicoDevolucaoCliente().Cancela(nfcod))
            return;
    }
    MostraMensagem(QStringLiteral("Nota Fiscal cancelada."), MENS_INFORMACAO);
    // Set by hand because the dataset's state has not changed, so DsDevStateChange does not run.
    tbImprimir->SetEnabled(true);
    tbExcluir->SetEnabled(false);
    Mobs2->SetReadOnly(true);
}

// Sends the current note to the print manager. Without a stored note the code is 0 and only the
// warning is shown.
void TFormDevNF::tbImprimirClick(QObject *)
{
    const int nfcod = QueryDev->Active() && !QueryDev->IsEmpty()
                          ? QueryDev->FieldByName(QStringLiteral("nfcod")).AsInteger()
                          : 0;
    if (nfcod < 1) {
        MostraMensagem(QStringLiteral("Selecione pelo menos uma nota!"), MENS_ADVERTENCIA);
        return;
    }
    // The code travels as text: note 15 is passed as "P_NFCOD=15".
    AbreGerenciadorImpressao(QStringLiteral("NF_DEVOLUCAO_CLI"),
                             QStringLiteral("P_NFCOD=") + QString::number(nfcod));
}
