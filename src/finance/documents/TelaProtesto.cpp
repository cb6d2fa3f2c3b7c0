/*
 * Lays out the filter box, the marking grid and the status line of a protest screen, and runs the
 * list the filters select. MontaTelaProtesto has to come first, because FormCreate,
 * AplicaFiltroProtesto and AbreLista all use controls it creates. A search then goes from the
 * controls through AplicaFiltroProtesto into a TFiltroSelecao, and from there through AbreLista
 * into QueryDoc. The marked sum lives in total_, which is refreshed by the grid's
 * OnTotaisAlterados event and by DefineMarca, zeroed by AbreLista and printed by MostraTotal.
 */
#include "finance/documents/TelaProtesto.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/grids/GridCustomizado.h"
#include "core/grids/PainelGRID.h"
#include "core/listings/CriadorLookup.h"
#include "finance/receivables/FiltroSelecao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "products/CamposCadastroProduto.h"

#include <QGridLayout>
#include <QVBoxLayout>

// Keeps a reference to `colunas`, not a copy, so the list must outlive the form; a temporary
// passed here would leave colunas_ dangling. The controls remain null until MontaTelaProtesto
// runs.
TTelaProtesto::TTelaProtesto(QWidget *parent, const QList<TColunaGradeBaixa> &colunas)
    : TFormBase(parent), colunas_(colunas)
{
    SetKeyPreview(true);
    resize(1100, 680);
}

void TTelaProtesto::MontaTelaProtesto(
    const QString &gravar, bool gravarPrimeiro, const char *devedor, const QString &grade,
    const QString &total, const std::function<void(TLayoutFiltros &, QGridLayout *)> &proprios)
{
    ToolBar1 = CriaBarraBotoes(this);
    const auto selecionar = [this] {
        tbSelecionar =
            AdicionaBotao(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("&Selecionar"),
                          QStringLiteral("Selecionar"), 7);
    };
    if (!gravarPrimeiro)
        selecionar();
    tbGravar =
        AdicionaBotao(ToolBar1, QStringLiteral("tbGravar"), gravar, QStringLiteral("Gravar"), 1);
    if (gravarPrimeiro)
        selecionar();
    // There is nothing to save until a list has rows; AbreLista and the AfterScroll handler below
    // enable the button.
    tbGravar->setEnabled(false);

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(2, 2, 2, 2);
    GroupBoxFiltro = new TGroupBox(QStringLiteral("Filtro"), Cliente());
    GroupBoxFiltro->SetName(QStringLiteral("GroupBoxFiltro"));
    auto *g = new QGridLayout(GroupBoxFiltro);
    TLayoutFiltros l(GroupBoxFiltro, g);
    EditDoc = l.Edit(0, 0, "EditDoc", "Documento");
    EditNF = l.Edit(0, 2, "EditNF", "Nota Fiscal");
    l.Codigo(1, 0, "Tipo de cobrança", "EditTCCod", EditTCCod, "EditTCDes", EditTCDes, "bbTC",
             bbTC);
    EditTCCod->SetMaxLength(3);
    bbTC->SetHint(QStringLiteral("Listagem de Tipos de Cobrança"));
    l.Codigo(2, 0, devedor, "EditDev", EditDev, "EditDevDes", EditDevDes, "bbDev", bbDev);
    bbDev->SetHint(QStringLiteral("Listagem de Regionais"));
    GroupBoxVenc = new TGroupBox(QStringLiteral("Vencimento"), GroupBoxFiltro);
    GroupBoxVenc->SetName(QStringLiteral("GroupBoxVenc"));
    auto *gv = new QGridLayout(GroupBoxVenc);
    TLayoutFiltros lv(GroupBoxVenc, gv);
    DTPVenc1 = lv.Data(0, 0, "DTPVenc1", "De");
    DTPVenc2 = lv.Data(0, 2, "DTPVenc2", "Até");
    CheckQData = lv.Check(1, 0, "CheckQData", "Qualquer Data");
    ComboData = lv.Combo(1, 2, "ComboData", "Data",
                         {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Vencimento")});
    // Starts on the due date. AplicaFiltroProtesto reads this index, with 0 as the launch date, so
    // the two captions cannot change places without changing it too.
    ComboData->SetItemIndex(1);
    // The group takes rows 0 to 2 of column 6, beside the three filter rows, which leaves row 3
    // free for the controls `proprios` adds.
    g->addWidget(GroupBoxVenc, 0, 6, 3, 1);
    if (proprios)
        proprios(l, g);
    g->setColumnStretch(5, 1);
    v->addWidget(GroupBoxFiltro);

    CriaListaDocumentos(this, "QueryDoc", "DsDoc", QueryDoc, DsDoc);
    QueryDoc->AfterScroll = [this](TDataSet &d) {
        tbGravar->setEnabled(d.Active() && !d.IsEmpty());
    };
    GroupBoxGrade = new TGroupBox(grade, Cliente());
    GroupBoxGrade->SetName(QStringLiteral("GroupBoxGrade"));
    auto *gg = new QVBoxLayout(GroupBoxGrade);
    GradeDoc =
        CriaGradeMarcacao(GroupBoxGrade, DsDoc, colunas_, QStringLiteral("Busca de Documentos"),
                          QStringLiteral("Documento não encontrado."), DBGrid1);
    DBGrid1->OnDblClick = [this](QObject *s) { DBGrid1DblClick(s); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
    // The total is replaced, not added to, so a repeated event cannot count a row twice. The
    // "docv" sum exists because AbreLista registers that field with the grid.
    GradeDoc->OnTotaisAlterados = [this](const TCatalogoCampo &totais) {
        total_ = totais.Total(QStringLiteral("docv"));
        MostraTotal();
    };
    gg->addWidget(DBGrid1, 1);
    v->addWidget(GroupBoxGrade, 1);
    ModoGradeLinhas(DBGrid1, false);
    rotuloTotal_ = total;
    StatusBar1->Panels()[0].SetWidth(200);
    MostraTotal();
}

void TTelaProtesto::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    // In each lookup the first query finds the description of a typed code, and the second lists
    // the choices by description.
    TCriadorLookup::Create(
        EditTCCod, {EditTCDes}, bbTC,
        ConsultasLookup(QStringLiteral("select tcdes from tc where tccod=:0"),
                        QStringLiteral("select tccod,tcdes from tc where tcdes like :0 order by "
                                       "tcdes")));
    TCriadorLookup::Create(
        EditDev, {EditDevDes}, bbDev,
        ConsultasLookup(QStringLiteral("select pardes as Descrição from par where parcod=:0"),
                        QStringLiteral("select parcod as Código,pardes as Razão, parfan as "
                                       "Fantasia, parcnpjcpf as CNPJCPF from par where pardes "
                                       "like :0 order by Razão;")));
    EditDevDes->SetCharCase(ecUpperCase);
}

// With "Qualquer Data" checked no period is added, whatever the two pickers hold. Otherwise index
// 0 filters on the launch date and any other index, even no selection, on the due date.
void TTelaProtesto::AplicaFiltroProtesto(TFiltroSelecao &filtro) const
{
    if (!CheckQData->Checked())
        filtro.Periodo(ComboData->ItemIndex() == 0 ? QStringLiteral("doc.docdlan")
                                                   : QStringLiteral("doc.docdvenc"),
                       DTPVenc1->Date(), DTPVenc2->Date());
    filtro.Codigo(QStringLiteral("doc.doctccod"), EditTCCod->Text());
    filtro.Codigo(QStringLiteral("doc.docdevparcod"), EditDev->Text());
    filtro.Contem(QStringLiteral("doc.docnum"), EditDoc->Text());
    filtro.Contem(QStringLiteral("cast(doc.doc_notafiscal as varchar(254))"), EditNF->Text());
}

// The order matters: the parameters belong to the new SQL text, and the labels, formats and total
// need the fields of the opened query. The SQL should deliver its rows unmarked, because the total
// starts at 0 without looking at them.
void TTelaProtesto::AbreLista(const QString &sql, const TFiltroSelecao &filtro)
{
    if (TColumn *marca = DBGrid1->Columns().Items(0))
        marca->Title().SetCaption(QStringLiteral(" "));
    QueryDoc->Close();
    QueryDoc->SQL().SetText(sql);
    filtro.AplicaParametros(*QueryDoc);
    AbreTabela(*QueryDoc);
    RotulaCamposBaixa(*QueryDoc, colunas_);
    // FindField lets a list come without one of these columns, but docv is still required by the
    // FieldByName call that registers the total.
    for (const char *campo : {"docv", "doc_valor_protesto"})
        if (TField *f = QueryDoc->FindField(QString::fromLatin1(campo)))
            f->SetDisplayFormat(QStringLiteral("#,##0.00"));
    GradeDoc->AdicionarTotal(QueryDoc->FieldByName(QStringLiteral("docv")), 0);
    GradeDoc->ZerarTotais();
    total_ = 0;
    MostraTotal();
    QueryDoc->First();
    // Set here as well as in AfterScroll, so the button is right for an empty list whatever scroll
    // events the opening raised.
    tbGravar->setEnabled(!QueryDoc->IsEmpty());
    ConfiguraGrade();
}

void TTelaProtesto::ConfiguraGrade()
{
    const bool comLinhas = QueryDoc->Active() && !QueryDoc->IsEmpty();
    ConfiguraGradeMarcacao(DBGrid1, colunas_, comLinhas);
    DBGrid1->SetSelectedIndex(0);
}

void TTelaProtesto::MostraTotal()
{
    StatusBar1->Panels()[0].SetText(rotuloTotal_);
    // The mask asks for at least two integer digits: 0 shows 00 before its decimals, and 5 shows
    // 05.
    StatusBar1->Panels()[1].SetText(FormatFloat(QStringLiteral("##,#00.00"), total_));
}

// The caller must already have the row in edit, since this only writes the field.
void TTelaProtesto::DefineMarca(bool marcado)
{
    TField &marca = QueryDoc->FieldByName(QStringLiteral("check"));
    // Leaves a row that already has the wanted mark alone, or its docv would be summed twice:
    // marking a title of 100 two times adds 100, not 200. Anything other than "X" counts as
    // unmarked.
    if ((marca.AsString() == QStringLiteral("X")) == marcado)
        return;
    marca.SetAsString(marcado ? QStringLiteral("X") : QStringLiteral(" "));
    if (marcado)
        GradeDoc->Totais().SomaRegistro();
    else
        GradeDoc->Totais().SubtraiRegistro();
    // Read back from the grid's own totals, so marks set by code and marks made by the user end in
    // the same figure.
    total_ = TCatalogoCampo(GradeDoc->Totais()).Total(QStringLiteral("docv"));
    MostraTotal();
}

void TTelaProtesto::DBGrid1DblClick(QObject *)
{
    // Without a current row there is no mark to invert.
    if (QueryDoc->Active() && !QueryDoc->IsEmpty())
        GradeDoc->InverterMarcacao();
}

void TTelaProtesto::DBGrid1TitleClick(TColumn *coluna)
{
    CliqueTituloMarcacao(*GradeDoc, coluna);
}
