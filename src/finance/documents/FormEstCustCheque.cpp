#include "finance/documents/FormEstCustCheque.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "finance/documents/FormCustCheque.h"
#include "finance/documents/ServicoCustodia.h"
#include "finance/receivables/DMCxmv.h"
#include "finance/receivables/FiltroSelecao.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormEstCustCheque> FormEstCustCheque;

namespace {

const QList<TColunaGradeBaixa> &ColunasEstorno()
{
    static const QList<TColunaGradeBaixa> colunas{
        {"check", " ", true},
        {"doctipo", "Tipo", false},
        {"docdlan", "Dt.Emissão", false},
        {"docdvenc", "Dt.Venc", false},
        {"pardes", "Devedor", false},
        {"cob", "Cob", false},
        {"doc_notafiscal", "Nota Fiscal", false},
        {"docv", "Valor", false},
        {"docdescb", "Desc.B", false},
        {"docjurosb", "Juros.B", false},
        {"valor_pag", "Valor.Pag", false},
        {"docdpag", "D.Pag", false},
        {"dias_atraso", "Dias.Atraso", false},
        {"docnum", "Documento", false},
        {"docbancod", "Cód.Banco", false},
        {"banco", "Banco", false},
        {"docag", "Agência", false},
        {"doccc", "C.Corr", false},
        {"doc_conta_id", "ID.Conta", false},
        {"conta", "Conta", false},
        {"doctccod", "ID.Cobrança", false},
        {"cobranca", "Cobrança", false},
        {"docsta", "Status", false},
        {"docdesc", "Desc", false},
        {"docjuros", "Juros", false},
        {"docdbai", "Data da Baixa", false},
        {"docdevparcod", "ID.Devedor", false},
        {"docdsta", "Data do Status", false},
        {"docfunparcod", "Funcionário", false},
        {"doccod", "ID.Doc", false},
    };
    return colunas;
}

// The columns of the date kinds, in the combo's order.
const QStringList kColunasData{QStringLiteral("d.docdlan"), QStringLiteral("d.docdvenc"),
                               QStringLiteral("d.docdpag"), QStringLiteral("d.docdbai")};

} // namespace

TFormEstCustCheque::TFormEstCustCheque(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormEstCustCheque"));
    SetCaption(QStringLiteral("Estorno de Custódia de cheque a Receber"));
    resize(1100, 640);
    SetKeyPreview(true);
    MontaTela();
    OnCreate = {this, &TFormEstCustCheque::FormCreate};
    OnShow = {this, &TFormEstCustCheque::FormShow};
    OnKeyPress = {this, &TFormEstCustCheque::FormKeyPress};
    OnKeyDown = {this, &TFormEstCustCheque::FormKeyDown};
    OnClose = {this, &TFormEstCustCheque::FormClose};
    OnDestroy = {this, &TFormEstCustCheque::FormDestroy};
    OnPaint = {this, &TFormEstCustCheque::FormPaint};
}

TFormEstCustCheque::~TFormEstCustCheque() = default;

void TFormEstCustCheque::MontaTela()
{
    ToolBar1 = NovaBarraCustodia(this, QStringLiteral("&Estornar"), tbGravar, ToolButton3, tbAjuda,
                                 tbSair);
    tbGravar->OnClick = [this](QObject *s) { tbGravarClick(s); };
    ToolButton3->OnClick = [this](QObject *) { SelecionaDocumentos(); };
    tbSair->OnClick = [this](QObject *) { Close(); };

    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->addWidget(ToolBar1);
    PanelTitulo = new TPanel(this);
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetCaption(QStringLiteral("ESTORNO DE CUSTÓDIA DE CHEQUE [v14.08.18.01]"));
    PanelTitulo->setMinimumHeight(26);
    raiz->addWidget(PanelTitulo);

    auto *topo = new QHBoxLayout;
    raiz->addLayout(topo);
    GroupBoxFiltro = new TGroupBox(QStringLiteral("Filtro"), this);
    GroupBoxFiltro->SetName(QStringLiteral("GroupBoxFiltro"));
    auto *filtros = new QGridLayout(GroupBoxFiltro);
    TLayoutFiltros f(GroupBoxFiltro, filtros);
    ComboData = f.Combo(0, 0, "ComboData", "Período",
                        {"Dt. Lançamento", "Dt. Vencimento", "Dt. Pagamento", "Dt. Baixa"});
    ComboData->SetItemIndex(1);
    DTPVenc1 = f.Data(0, 2, "DTPVenc1", "De");
    DTPVenc2 = f.Data(0, 4, "DTPVenc2", "Até");
    CheckQData = f.Check(0, 6, "CheckQData", "Qualquer Data");
    EditDoc = f.Edit(1, 0, "EditDoc", "Documento");
    EditNF = f.Edit(1, 2, "EditNF", "Nota Fiscal");
    EditValor = f.Edit(1, 4, "EditValor", "Valor");
    f.Codigo(2, 0, "Tipo de cobrança", "EditTCCod", EditTCCod, "EditTCDes", EditTCDes, "bbTC",
             bbTC);
    f.Codigo(3, 0, "Cliente", "EditDev", EditDev, "EditDevDes", EditDevDes, "bbDev", bbDev);
    filtros->setColumnStretch(3, 1);
    topo->addWidget(GroupBoxFiltro, 3);
    CheckQData->OnClick = [this](QObject *) {
        if (CheckQData->Checked())
            ComboData->SetItemIndex(-1);
    };

    GroupBoxDadosEstorno = new TGroupBox(QStringLiteral("Dados do Estorno"), this);
    GroupBoxDadosEstorno->SetName(QStringLiteral("GroupBoxDadosEstorno"));
    auto *dados = new QGridLayout(GroupBoxDadosEstorno);
    TLayoutFiltros d(GroupBoxDadosEstorno, dados);
    DTPcompetencia = d.Data(0, 0, "DTPcompetencia", "Data de Competência");
    CBCompetencia = d.Check(1, 0, "CBCompetencia", "Mesma da Antecipação");
    CBCompetencia->OnClick = [this](QObject *s) { CBCompetenciaClick(s); };
    dados->setRowStretch(2, 1);
    topo->addWidget(GroupBoxDadosEstorno, 1);

    GroupBoxDocumentos = new TGroupBox(QStringLiteral("Documentos a Baixar"), this);
    GroupBoxDocumentos->SetName(QStringLiteral("GroupBoxDocumentos"));
    auto *docs = new QVBoxLayout(GroupBoxDocumentos);
    CriaListaDocumentos(this, "QueryDoc", "DsDoc", QueryDoc, DsDoc);
    QueryDoc->SQL().SetText(SQLDocumentos() + QStringLiteral(" and 1 = 0"));
    DsDoc->SetAutoEdit(false);
    DBGrid1 = new TDBGrid(GroupBoxDocumentos);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsDoc);
    DBGrid1->SetReadOnly(true);
    AdicionaColunasBaixa(DBGrid1, ColunasEstorno());
    // The debtor's name would otherwise take the grid's width.
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i)
        if (DBGrid1->Columns().Items(i)->FieldName() == QStringLiteral("pardes"))
            DBGrid1->Columns().Items(i)->SetWidth(200);
    GradeDoc = TGridCustomizado::Create(DBGrid1);
    GradeDoc->DefinirColunaMarcacao(DBGrid1->Columns().Items(0));
    GradeDoc->DefinirBusca(QStringLiteral("Busca de Documentos"),
                           QStringLiteral("Documento não encontrado."));
    GradeDoc->OnTotaisAlterados = [this](const TCatalogoCampo &) { AtualizaTotal(); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
    docs->addWidget(DBGrid1, 1);
    StatusBar2 = new TStatusBar(GroupBoxDocumentos);
    StatusBar2->SetName(QStringLiteral("StatusBar2"));
    StatusBar2->Panels().Add().SetText(QStringLiteral("Total:"));
    StatusBar2->Panels().Add().SetText(QStringLiteral("00,00"));
    docs->addWidget(StatusBar2);
    Prgss = new TProgressBar(GroupBoxDocumentos);
    Prgss->SetName(QStringLiteral("Prgss"));
    Prgss->setVisible(false);
    docs->addWidget(Prgss);
    raiz->addWidget(GroupBoxDocumentos, 1);
    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    StatusBar1->Panels().Add();
    raiz->addWidget(StatusBar1);
}

void TFormEstCustCheque::FormCreate(QObject *)
{
    TCriadorLookup::Create(
        EditTCCod, {EditTCDes}, bbTC,
        [this](QObject *s, int tipo, QString &sql) { RetornaSQLPesquisa(s, tipo, sql); });
    TCriadorLookup::Create(
        EditDev, {EditDevDes}, bbDev,
        [this](QObject *s, int tipo, QString &sql) { RetornaSQLPesquisa(s, tipo, sql); });
    TCompCtrl::Cria(EditTCCod)->AceitarNumeros();
    // A collection type found selects at once.
    const auto saida = EditTCCod->OnExit;
    EditTCCod->OnExit = [this, saida](QObject *s) {
        if (saida)
            saida(s);
        if (!EditTCDes->Text().trimmed().isEmpty())
            SelecionaDocumentos();
    };
    const bool escolhe =
        RetornaValorSQL(QStringLiteral("select conf_alt_comp_est_ant from conf where "
                                       "confempparcod =:0"),
                        Variant(Sessao.CodigoEmpresa))
            .AsString()
            .trimmed() == QStringLiteral("S");
    CBCompetencia->SetChecked(!escolhe);
    GroupBoxDadosEstorno->setVisible(escolhe);
    if (escolhe)
        DTPcompetencia->SetDateTime(DataHoraServidor());
    CBCompetenciaClick(CBCompetencia);
}

void TFormEstCustCheque::RetornaSQLPesquisa(QObject *sender, int tipo, QString &sql) const
{
    if (sender == EditTCCod || sender == bbTC)
        sql = SQLPesquisaCustodia(QStringLiteral("tc"), tipo);
    else if (sender == EditDev || sender == bbDev)
        sql = SQLPesquisaCustodia(QStringLiteral("par"), tipo);
}

void TFormEstCustCheque::FormShow(QObject *)
{
    const QDate hoje = DataHoraServidor().date();
    DTPVenc1->SetDate(hoje);
    DTPVenc2->SetDate(hoje);
    IniciaFormulario(this, DsDoc);
    ConfiguraGrade();
}

void TFormEstCustCheque::FormKeyPress(QObject *, QChar &key)
{
    EnterComoTab(this, key);
}

void TFormEstCustCheque::FormKeyDown(QObject *, int &key, TShiftState)
{
    TrataTeclasFormulario(DsDoc, key, 54, nullptr, this);
}

void TFormEstCustCheque::FormClose(QObject *, TCloseAction &action)
{
    QueryDoc->Close();
    RegistraFormFechado(ListaFormsAbertos, this);
    action = caFree;
}

void TFormEstCustCheque::FormDestroy(QObject *)
{
    if (FormEstCustCheque == this)
        FormEstCustCheque = nullptr;
}

void TFormEstCustCheque::FormPaint(QObject *)
{
    TrazFormsAuxiliaresFrente(nullptr);
}

void TFormEstCustCheque::CBCompetenciaClick(QObject *)
{
    DTPcompetencia->setEnabled(!CBCompetencia->Checked());
}

QString TFormEstCustCheque::SQLDocumentos()
{
    return QStringLiteral(
               "select d.docdevparcod, p.pardes, d.doccod, cast(' ' as varchar(1)) as "
               "\"check\", d.doctipo, d.docsta, d.docdvenc, d.docv, d.docnum, "
               "d.doctccod, d.docbancod, coalesce(d.docdescb, 0) as docdescb, "
               "coalesce(d.docjurosb, 0) as docjurosb, d.docdesc, d.docjuros, d.docdpag, "
               "d.docdbai, d.docag, d.doccc, cast(d.docdlan as date) as docdlan, "
               "d.docdsta, d.docfunparcod, d.doc_conta_id, d.doc_notafiscal, "
               "d.docempparcod, cast(") +
           SQLValorPag(QStringLiteral("d")) +
           QStringLiteral(" as double precision) as valor_pag, ") +
           SQLDiasAtraso(QStringLiteral("d")) +
           QStringLiteral(" as dias_atraso, tc.tctdoc as cob, tc.tcdes as cobranca, ban.bandes as "
                          "banco, conta.conta_descricao as conta from doc d left join par p on "
                          "d.docdevparcod = p.parcod left join tc on tc.tccod = d.doctccod left "
                          "join ban on ban.bancod = d.docbancod left join conta on conta.conta_id "
                          "= d.doc_conta_id where d.doctipo in ('CRC','CRO') and d.docsta in "
                          "('CS')");
}

void TFormEstCustCheque::SelecionaDocumentos()
{
    if (TColumn *marca = DBGrid1->Columns().Items(0))
        marca->Title().SetCaption(QStringLiteral(" "));
    TFiltroSelecao filtro;
    if (!CheckQData->Checked() && ComboData->ItemIndex() >= 0)
        filtro.Periodo(kColunasData.value(ComboData->ItemIndex()), DTPVenc1->Date(),
                       DTPVenc2->Date());
    filtro.CodigoOuZero(QStringLiteral("d.doctccod"), EditTCCod->Text().trimmed());
    filtro.CodigoOuZero(QStringLiteral("d.docdevparcod"), EditDev->Text().trimmed());
    filtro.Contem(QStringLiteral("d.docnum"), EditDoc->Text().trimmed());
    filtro.Contem(QStringLiteral("cast(d.doc_notafiscal as varchar(254))"),
                  EditNF->Text().trimmed());
    filtro.Valor(QStringLiteral("d.docv"), EditValor->Text().trimmed());
    QueryDoc->Close();
    QueryDoc->SQL().SetText(SQLDocumentos() + filtro.SQL() +
                            QStringLiteral(" order by d.docdvenc, d.docnum, d.doccod"));
    filtro.AplicaParametros(*QueryDoc);
    try {
        AbreTabela(*QueryDoc);
    } catch (...) {
        ConfiguraGrade();
        throw;
    }
    RotulaCamposBaixa(*QueryDoc, ColunasEstorno());
    for (const char *campo : {"docv", "docdescb", "docjurosb", "valor_pag", "docdesc", "docjuros"})
        QueryDoc->FieldByName(QString::fromLatin1(campo))
            .SetDisplayFormat(QStringLiteral("#,#00.00"));
    GradeDoc->AdicionarTotal(QueryDoc->FieldByName(QStringLiteral("valor_pag")), 0);
    GradeDoc->ZerarTotais();
    AtualizaTotal();
    QueryDoc->First();
    ConfiguraGrade();
}

void TFormEstCustCheque::ConfiguraGrade()
{
    const bool comLinhas = QueryDoc->Active() && !QueryDoc->IsEmpty();
    ModoGradeLinhas(DBGrid1, comLinhas);
    DBGrid1->SetReadOnly(true);
    tbGravar->setEnabled(comLinhas);
}

double TFormEstCustCheque::TotalMarcados() const
{
    double total = 0;
    for (const auto &campo : GradeDoc->Totais().Campos())
        if (campo->Campo() == QStringLiteral("valor_pag"))
            total = campo->Valor();
    return total;
}

void TFormEstCustCheque::AtualizaTotal()
{
    StatusBar2->Panels()[1].SetText(FormatFloat(QStringLiteral("##,#00.00"), TotalMarcados()));
}

void TFormEstCustCheque::DBGrid1TitleClick(TColumn *coluna)
{
    if (!coluna || !QueryDoc->Active() || QueryDoc->IsEmpty())
        return;
    const bool marca = coluna == DBGrid1->Columns().Items(0);
    Prgss->setVisible(marca);
    try {
        GradeDoc->GridTitleClick(coluna);
    } catch (...) {
        Prgss->setVisible(false);
        throw;
    }
    Prgss->setVisible(false);
}

bool TFormEstCustCheque::ValidaEstorno()
{
    if (QueryDoc->IsEmpty()) {
        MostraMensagem(QStringLiteral("Selecione pelo menos um documento."), MENS_ADVERTENCIA);
        return false;
    }
    if (!CBCompetencia->Checked()) {
        const QDateTime competencia = DTPcompetencia->DateTime();
        for (QueryDoc->First(); !QueryDoc->Eof(); QueryDoc->Next()) {
            const QDateTime custodia =
                QueryDoc->FieldByName(QStringLiteral("docdsta")).AsDateTime();
            if (custodia > competencia) {
                MostraMensagem(
                    QStringLiteral("Não é possivel estornar uma custódia de cheque usando uma "
                                   "data de competência anterior à data de competência da "
                                   "antecipação.\r\nO Documento ") +
                        QueryDoc->FieldByName(QStringLiteral("doc_notafiscal")).AsString() +
                        QStringLiteral(" foi antecipado em  ") +
                        custodia.date().toString(QStringLiteral("dd/MM/yyyy")) +
                        QStringLiteral("\r\n") +
                        QStringLiteral("e a data selecionada para competência é ") +
                        competencia.date().toString(QStringLiteral("dd/MM/yyyy")),
                    MENS_INFORMACAO);
                return false;
            }
        }
    }
    return MostraMensagem(QStringLiteral("Deseja realmente efetuar o estorno de custódia dos "
                                         "cheques marcados?"),
                          MENS_CONFIRMACAO) == mrYes;
}

void TFormEstCustCheque::tbGravarClick(QObject *)
{
    if (!QueryDoc->Active())
        return;
    QList<int> documentos;
    bool segue = false;
    {
        const TFiltroMarcados marcados(QueryDoc);
        segue = ValidaEstorno();
        if (segue)
            for (QueryDoc->First(); !QueryDoc->Eof(); QueryDoc->Next())
                documentos << QueryDoc->FieldByName(QStringLiteral("doccod")).AsInteger();
    }
    if (!segue)
        return;
    QList<TServicoCustodia::TRecusa> recusas;
    try {
        recusas = TServicoCustodia::EstornaCustodias(documentos, CBCompetencia->Checked(),
                                                     DTPcompetencia->DateTime());
    } catch (const Exception &e) {
        MostraMensagem(MensagemExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    if (!recusas.isEmpty()) {
        QString texto = QStringLiteral("Documentos não estornados:");
        for (const TServicoCustodia::TRecusa &r : recusas)
            texto += QStringLiteral("\r\n") + r.Nome + QStringLiteral(": ") + r.Motivo;
        MostraMensagem(texto, MENS_ADVERTENCIA);
    }
    SelecionaDocumentos();
}
