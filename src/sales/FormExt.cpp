#include "sales/FormExt.h"

#include "core/data/Conexao.h"
#include "core/forms/BarraBotoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <tuple>
#include <utility>

QPointer<TFormExt> FormExt;

namespace {

TDataSource *Fonte(QObject *dono, TQuery *q)
{
    auto *ds = new TDataSource(dono);
    ds->SetDataSet(q);
    return ds;
}

TDBGrid *Grade(QWidget *pai, const QString &nome, TDataSource *fonte)
{
    auto *g = new TDBGrid(pai);
    g->SetName(nome);
    g->SetDataSource(fonte);
    g->SetReadOnly(true);
    return g;
}

} // namespace

TFormExt::TFormExt(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormExt"));
    SetCaption(QStringLiteral("Análise do Cliente"));
    resize(900, 560);

    QueryExt = new TQuery(&dbvux(), this);
    QueryExt->setObjectName(QStringLiteral("QueryExt"));
    QueryExt->SQL().SetText(QStringLiteral(
        "select parcod, pardes, clidpcomp, cliducomp,\n"
        " (select max(nfvl) from nf join opnf on opnfcod = nfopnfcod where nfparcod = parcod and "
        "opnftopnfcod = 'VE' and nfsta <> 'EX') as maior_compra,\n"
        " (select max(cast(d2.docdpag as date) - d2.docdvenco) from doc d2 where d2.docdevparcod = "
        "parcod and d2.docsta <> 'EX') as maior_atraso,\n"
        " (select sum(d3.docv) from doc d3 where d3.docdevparcod = parcod and d3.docdpag is null "
        "and cast(d3.docdvenc as date) <= current_date and d3.docsta <> 'EX') as vencido,\n"
        " clibloq, clibloqobs, docdvenc, cast(docdlan as date) as docdlan, cart_descricao, "
        "docsta, tctdoc, docv,\n"
        " case when current_date - cast(docdvenc as date) > 0 then current_date - cast(docdvenc "
        "as date) else 0 end as "
        "atraso,\n"
        " f_calc_juros(docempparcod,docdvenc,docv,'J') as juros,\n"
        " f_calc_juros(docempparcod,docdvenc,docv,'M') as montante,\n"
        " docbancod, docag, doccc\n"
        "from doc join par on parcod = docdevparcod join cli on cliparcod = docdevparcod\n"
        "join tc on tccod = doctccod left join carteiras on cart_codigo = doc_cart_codigo\n"
        "where docdevparcod = :0 and docsta in ('AN','LA','DD','DR','RE','EP','PT')\n"
        "order by docdvenc"));
    DsExt = Fonte(this, QueryExt);
    QueryNF = new TQuery(&dbvux(), this);
    QueryNF->setObjectName(QStringLiteral("QueryNF"));
    QueryNF->SQL().SetText(QStringLiteral(
        "select  nfcod,nfempparcod,parcod,pardes,nfdtemi,nfnum,nfserie,nfvl,nfsta,nfopnfcod,"
        "opnfdes,opnftopnfcod\nfrom nf join opnf on opnfcod = nfopnfcod join par on parcod = "
        "nfparcod\n"
        "where nfparcod=:0\norder by nfdtemi desc"));
    DsNF = Fonte(this, QueryNF);
    QueryNFI = new TQuery(&dbvux(), this);
    QueryNFI->setObjectName(QStringLiteral("QueryNFI"));
    QueryNFI->SQL().SetText(QStringLiteral(
        "select procod, prodes, uveun as nfiuveun, nfiqtde, (nfivl/nullif(nfiqtde,0)) as v_un, "
        "nfivl\nfrom nfi join pro on procod = nfiprocod left join uve on uvecod = nfiuvecod\n"
        "where nfinfcod=:0 order by nfiseq"));
    DsNFI = Fonte(this, QueryNFI);
    QueryNF->AfterScroll = {this, [this](TDataSet &) { QueryNFAfterScroll(); }};

    auto *v = new QVBoxLayout(this);
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("ANÁLISE DO CLIENTE"));
    v->addWidget(PanelTitulo);
    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    tsExtrato = new TTabSheet(PageControl1);
    tsExtrato->SetName(QStringLiteral("tsExtrato"));
    tsExtrato->SetCaption(QStringLiteral("Extrato Financeiro"));
    tsHistorico = new TTabSheet(PageControl1);
    tsHistorico->SetName(QStringLiteral("tsHistorico"));
    tsHistorico->SetCaption(QStringLiteral("Histórico de Compras"));
    v->addWidget(PageControl1, 1);

    auto *g = new QGridLayout(tsExtrato);
    int i = 0;
    for (auto [membro, nome, texto] :
         std::initializer_list<std::tuple<TEdit **, const char *, const char *>>{
             {&EditCodigo, "EditCodigo", "Código"},
             {&EditCliente, "EditCliente", "Cliente"},
             {&EditPrimCompra, "EditPrimCompra", "Prim.Compra"},
             {&EditUltCompra, "EditUltCompra", "Ult.Compra"},
             {&EditMaiorCompra, "EditMaiorCompra", "Maior.Compra"},
             {&EditMaiorAtraso, "EditMaiorAtraso", "Maior.Atraso"},
             {&EditVencido, "EditVencido", "Vencido"},
             {&EditBloq, "EditBloq", "Bloq"},
             {&EditObsBloq, "EditObsBloq", "Obs.Bloq"}}) {
        *membro = new TEdit(tsExtrato);
        (*membro)->SetName(QString::fromLatin1(nome));
        (*membro)->SetReadOnly(true);
        g->addWidget(new TLabel(QString::fromUtf8(texto), tsExtrato), i / 3, (i % 3) * 2);
        g->addWidget(*membro, i / 3, (i % 3) * 2 + 1);
        ++i;
    }
    g->addWidget(new TLabel(QStringLiteral("Títulos Abertos"), tsExtrato), 3, 0, 1, 6);
    DBGridTitulos = Grade(tsExtrato, QStringLiteral("DBGridTitulos"), DsExt);
    g->addWidget(DBGridTitulos, 4, 0, 1, 6);
    g->setRowStretch(4, 1);
    auto *h = new QVBoxLayout(tsHistorico);
    h->addWidget(new TLabel(QStringLiteral("Notas Fiscais"), tsHistorico));
    DBGridNF = Grade(tsHistorico, QStringLiteral("DBGridNF"), DsNF);
    h->addWidget(DBGridNF, 1);
    DBGridNFI = Grade(tsHistorico, QStringLiteral("DBGridNFI"), DsNFI);
    h->addWidget(DBGridNFI, 1);

    OnClose = [this](QObject *, TCloseAction &) {
        QueryExt->Close();
        QueryNF->Close();
        QueryNFI->Close();
    };
}

TFormExt::~TFormExt() = default;

void TFormExt::AbrirExtrato(int parcod)
{
    QueryExt->Close();
    QueryExt->Params()[0].SetAsInteger(parcod);
    QueryExt->Open();
    MostraResumo();
    QueryNF->Close();
    QueryNF->Params()[0].SetAsInteger(parcod);
    QueryNF->Open();
    if (QueryNF->IsEmpty())
        QueryNFAfterScroll();
}

void TFormExt::MostraResumo()
{
    const bool tem = !QueryExt->IsEmpty();
    const std::pair<TEdit *, const char *> mapa[] = {{EditCodigo, "parcod"},
                                                     {EditCliente, "pardes"},
                                                     {EditPrimCompra, "clidpcomp"},
                                                     {EditUltCompra, "cliducomp"},
                                                     {EditMaiorCompra, "maior_compra"},
                                                     {EditMaiorAtraso, "maior_atraso"},
                                                     {EditVencido, "vencido"},
                                                     {EditBloq, "clibloq"},
                                                     {EditObsBloq, "clibloqobs"}};
    for (const auto &[edit, coluna] : mapa)
        edit->SetText(tem ? QueryExt->FieldByName(QString::fromLatin1(coluna)).DisplayText()
                          : QString());
}

void TFormExt::QueryNFAfterScroll()
{
    QueryNFI->Close();
    const bool tem = QueryNF->Active() && !QueryNF->IsEmpty();
    // The invoice's own key stands for its client, number, series and company.
    QueryNFI->Params()[0].SetAsInteger(
        tem ? QueryNF->FieldByName(QStringLiteral("nfcod")).AsInteger() : 0);
    QueryNFI->Open();
}

void TFormExt::MostraAnalise(int parcod)
{
    FormExt = CreateForm<TFormExt>();
    FormExt->AbrirExtrato(parcod);
    FormExt->ShowModal();
    if (FormExt)
        delete FormExt.data();
}
