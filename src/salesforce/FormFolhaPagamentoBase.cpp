/*
 * Runs the header side of a payroll screen: it picks a month, then edits, saves, deletes,
 * searches, generates and prints one `folha` record. MontaCabecalho builds the toolbar and fields
 * and hooks EstadoCRUD1, whose callbacks drive MudouEstado (what may be edited) and MudouRegistro
 * (which month is shown and which employees are loaded). The month and the due date sit in
 * controls without a data binding, so they are copied by hand: record to screen in MudouRegistro,
 * screen to record in tbGravarClick. The data work goes to the module the derived screen returns
 * from DMFolha().
 */
#include "salesforce/FormFolhaPagamentoBase.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/ControleCRUD.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/FormProcesso.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/Listagens.h"
#include "core/printing/RelatorioJasper.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"
#include "salesforce/DMFolhaPagamentoBase.h"
#include "salesforce/FolhaPagamento.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace {

TField &Campo(TDataSet *d, const char *nome)
{
    return d->FieldByName(QString::fromLatin1(nome));
}

// A failure of a save or a generation, as the screens show it.
void MostraFalhaFolha(const Exception &e)
{
    // The exception arrives by reference, so its real type survives and the cast can send dataset
    // failures to their own display; other failures show their message as a warning.
    if (const auto *d = dynamic_cast<const TExcecaoDataSet *>(&e))
        MostraExcecaoDataSet(*d);
    else
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
}

} // namespace

// Only stores the screen's settings. The controls wait for MontaCabecalho, because a virtual call
// made here would not reach the derived screen's ObtemDataSource.
TFormFolhaPagamentoBase::TFormFolhaPagamentoBase(QWidget *parent, const QString &tipoFolha,
                                                 const QString &titulo, const QString &relatorio,
                                                 const QString &parametroRelatorio)
    : TFormCRUDDataSet(parent)
    , tipoFolha_(tipoFolha)
    , titulo_(titulo)
    , relatorio_(relatorio)
    , parametroRelatorio_(parametroRelatorio)
{
    SetCaption(QStringLiteral("Manutenção de Folhas de Pagamento"));
    SetKeyPreview(true);
}

// tbNovoClick cuts the month out of `cod` by position, so the format matters: a four-digit year
// plus " - " takes seven characters and the month starts at index 7, as in "2024 - 13".
QString TFormFolhaPagamentoBase::SQLMesesDisponiveis()
{
    return QStringLiteral("select cast(cast(ano as varchar(4))||' - '||cast(mescod as varchar(2)) "
                          "as varchar(10)) as cod, ano, mesdes as mes from vw_folhasdisponiveis "
                          "where cast(ano as varchar(4)) like :0 order by ano asc, mescod desc");
}

QString TFormFolhaPagamentoBase::SQLBusca() const
{
    QStringList meses;
    // The month names come from NomeMesFolha, the same source as EditMesDes, so the listing and
    // the header spell them alike.
    for (int m = 1; m <= 12; ++m)
        meses << QStringLiteral("when %1 then '%2'").arg(m).arg(NomeMesFolha(m));
    return QStringLiteral("select folhacod, cast(folhades as varchar(20)) as descricao, "
                          "cast(case folhames ") +
           meses.join(QLatin1Char(' ')) +
           QStringLiteral(" else '' end as varchar(20)) as mes, folhaano, cast(case when folhasta "
                          "= 'G' then 'Gerada' else 'Aberta' end as varchar(10)) as status "
                          "from folha where folhades like :0 and folhatipo = '") +
           tipoFolha_ + QStringLiteral("' order by folhades");
}

void TFormFolhaPagamentoBase::MontaCabecalho()
{
    TConfiguracaoCadastro c;
    c.Titulo = titulo_;
    c.Botoes = bcEdicao | bcSair;
    c.PainelCodigo = pcNenhum;
    c.CampoDescricao = QStringLiteral("folhades");
    c.ObjetoExclusao = QStringLiteral("a Folha de Pagamento");
    MontaCadastro(*this, c);
    // ToolBar1 and the standard buttons come from MontaCadastro, so the two extra buttons and the
    // handlers below can only be set after it.
    tbGerar = AdicionaBotao(ToolBar1, QStringLiteral("tbGerar"), QStringLiteral("&Gerar"),
                            QStringLiteral("Gera a folha de pagamento"), 11);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprime a folha de pagamento"), 8);
    tbNovo->OnClick = {this, &TFormFolhaPagamentoBase::tbNovoClick};
    tbAlterar->OnClick = {this, &TFormFolhaPagamentoBase::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormFolhaPagamentoBase::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormFolhaPagamentoBase::tbExcluirClick};
    tbBuscar->OnClick = {this, &TFormFolhaPagamentoBase::tbBuscarClick};
    tbGerar->OnClick = {this, &TFormFolhaPagamentoBase::tbGerarClick};
    tbImprimir->OnClick = {this, &TFormFolhaPagamentoBase::tbImprimirClick};

    // In the derived screen this call may be what creates the data module; the bound fields below
    // need its source.
    TDataSource *fonte = ObtemDataSource();
    QWidget *p = Cliente();
    layout_ = new QVBoxLayout(p);
    GroupFolha = new TGroupBox(p);
    GroupFolha->SetName(QStringLiteral("GroupFolha"));
    GroupFolha->SetCaption(QStringLiteral("Folha de Pagamento"));
    cabecalho_ = new QGridLayout(GroupFolha);
    const auto rotulo = [this](int linha, int coluna, const QString &texto) {
        cabecalho_->addWidget(new TLabel(texto, GroupFolha), linha, coluna);
    };
    rotulo(0, 0, QStringLiteral("Código"));
    DBEditCod = NovoDBEdit(GroupFolha, "DBEditCod", fonte, "folhacod", 0, 80);
    DBEditCod->SetReadOnly(true);
    cabecalho_->addWidget(DBEditCod, 1, 0);
    rotulo(0, 1, QStringLiteral("Ano"));
    DBEditAno = NovoDBEdit(GroupFolha, "DBEditAno", fonte, "folhaano", 0, 60);
    DBEditAno->SetReadOnly(true);
    cabecalho_->addWidget(DBEditAno, 1, 1);
    rotulo(0, 2, QStringLiteral("Mês"));
    EditMesDes = NovaDescricao(GroupFolha, "EditMesDes");
    cabecalho_->addWidget(EditMesDes, 1, 2);
    cbMes = new TComboBox(GroupFolha);
    cbMes->SetName(QStringLiteral("cbMes"));
    cbMes->SetStyle(csDropDownList);
    // The placeholder takes index 0, so an item's index equals its payroll month (index 13 is
    // month 13). MudouRegistro, tbNovoClick and tbGravarClick rely on this; an index of 0 means no
    // month.
    cbMes->Items().Add(QStringLiteral("Selecione o Mês"));
    for (int m = 1; m <= 14; ++m)
        cbMes->Items().Add(NomeMesFolha(m));
    cbMes->SetItemIndex(0);
    cbMes->SetEnabled(false);
    cbMes->SetVisible(false);
    rotulo(0, 3, QStringLiteral("Status"));
    DBEditSta = NovoDBEdit(GroupFolha, "DBEditSta", fonte, "folhasta", 0, 40);
    DBEditSta->SetReadOnly(true);
    cabecalho_->addWidget(DBEditSta, 1, 3);
    rotulo(0, 4, QStringLiteral("Dt. Venc"));
    DTPDtVenc = new TDateTimePicker(GroupFolha);
    DTPDtVenc->setObjectName(QStringLiteral("DTPDtVenc"));
    DTPDtVenc->SetFormat(QStringLiteral("dd/MM/yyyy"));
    cabecalho_->addWidget(DTPDtVenc, 1, 4);
    rotulo(2, 0, QStringLiteral("Descrição"));
    DBEdit3 = NovoDBEdit(GroupFolha, "DBEdit3", fonte, "folhades", 80);
    DBEdit3->SetCharCase(ecUpperCase);
    cabecalho_->addWidget(DBEdit3, 3, 0, 1, 5);
    cabecalho_->setColumnStretch(2, 1);
    EditCodMes = new TEdit(GroupFolha);
    EditCodMes->SetName(QStringLiteral("EditCodMes"));
    EditCodMes->SetVisible(false);
    EditAnoMes = new TEdit(GroupFolha);
    EditAnoMes->SetName(QStringLiteral("EditAnoMes"));
    EditAnoMes->SetVisible(false);
    layout_->addWidget(GroupFolha);

    // Hooked last, when the header controls the callbacks touch exist. Both calls are virtual, so
    // they land in the derived screen, which must have its grid ready before a state change
    // arrives.
    EstadoCRUD1->aoMudarDeEstado = [this](TEstadoTela estado) { MudouEstado(estado); };
    EstadoCRUD1->aoMudarDeRegistro = [this](TDataSet &d) { MudouRegistro(d); };
}

// Returns 0 when there is no source, no dataset, a closed dataset or no row, so callers can test
// for a current payroll with a single comparison.
int TFormFolhaPagamentoBase::CodigoFolha() const
{
    TDataSet *d = DataSourcePrincipal() ? DataSourcePrincipal()->DataSet() : nullptr;
    return d && d->Active() && !d->IsEmpty() ? Campo(d, "folhacod").AsInteger() : 0;
}

bool TFormFolhaPagamentoBase::FolhaAberta() const
{
    TDataSet *d = DataSourcePrincipal()->DataSet();
    // The code is tested first: a positive one proves the dataset is open and has a row before
    // `folhasta` is read. The data source itself must already exist, which AtualizaBotoes checks
    // before calling.
    return CodigoFolha() > 0 && Campo(d, "folhasta").AsString() == QLatin1String("A");
}

// Lets the inherited rules set the buttons, then narrows them: Alterar and Excluir need an open
// payroll being browsed as well as the user's right to the action.
void TFormFolhaPagamentoBase::AtualizaBotoes(TEstadoTela estado)
{
    TFormCRUDDataSet::AtualizaBotoes(estado);
    // The buttons may be refreshed before MontaCabecalho has created tbGerar; until then the
    // inherited result stands.
    if (!tbGerar)
        return;
    const bool gerar = estado == tetConsulta && DataSourcePrincipal() && FolhaAberta();
    tbGerar->SetEnabled(gerar);
    tbAlterar->SetEnabled(gerar && TFormCRUDDataSet::DireitoAlterarTela());
    tbExcluir->SetEnabled(gerar && TFormCRUDDataSet::DireitoExcluirTela());
}

void TFormFolhaPagamentoBase::AbrirFolha(int folhacod)
{
    DMFolha()->AbrirFolha(folhacod);
}

void TFormFolhaPagamentoBase::CarregarFuncionarios(int mes, int ano)
{
    DMFolha()->CarregarFuncionarios(mes, ano);
}

int TFormFolhaPagamentoBase::GravarFolha()
{
    return DMFolha()->Gravar();
}

// Switches the grid, its data source and the check field together, so that typing in a cell cannot
// start an edit while browsing. Columns outside `entradas` keep their colour and read-only
// setting. The names are compared case-sensitively, so they must be spelled exactly as in the
// columns.
void TFormFolhaPagamentoBase::HabilitaGrade(TDBGrid *grade, bool editando,
                                            const QStringList &entradas)
{
    grade->SetReadOnly(!editando);
    TDBGridOptions opcoes = grade->Options();
    opcoes.setFlag(dgEditing, editando);
    grade->SetOptions(opcoes);
    DMFolha()->dsIFolha->SetAutoEdit(editando);
    DMFolha()->QIFolha->FieldByName(QStringLiteral("chk")).SetReadOnly(!editando);
    for (int i = 0; i < grade->Columns().Count(); ++i) {
        TColumn *coluna = grade->Columns()[i];
        if (!entradas.contains(coluna->FieldName()))
            continue;
        coluna->SetColor(editando ? clWindow : clInfoBk);
        coluna->SetReadOnly(!editando);
    }
}

// The due date picker is not data-bound and does not follow the dataset's state, so it is switched
// here.
void TFormFolhaPagamentoBase::MudouEstado(TEstadoTela estado)
{
    const bool editando = estado != tetConsulta;
    DTPDtVenc->SetEnabled(editando);
    cbMes->SetEnabled(false);
}

// Handles three cases. A saved payroll fills the unbound controls from its record; no payroll
// clears the month and year to 0; an insertion leaves mes_ and ano_ as tbNovoClick set them. The
// employees are then loaded for whatever month results, 0/0 included.
void TFormFolhaPagamentoBase::MudouRegistro(TDataSet &dataSet)
{
    if (dataSet.State() != dsInsert && CodigoFolha() > 0) {
        mes_ = Campo(&dataSet, "folhames").AsInteger();
        ano_ = Campo(&dataSet, "folhaano").AsInteger();
        cbMes->SetItemIndex(mes_);
        EditMesDes->SetText(NomeMesFolha(mes_));
        DTPDtVenc->SetDate(Campo(&dataSet, "folhadtvenc").AsDateTime().date());
    } else if (dataSet.State() != dsInsert) {
        mes_ = 0;
        ano_ = 0;
        cbMes->SetItemIndex(0);
        EditMesDes->Clear();
    }
    CarregarFuncionarios(mes_, ano_);
}

void TFormFolhaPagamentoBase::tbNovoClick(QObject *)
{
    EditCodMes->Clear();
    EditAnoMes->Clear();
    MostraListagemSemDataSource({EditCodMes}, true, true, false, SQLMesesDisponiveis(),
                                {EditAnoMes});
    // Empty fields mean nothing was chosen in the listing, and no insertion is started.
    if (EditCodMes->Text().isEmpty() || EditAnoMes->Text().isEmpty())
        return;
    ano_ = EditAnoMes->Text().toInt();
    // Two characters from index 7: "2024 - 13" gives 13, and "2024 - 3" gives "3", hence 3.
    mes_ = EditCodMes->Text().mid(7, 2).trimmed().toInt();
    // mes_ and ano_ must be set before this call, since MudouRegistro loads the employees from
    // them when the record change arrives in insert state.
    Controle()->Incluir();
    TDataSet *d = DataSourcePrincipal()->DataSet();
    Campo(d, "folhaano").SetAsInteger(ano_);
    Campo(d, "folhames").SetAsInteger(mes_);
    cbMes->SetItemIndex(mes_);
    EditMesDes->SetText(NomeMesFolha(mes_));
    // Shown only in the picker for now; tbGravarClick writes it to the record, including any
    // change the user makes.
    DTPDtVenc->SetDate(VencimentoFolha(mes_, ano_));
    Campo(d, "folhades").SetAsString(DescricaoFolha(mes_, ano_));
}

void TFormFolhaPagamentoBase::tbAlterarClick(QObject *)
{
    Controle()->Alterar();
}

// Does nothing unless the header is being edited, and any answer other than 6 leaves the edit open
// and unsaved.
void TFormFolhaPagamentoBase::tbGravarClick(QObject *)
{
    TDataSet *d = DataSourcePrincipal()->DataSet();
    if (!d->EmEdicao())
        return;
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja salvar esta Folha de Pagamento?"),
                       MENS_CONFIRMACAO) != 6)
        return;
    try {
        // Declared inside the try so that its scope ends before a catch block runs; the failure
        // message appears after the wait scope has closed.
        TAguardeEscopo aguarde;
        if (cbMes->ItemIndex() <= 0)
            throw Exception(QStringLiteral("Selecione o Mês"));
        // The month and due date reach the record only here. The null QTime makes Qt use the start
        // of the day.
        Campo(d, "folhames").SetAsInteger(cbMes->ItemIndex());
        Campo(d, "folhadtvenc").SetAsDateTime(QDateTime(DTPDtVenc->Date(), QTime()));
        GravarFolha();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraFalhaFolha(e);
    }
}

void TFormFolhaPagamentoBase::tbExcluirClick(QObject *)
{
    // Covers both a missing record and a payroll that is no longer open.
    if (!FolhaAberta())
        return;
    TDataSet *d = DataSourcePrincipal()->DataSet();
    ExcluiComConfirmacao(DataSourcePrincipal(), Campo(d, "folhades").AsString(),
                         QStringLiteral("a Folha de Pagamento"));
}

void TFormFolhaPagamentoBase::tbBuscarClick(QObject *)
{
    PesquisaRegistroBase(SQLBusca(), DataSourcePrincipal(), nullptr, true);
}

void TFormFolhaPagamentoBase::tbGerarClick(QObject *)
{
    // The code is kept because the payroll is reopened by it after the generation, whether that
    // succeeds or fails.
    const int codigo = CodigoFolha();
    if (codigo <= 0 || !FolhaAberta())
        return;
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja gerar esta Folha de Pagamento?"),
                       MENS_CONFIRMACAO) != 6)
        return;
    try {
        processo_ = GerarEmProcessamento(codigo);
    } catch (const EAbort &) {
        return;
    } catch (const Exception &e) {
        // Reloads before showing the failure, so the screen behind the message has the stored
        // status, not the one read earlier. An abort returns without reloading.
        AbrirFolha(codigo);
        MostraFalhaFolha(e);
        return;
    }
    // Brings in the status left by the generation; the message below takes its description from
    // the reloaded record.
    AbrirFolha(codigo);
    MostraMensagem(QStringLiteral("Folha de Pagamento:\"") +
                       Campo(DataSourcePrincipal()->DataSet(), "folhades").AsString() +
                       QStringLiteral("\" gerada com sucesso."),
                   MENS_INFORMACAO);
}

void TFormFolhaPagamentoBase::tbImprimirClick(QObject *)
{
    const int codigo = CodigoFolha();
    if (codigo <= 0) {
        MostraMensagem(QStringLiteral("Informe a folha de pagamento."), MENS_INFORMACAO);
        return;
    }
    TRelatorioVisualizador relatorio(relatorio_);
    relatorio.AdicionarParametroInteiro(parametroRelatorio_, codigo);
    relatorio.Gerar(frVisualizar);
}
