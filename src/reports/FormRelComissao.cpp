/*
 * Builds a commission screen with two pages, filters on the first and two linked grids on the
 * second, and asks for the matching printed reports. Selecionar copies the period and company into
 * de_, ate_ and empresa_, then opens the summary query through Abre. The summary's scroll event
 * leads to SelecionarDoc, which reopens the invoice query for the current representative with
 * those same stored values. The stored values must therefore be set before either query is opened.
 * Both queries share Abre, so their statements must take their four parameters in the same order.
 */
#include "reports/FormRelComissao.h"

#include "core/data/Conexao.h"
#include "core/forms/FormMens.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RadioGroup.h"
#include "reports/ComissaoVendedor.h"
#include "reports/FormRelVenda.h"
#include "shell/Login.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

// QPointer turns null by itself when the form is destroyed, so a test of this handle tells whether
// the form still exists.
QPointer<TFormRelComissao> FormRelComissao;

namespace {

// Amounts show two decimals and rates four: 2.5 as an amount ends in 50, as a rate in 5000.
const QString kFormatoValor = QStringLiteral("#,##0.00");
const QString kFormatoPercentual = QStringLiteral("#,##0.0000");

// Returns the query and hands back its data source through fonte. The query is left closed with
// its parameters unset; Abre fills them later.
TQuery *ConsultaComissao(QObject *dono, const QString &nome, const QString &sql,
                         TDataSource *&fonte)
{
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(nome);
    q->SQL().SetText(sql);
    fonte = new TDataSource(dono);
    fonte->SetDataSet(q);
    return q;
}

// The fields shown as values and as rates.
void FormataComissao(TQuery &q, std::initializer_list<const char *> valores,
                     std::initializer_list<const char *> percentuais)
{
    // The type of the list is deduced from the first entry, which is why std::pair is spelled
    // there and the second entry can be a bare pair of braces. The fields are added by hand so
    // that their format is in place before the query is opened.
    for (const auto &[campos, formato] :
         {std::pair{valores, kFormatoValor}, {percentuais, kFormatoPercentual}})
        for (const char *c : campos)
            q.AddField(QString::fromLatin1(c), ftFloat).SetDisplayFormat(formato);
}

// Columns appear in the order of the list, and callers address them by that position afterwards.
// Titles are read as UTF-8 because they carry accents; field names are plain ASCII, so Latin-1 is
// enough.
TDBGrid *GradeComissao(QWidget *pai, const QString &nome, TDataSource *fonte,
                       std::initializer_list<std::pair<const char *, const char *>> colunas)
{
    auto *g = new TDBGrid(pai);
    g->SetName(nome);
    g->SetDataSource(fonte);
    g->SetReadOnly(true);
    for (const auto &[campo, titulo] : colunas) {
        TColumn *c = g->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QString::fromUtf8(titulo));
    }
    return g;
}

} // namespace

// The queries are built before the grids because GradeComissao needs the data sources that
// ConsultaComissao fills in.
TFormRelComissao::TFormRelComissao(QWidget *parent)
    : TFormRelBase(parent, QStringLiteral("FormRelComissao"),
                   QStringLiteral("Relatório de Comissão por RCA"),
                   QStringLiteral("RELATÓRIO DE COMISSÃO POR RCA"))
{
    Periodo = GrupoData(QStringLiteral("Período"), QString(), {}, QString(), false);
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa);
    EditSup =
        Codigo(QStringLiteral("Supervisor"), QStringLiteral("EditSup"), TLookupRel::Supervisor);

    QueryComissao =
        ConsultaComissao(this, QStringLiteral("QueryComissao"), SQLComissaoVendedor(), DsComissao);
    FormataComissao(*QueryComissao,
                    {"vl_fat", "vl_com_fat", "vl_dc", "vl_com_dc", "vl_vale", "vl_com_pag",
                     "t_vl_fat", "t_vl_com_fat", "t_vl_dc", "t_vl_com_dc", "t_vl_vale",
                     "t_vl_com_pag"},
                    {"perc_com_fat", "perc_com_dc", "t_perc_com_fat", "t_perc_com_dc"});
    // This event is what fills the invoice grid: Selecionar itself makes no call to SelecionarDoc.
    QueryComissao->AfterScroll = {this, [this](TDataSet &) { QueryComissaoAfterScroll(); }};
    QueryComissaoDoc = ConsultaComissao(this, QStringLiteral("QueryComissaoDoc"),
                                        SQLComissaoVendedorDoc(), DsComissaoDoc);
    FormataComissao(*QueryComissaoDoc, {"vl", "vl_com"}, {"perc_com"});

    // The base's filters go to the first page; the grids, the format and the print buttons to
    // the second.
    auto *layout = static_cast<QVBoxLayout *>(Cliente()->layout());
    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    tsFiltros = new TTabSheet(PageControl1);
    tsFiltros->SetName(QStringLiteral("tsFiltros"));
    tsFiltros->SetCaption(QStringLiteral("Filtros"));
    tsComissao = new TTabSheet(PageControl1);
    tsComissao->SetName(QStringLiteral("tsComissao"));
    tsComissao->SetCaption(QStringLiteral("Comissão"));
    // Position 0 puts the pages above what the base layout already holds, and the stretch of 100
    // gives them nearly all the spare height.
    layout->insertWidget(0, PageControl1, 100);

    auto *filtros = new QVBoxLayout(tsFiltros);
    // A widget belongs to one layout at a time, so the group leaves the base's layout before
    // joining that of the page.
    layout->removeWidget(GroupBoxFiltros);
    filtros->addWidget(GroupBoxFiltros);
    bbSelecionar = new TBitBtn(QStringLiteral("&Selecionar"), tsFiltros);
    bbSelecionar->setObjectName(QStringLiteral("bbSelecionar"));
    bbSelecionar->OnClick = {this, [this](QObject *s) { bbSelecionarClick(s); }};
    filtros->addWidget(bbSelecionar, 0, Qt::AlignRight);
    filtros->addStretch(1);

    auto *comissao = new QVBoxLayout(tsComissao);
    DBGridComissao = GradeComissao(tsComissao, QStringLiteral("DBGridComissao"), DsComissao,
                                   {{"fat_rca_fan", "RCA"},
                                    {"vl_fat", "Vl.Faturado"},
                                    {"perc_com_fat", "%Comissão"},
                                    {"vl_com_fat", "Vl.Comissão"},
                                    {"vl_dc", "Vl.Devolução"},
                                    {"perc_com_dc", "%Comissão"},
                                    {"vl_com_dc", "Vl.Comissão"},
                                    {"fat_penalidade_dc", "%Penalidade"},
                                    {"vl_vale", "Vale"},
                                    {"vl_com_pag", "Vl.Com.Pag"}});
    // Column 0 is "RCA", the representative's name; moving it in the list above means changing
    // this index.
    DBGridComissao->Columns().Items(0)->SetWidth(220);
    comissao->addWidget(DBGridComissao, 1);
    LabelTotais = new TLabel(QString(), tsComissao);
    LabelTotais->SetName(QStringLiteral("LabelTotais"));
    comissao->addWidget(LabelTotais);
    DBGridComissaoDoc =
        GradeComissao(tsComissao, QStringLiteral("DBGridComissaoDoc"), DsComissaoDoc,
                      {{"fat_nf_num", "N.Fiscal"},
                       {"dtemi", "Dt.Emissão"},
                       {"fat_par_cod", "Cód"},
                       {"fat_par_despadrao", "Cliente"},
                       {"qt_itens", "Qt.Itens"},
                       {"natureza", "Natureza"},
                       {"vl", "Valor"},
                       {"perc_com", "%Comissão"},
                       {"fat_penalidade_dc", "%Penalidade"},
                       {"vl_com", "Vl.Comissão"}});
    // Counted from 0, column 3 is "Cliente".
    DBGridComissaoDoc->Columns().Items(3)->SetWidth(220);
    comissao->addWidget(DBGridComissaoDoc, 1);
    auto *rodape = new QHBoxLayout;
    layout->removeWidget(rgFormato);
    layout->removeWidget(bbImprimir);
    // rodape has no parent widget until addLayout below, so adding to it would not yet move these
    // two onto the page; they get their new parent here.
    rgFormato->setParent(tsComissao);
    bbImprimir->setParent(tsComissao);
    rodape->addWidget(rgFormato, 1);
    rodape->addWidget(bbImprimir, 0, Qt::AlignBottom);
    comissao->addLayout(rodape);
    bbImprimirDoc = Botao(QStringLiteral("bbImprimirDoc"), QStringLiteral("&Imprimir Det."));
    bbImprimirDoc->OnClick = {this, [this](QObject *s) { bbImprimirDocClick(s); }};
}

TFormRelComissao::~TFormRelComissao() = default;

// Each showing of the form returns to the filters page, whichever page was left open.
void TFormRelComissao::FormShow(QObject *sender)
{
    TFormRelBase::FormShow(sender);
    PageControl1->SetActivePage(tsFiltros);
}

// The page changes after the queries have run, and also when the selection finds no row.
void TFormRelComissao::bbSelecionarClick(QObject *)
{
    Selecionar();
    PageControl1->SetActivePage(tsComissao);
}

// The order matters: the filters are stored first because Abre reads them, and the totals come
// last because they need the opened summary.
void TFormRelComissao::Selecionar()
{
    // Keeps invoices of the previous selection from staying under a new summary, above all one
    // that comes back empty.
    QueryComissaoDoc->Close();
    // The invoices below follow the filters of this selection, whatever is typed afterwards.
    de_ = Periodo.De->Date();
    ate_ = Periodo.Ate->Date();
    empresa_ = int(TPedidoRelatorio::CodigoInteiro(EditEmp));
    Abre(*QueryComissao, int(TPedidoRelatorio::CodigoInteiro(EditSup)));
    MostraTotais();
}

// Parameters are set by position: 0 and 1 the period, 2 the company, 3 the supervisor for the
// summary or the representative for the invoices. For representative 12 the invoice query gets
// de_, ate_, empresa_ and 12. Closing first makes Open run the statement again with the new
// values.
void TFormRelComissao::Abre(TQuery &q, int quarto)
{
    q.Close();
    q.Params()[0].SetAsDate(de_);
    q.Params()[1].SetAsDate(ate_);
    q.Params()[2].SetAsInteger(empresa_);
    q.Params()[3].SetAsInteger(quarto);
    q.Open();
}

void TFormRelComissao::QueryComissaoAfterScroll()
{
    SelecionarDoc();
}

// Closes before testing, so the invoice grid ends up without data when the summary has no current
// row.
void TFormRelComissao::SelecionarDoc()
{
    QueryComissaoDoc->Close();
    if (!QueryComissao->Active() || QueryComissao->IsEmpty())
        return;
    Abre(*QueryComissaoDoc, QueryComissao->FieldByName(QStringLiteral("fat_rca_cod")).AsInteger());
}

// Nothing is added up here: the totals are the summary's own "t_" columns, read from its current
// row, with the display formats set in the constructor.
void TFormRelComissao::MostraTotais()
{
    // Without a row there is nothing to read, and the totals of an earlier selection must go.
    if (QueryComissao->IsEmpty()) {
        LabelTotais->SetCaption(QString());
        return;
    }
    QStringList partes;
    for (const auto &[campo, titulo] : {std::pair{"t_vl_fat", "Vl.Faturado"},
                                        {"t_perc_com_fat", "%Comissão"},
                                        {"t_vl_com_fat", "Vl.Comissão"},
                                        {"t_vl_dc", "Vl.Devolução"},
                                        {"t_perc_com_dc", "%Comissão"},
                                        {"t_vl_com_dc", "Vl.Comissão"},
                                        {"t_vl_vale", "Vale"},
                                        {"t_vl_com_pag", "Vl.Com.Pag"}})
        partes << QString::fromUtf8(titulo) + QStringLiteral(": ") +
                      QueryComissao->FieldByName(QString::fromLatin1(campo)).DisplayText();
    LabelTotais->SetCaption(QStringLiteral("Totais  ") + partes.join(QStringLiteral("   ")));
}

// Serves the summary report. The detail report does not pass through here: bbImprimirDocClick
// builds its own request, with P_RCA in place of P_SUP.
void TFormRelComissao::Parametros(TPedidoRelatorio &p) const
{
    DeAte(p, Periodo);
    p.Inteiro(QStringLiteral("P_EMP"), EditEmp);
    p.Inteiro(QStringLiteral("P_SUP"), EditSup);
    p.Texto(QStringLiteral("P_USU"), QString::number(RetornaFuncionarioUsuario().AsInteger()));
}

void TFormRelComissao::bbImprimirDocClick(QObject *)
{
    // The detail is the current representative's: none before a selection.
    if (!QueryComissao->Active() || QueryComissao->IsEmpty()) {
        MostraMensagem(QStringLiteral("Selecione os dados antes de imprimir o detalhe."),
                       MENS_ADVERTENCIA);
        return;
    }
    TPedidoRelatorio p;
    DeAte(p, Periodo);
    p.Inteiro(QStringLiteral("P_EMP"), EditEmp);
    // The representative comes from the summary's current row, so moving in the upper grid changes
    // which detail is printed.
    p.Texto(QStringLiteral("P_RCA"),
            QueryComissao->FieldByName(QStringLiteral("fat_rca_cod")).AsString());
    p.Texto(QStringLiteral("P_USU"), QString::number(RetornaFuncionarioUsuario().AsInteger()));
    p.ParaVisualizador(QStringLiteral("ov_comissao_vendedor_doc")).Gerar(Formato());
}
